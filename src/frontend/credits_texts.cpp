// What the credits say, page by page, and where each page stands: its
// text's centre and its logo. Role titles and the makers of libraries are
// set in font 0, names, section titles and captions in font 1; the fonts
// hold letters, the space, the apostrophe and the full stop, and font 0
// also the digit 3 and parentheses.
#include "frontend/credits.h"

namespace tarvex {

const char* CreditsTexts[CreditsPageCount] = {
    // The opening section title.
    "@1The tarvex team@x",
    // The next three stand beside a views picture.
    "@0Project lead@1The lead@0@0Design and review@1The lead@x",
    "@0Race simulation@1The race helpers@0@0Racers and rules@1The race helpers@x",
    "@0Software renderer@1The raster helpers@0@0Direct3D renderer@1The device helpers@x",
    // The libraries the game stands on, each with its makers.
    "@0Window and pads@1SDL@0The SDL developers@x",
    "@0Drawing on OpenGL 3.3@1libepoxy@0The epoxy developers@x",
    "@0Sound effects@1OpenAL Soft@0The OpenAL Soft authors@x",
    "@0Music tracks@1libsndfile@0The libsndfile authors@x",
    "@0Network races@1ENet@0The ENet authors@x",
    "@0OpenGL drivers@1Mesa@0The Mesa project@x",
    "@0Unit tests@1GoogleTest@0Google@x",
    "@0Benchmarks@1Google Benchmark@0Google@x",
    // The rest of the team.
    "@0Front end screens@1The front end helpers@0@0Race display@1The front end helpers@x",
    "@0Network lobby and races@1The network helpers@x",
    "@0Platform layer@1The platform helpers@0@0Files and settings@1The platform helpers@x",
    "@0Sample data generator@1The data helpers@0@0Courses and characters@1The data helpers@x",
    "@0Tests and benchmarks@1The test helpers@0@0Fuzzing@1The test helpers@x",
    // The tools; all but the last page name their makers.
    "@1Debian@0Operating system@1Debian GNU Linux@0@0Packages@1The Debian developers@x",
    "@1The GNU project@0Compiler@1GCC@0@0Debugger@1GDB@x",
    "@1The LLVM project@0Fuzzing and sanitizers@1Clang and libFuzzer@x",
    "@1Kitware@0Build system@1CMake@0@0Test runner@1CTest@x",
    "@0Headless display@1Xvfb@0@0Compiler cache@1ccache@x",
    // The cast's section title.
    "@1Starring@x",
    // The next four each stand beside their character.
    "@0Racer@1Fenwy@x",
    "@0Racer@1Lorra@x",
    "@0Racer@1Grubbin@x",
    "@0Racer@1Brisko@x",
    // The pages between the cast and the closing caption.
    "@0Racers@1Brisko  Fenwy  Grubbin@1Lorra  Drumvald@x",
    "@0Courses@1Island  City  Factory@1Ruin  Emerald@x",
    "@0Version control@1Git@0@0Issue tracking@1The lead@x",
    "@0Scripted play@1The input script@0@0Steady timing@1The frame clock@x",
    "@0Music@1The sample tracks@0@0Sound effects@1The sample sounds@x",
    "@0Pictures and courses@1Drawn by mkdata@x",
    "@0Quality checks@1Address and undefined@1behaviour sanitizers@x",
    "@0Played on the frame clock by@1The end to end tests@x",
    "@0Made with care by@1The tarvex team@x",
    // The last page: the caption between the two logos, beside every character had.
    "@1Thank you@1for playing@x",
};

const s16 CreditsPagePos[CreditsPageCount][2] = {
    {320, 240}, {480, 240}, {160, 240}, {160, 240}, {480, 240}, {480, 240}, {160, 240}, {160, 240},
    {160, 240}, {480, 240}, {160, 240}, {480, 240}, {320, 240}, {320, 240}, {320, 240}, {320, 240},
    {320, 240}, {320, 240}, {320, 240}, {320, 240}, {320, 240}, {320, 240}, {320, 240}, {160, 240},
    {480, 240}, {160, 240}, {480, 240}, {320, 240}, {320, 240}, {320, 240}, {320, 240}, {320, 240},
    {320, 240}, {320, 240}, {320, 240}, {320, 240}, {480, 240},
};

const s32 CreditsLogoKind[CreditsPageCount] = {
    // the opening title, the three team pages and the eight library pages
    3, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2,
    // the rest of the team
    1, 1, 1, 1, 1,
    // the tools
    2, 2, 2, 2, 2,
    // the cast's title
    3,
    // the four characters
    1, 1, 1, 1,
    // the pages between the cast and the closing caption
    2, 2, 2, 2, 2, 2, 2, 2, 2,
    // the closing caption
    0,
};

}  // namespace tarvex
