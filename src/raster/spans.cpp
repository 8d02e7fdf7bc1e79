#include "raster/spans.h"

namespace tarvex {

SpanRow SpanTable[SpanTableRows];

}  // namespace tarvex
