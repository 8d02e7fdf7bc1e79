// The DirectInput objects and what was learnt of the attached game pads,
// kept by the input devices (devices/input.h).
#pragma once

#include "devices/input.h"
#include "platform/dinput.h"

namespace tarvex {

extern IDirectInputA* lpDI;
extern IDirectInputDeviceA* lpKeyboard;
// 1 when the keyboard was set up and acquired; only then is it read.
extern s32 KeyboardAcquired;
// The attached game pads in enumeration order.
extern GUID JoystickGuid[4];
extern char JoystickName[4][260];
extern s32 JoystickEnumCount;
extern IDirectInputDevice2A* lpJoystick[4];
extern s32 JoystickButtons[4];
// 1 when game pad j is open and acquired; only such pads are read.
extern s32 JoystickOpen[4];
// The last state read from each game pad.
extern DIJOYSTATE JoyState[4];

BOOL EnumJoysticksCallback(const DIDEVICEINSTANCEA* instance, void* context);
BOOL CountJoystickButtonsCallback(const DIDEVICEOBJECTINSTANCEA* object, void* context);

}  // namespace tarvex
