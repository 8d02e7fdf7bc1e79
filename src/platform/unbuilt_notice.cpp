/*
 * Holds one process-wide reporter callback, null at first, and passes it each reported name; with
 * none installed, reports vanish silently.
 */
#include "platform/unbuilt_notice.h"

namespace tarvex {

namespace {
constinit UnbuiltReporter Reporter = nullptr;
}  // namespace

UnbuiltReporter SetUnbuiltReporter(UnbuiltReporter reporter) {
  const UnbuiltReporter previous = Reporter;
  Reporter = reporter;
  return previous;
}

void ReportUnbuilt(const char* name) {
  if (Reporter != nullptr) Reporter(name);
}

}  // namespace tarvex
