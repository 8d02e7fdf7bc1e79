// The sample data tree: each part of the generator writes the files of one
// kind into the tree's root folder, in the game's own formats.
#pragma once

#include <string>
#include <vector>

namespace tarvex::mkdata {

// Each returns false (and says why on stderr) when a file cannot be written.
bool WriteCourses(const std::string& root);     // the five courses
bool WriteCharacters(const std::string& root);  // models, animations, gouraud tables
bool WriteGeneral(const std::string& root);     // general\: the race's shared pages
bool WriteFrontEnd(const std::string& root);    // the pictures and scenes of the front-end screens
bool WriteSounds(const std::string& root);      // sound effects
bool WriteMusic(const std::string& root);       // music tracks
bool WriteRecordings(const std::string& root);  // ghost folders and the attract demos

// The samples of one music track's tune (22050 Hz mono), as the generator
// hands them to the system's Vorbis encoder, for an audio track of the disc
// (2 to 21).
std::vector<float> MusicTrackSamples(int track);

}  // namespace tarvex::mkdata
