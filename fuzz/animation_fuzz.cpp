// Character animations: the first part of the input is loaded as a
// model's animation file, the rest becomes the character's 18 frame lists
// (a length byte, then that many 16-bit words, per list) followed by the
// racer's motion, frame by frame. The racer is animated through them; after
// every call its list position must lie inside one of its lists and the
// pose it draws inside the model's loaded frames.
//
// Input: byte 0 the limb count (1-18), byte 1 the character, bytes 2-3 the
// animation file's length; then the file, the lists and the motion.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "assets/character_models.h"
#include "fuzz_support.h"
#include "race/race_state.h"
#include "race/racers/racer_animation.h"

namespace {

using namespace tarvex;

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t left() const { return size_ - at_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  s16 Word() {
    const uint8_t lo = Byte();
    return static_cast<s16>(lo | (Byte() << 8));
  }
  s32 Long() { return static_cast<s32>(static_cast<u16>(Word()) | (static_cast<u32>(static_cast<u16>(Word())) << 16)); }
  const uint8_t* Take(size_t n) {
    const uint8_t* p = data_ + at_;
    at_ += n < left() ? n : left();
    return p;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

void CheckRacer(const Racer& r, s32 model) {
  s32 state = 0, index = 0;
  fuzz::Require(RacerAnimPosition(r, state, index));
  if (state >= 0) {
    fuzz::Require(state < AnimStateCount);
    const AnimList& list = CharacterAnimSets[r.type][state];
    fuzz::Require(index >= 0 && index + 1 < list.count);
  }
  if (const ModelFrame* pose = ModelPose(model, r.animFrameIndex)) {
    const CharacterModel& m = CharacterModels[model];
    const std::ptrdiff_t first = pose - ModelFrames;
    fuzz::Require(first >= m.firstFrame && first + m.limbCount <= m.firstFrame + m.frameCount);
    fuzz::Require(first + m.limbCount <= MODELFRAMECOUNT);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Prepare();
  const fuzz::InputFolder folder;
  Input in(data, size);
  const s32 limbs = 1 + in.Byte() % 18;
  const s16 character = static_cast<s16>(in.Byte() % AnimCharacterCount);
  const size_t fileBytes = static_cast<u16>(in.Word());

  // The model's frames.
  MODELCOUNT = MODELLIMBCOUNT = MODELVERTEXCOUNT = MODELPOLYGONCOUNT = MODELFRAMECOUNT = 0;
  for (CharacterModel& m : CharacterModels) m = CharacterModel{};
  CharacterModel& model = CharacterModels[character];
  model.limbCount = limbs;
  model.firstFrame = 0;
  const size_t take = fileBytes < in.left() ? fileBytes : in.left();
  LoadAnimationFromBytes("fuzz.anm", character, in.Take(take), take);

  // The lists.
  static std::vector<s16> words;
  words.clear();
  words.reserve(AnimStateCount * 255);
  s32 starts[AnimStateCount] = {}, counts[AnimStateCount] = {};
  for (int s = 0; s < AnimStateCount; ++s) {
    counts[s] = in.Byte();
    starts[s] = static_cast<s32>(words.size());
    for (s32 k = 0; k < counts[s]; ++k) words.push_back(in.Word());
  }
  AnimList lists[AnimStateCount];
  for (int s = 0; s < AnimStateCount; ++s) {
    if (counts[s] == 0) continue;
    lists[s].entries = words.data() + starts[s];
    lists[s].count = counts[s];
  }
  const AnimList* const saved = CharacterAnimSets[character];
  CharacterAnimSets[character] = lists;

  // The racer's motion.
  ResetRaceState();
  Racer& r = Players[1];
  std::memset(&r, 0, sizeof r);
  ResetRacer(&r, character);
  for (int frame = 0; frame < 300 && in.left() > 0; ++frame) {
    const uint8_t what = in.Byte();
    switch (what % 12) {
      case 0: r.onGround = static_cast<s16>(in.Byte() % 3); break;
      case 1: r.speedFwd = in.Long(); break;
      case 2: r.speedSide = in.Long(); break;
      case 3: r.brakeState = in.Word(); break;
      case 4: r.chargeLevel = in.Word(); break;
      case 5: r.abilityState = in.Word(); break;
      case 6: r.velY = in.Long(); break;
      case 7: r.trailActive = static_cast<s16>(in.Byte() & 1); r.skidDir = static_cast<s16>(in.Byte() % 3 - 1); break;
      case 8: r.animId = in.Word(); break;
      case 9: r.hitFlag = static_cast<s16>(in.Byte() % 3); r.sinkDepth = in.Byte() & 1 ? 0x10000 : 0; break;
      case 10: RaceCountdown = in.Byte(); EndSequenceFrames = in.Byte() & 1; break;
      default: GameMode = in.Byte() % 5; SubMode = in.Byte() % 4; r.place = static_cast<s16>(in.Byte() % 6); break;
    }
    r.pendingSound = -1;
    SelectRacerAnimation(&r);
    CheckRacer(r, character);
  }
  CharacterAnimSets[character] = saved;
  std::memset(&r, 0, sizeof r);
  return 0;
}
