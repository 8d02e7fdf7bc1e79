/*
 * Supplies the paths of the game's wave files, which are only named here and never opened. The
 * start-up effects are a constant table of slot and path, while a jingle's path is built on
 * request into the caller's buffer.
 */
#include "devices/sound_files.h"

#include <cstdio>

namespace tarvex {

// Ids skip some slots, and a file may serve two: jump.wav fills 7 and 13. A missing row would
// still compile, leaving a last entry with id 0 and a null path.
const SoundEffectFile SoundEffectList[SoundEffectCount] = {
    {0, "sound\\sfx\\pause.wav"},       {1, "sound\\sfx\\choose.wav"},
    {2, "sound\\sfx\\select.wav"},      {3, "sound\\sfx\\runleft.wav"},
    {4, "sound\\sfx\\runright.wav"},    {5, "sound\\sfx\\lorra.wav"},
    {6, "sound\\sfx\\jet.wav"},         {7, "sound\\sfx\\jump.wav"},
    {8, "sound\\sfx\\spin.wav"},        {9, "sound\\sfx\\spingo.wav"},
    {10, "sound\\sfx\\spinrev.wav"},    {11, "sound\\sfx\\fenwy.wav"},
    {13, "sound\\sfx\\jump.wav"},       {14, "sound\\sfx\\fire.wav"},
    {15, "sound\\sfx\\explode.wav"},    {16, "sound\\sfx\\lorraskid.wav"},
    {17, "sound\\sfx\\lorrawater.wav"}, {18, "sound\\sfx\\waterrun.wav"},
    {19, "sound\\sfx\\waterrun.wav"},   {20, "sound\\sfx\\bubble.wav"},
    {21, "sound\\sfx\\splash.wav"},     {22, "sound\\sfx\\pop.wav"},
    {24, "sound\\sfx\\hitchar.wav"},    {26, "sound\\sfx\\bonus.wav"},
    {27, "sound\\sfx\\gettoken.wav"},   {28, "sound\\sfx\\getglint.wav"},
    {29, "sound\\sfx\\Ring1.wav"},      {30, "sound\\sfx\\Ring1.wav"},
    {31, "sound\\sfx\\warp.wav"},       {32, "sound\\sfx\\skid1.wav"},
    {33, "sound\\sfx\\door.wav"},       {34, "sound\\sfx\\record.wav"},
    {35, "sound\\sfx\\gotall.wav"},     {36, "sound\\sfx\\bonus.wav"},
    {39, "sound\\sfx\\tag.wav"},        {45, "sound\\sfx\\thunder.wav"},
    {50, "sound\\sfx\\spring.wav"},     {51, "sound\\sfx\\bumper1.wav"},
    {52, "sound\\sfx\\bumper2.wav"},    {53, "sound\\sfx\\ready.wav"},
    {54, "sound\\sfx\\set.wav"},        {55, "sound\\sfx\\go.wav"},
};

// n counts from 0 but the files from 1, so 5 gives replay6.wav: 21 characters plus the terminator,
// within the 32 bytes.
void ReplayJingleFile(s32 n, char (&path)[32]) {
  std::snprintf(path, sizeof path, "sound\\sfx\\replay%i.wav", n + 1);
}

}  // namespace tarvex
