// The machine the Direct3D benchmarks run on: the default machine, whose
// accelerator also lists 1920 x 1080 x 16 and has room for the buffers of
// that size.
#pragma once

#include "platform/machine_profile.h"

namespace tarvex::bench {

inline void InstallLargeScreenProfile() {
  MachineProfile p = DefaultMachineProfile();
  ProfileDriver& accel = p.drivers[1];
  accel.modes.push_back({1920, 1080, 16});
  accel.textureMemoryTotal = accel.textureMemoryFree = 64u << 20;
  InstallMachineProfile(p);
}

}  // namespace tarvex::bench
