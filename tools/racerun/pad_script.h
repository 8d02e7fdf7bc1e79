// A pad script: the pad words the race players hold, frame by frame. One
// rule a line, "FROM TO PLAYER WORD": from frame FROM to frame TO inclusive
// (frames counted from the frame on which the start countdown reaches 60),
// player 0-3 holds WORD (hex, 0x0000 to 0xFFFF). Rules that cover the same
// frame and player are ORed together. "#" starts a comment; blank lines are
// allowed.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace tarvex::racerun {

class PadScript {
 public:
  // Reads the rules of a script's text; `name` is what messages call it.
  // False with "name:line: what is wrong" in *error for the first malformed
  // line.
  bool Parse(const std::string& text, const std::string& name, std::string* error);
  // Reads a script file; false with the reason in *error.
  bool Load(const std::string& path, std::string* error);
  // False with "name:line: what is wrong" in *error for the first rule of a
  // player the race does not have (players 0 to players - 1 race).
  bool CheckPlayers(int players, std::string* error) const;

  // The word player `player` holds on frame `frame`.
  u16 Word(s64 frame, int player) const;

 private:
  struct Rule {
    s64 from, to;
    int player;
    u16 word;
    int line;  // of the script, from 1
  };
  std::vector<Rule> rules_;
  std::string name_;
};

}  // namespace tarvex::racerun
