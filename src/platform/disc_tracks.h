// Where the CD-audio stand-in finds the sound of each disc track: a file
// music\trackNN.<extension> of the game folder. Shared by the stand-in and
// the sample-data generator, which writes those files.
#pragma once

#include <string>

namespace tarvex {

// The largest number of tracks a disc holds.
inline constexpr int DiscMaxTracks = 99;
// The sound files a track is looked for in, in this order of extensions.
inline constexpr const char* DiscTrackExtensions[] = {"ogg", "flac", "wav"};
// The game path of a track's sound file: "music\trackNN.<extension>".
std::string DiscTrackFile(int track, const char* extension);

}  // namespace tarvex
