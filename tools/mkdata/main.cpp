// mkdata DIR: writes the sample data tree into DIR.
#include <cstdio>
#include <string>

#include "sample_tree.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkdata DIR\n");
    return 2;
  }
  const std::string root = argv[1];
  using namespace tarvex::mkdata;
  // The chain stops at the first writer that returns false, so later groups are not attempted and
  // the exit status is 1, against 2 for bad usage.
  const bool ok = WriteCourses(root) && WriteCharacters(root) && WriteGeneral(root) && WriteFrontEnd(root) &&
                  WriteSounds(root) && WriteMusic(root) && WriteRecordings(root);
  return ok ? 0 : 1;
}
