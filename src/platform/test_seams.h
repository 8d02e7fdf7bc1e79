// The two switches through which tests drive the real game, both read from
// the environment at the start of the process and inert when unset:
//
//   TARVEX_CLOCK=frames        the game's clock is the frame clock of
//                              platform/timer.h: a thirtieth of a second per
//                              read of the window messages, waits at once
//   TARVEX_INPUT_SCRIPT=FILE   keys, game pads, grabs and the close button
//                              from the script FILE
//                              (platform/input_script.h), as if typed or
//                              pressed, counted in reads of the window
//                              messages (PeekMessageA calls); the pads it
//                              names are SDL virtual joysticks plugged in
//                              at the start
//   TARVEX_MACHINE=WORDS       the machine the display stand-ins describe,
//                              changed by comma-separated words
//                              (ApplyMachineWords, platform/machine_profile.h):
//                              "rgb555", "refuse=512x384x8"
//   TARVEX_TEST_TRACE=1        trace lines in the log: player 1's
//                              character at a race's start, the race-state hash
//                              of every race frame from the countdown's
//                              start (a run and its replay compared frame
//                              by frame), and the save block's race count
//                              and records when the results screen starts
//
// Screens and races mark their entries with NoteScriptAnchor, the anchors
// that script lines may count from.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace tarvex {

// Reads both variables; the script is read and checked whole. False, after a
// line on stderr that names the file and the line, when the script cannot
// be read or one of its lines is malformed, its game pads cannot be made, or
// the clock's value is not "frames": the caller then ends the process with
// status 2.
bool StartTestSeams();

// True when TARVEX_TEST_TRACE asks for the trace lines.
bool TestTraceOn();

// An entry of the screen or race of that name ("TitleScreen", "Race").
void NoteScriptAnchor(const char* name);

// --- for the platform's own window, keyboard and presentation ---------------

// One read of the window messages, first thing in PeekMessageA: the frame
// clock moves on, then what the script has due at this read acts (key
// events go into SDL's queue, for the read to take).
void NoteWindowMessageRead();
// 1 while the script holds the key down (an SDL scancode).
bool ScriptKeyHeld(int scancode);
// Once the script pressed the window's close button.
bool ScriptCloseRequested();
// The names (without ".ppm") waiting for the next presented picture, which
// the caller then saves through SaveScriptGrab; empty when none waits.
std::vector<std::string> TakeScriptGrabs();
// Writes width x height pixels (0x00RRGGBB, rows from the top) as NAME.ppm
// in the working folder; a file that cannot be written is reported on
// stderr.
void SaveScriptGrab(const std::string& name, s32 width, s32 height, const u32* pixels);

// Test interface: runs a script given as text (no file, no environment),
// or none (null), from now on; the game pads of the script before are
// unplugged and those the new one names plugged in.
void StartInputScriptForTest(const char* text);

}  // namespace tarvex
