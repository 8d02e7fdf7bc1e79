// The transformed-and-lit vertex that the draw buckets hand to the device
// (screen x, y, depth, reciprocal depth, colour, specular, u, v) is the
// device's own record.
#pragma once

#include "platform/d3d.h"
