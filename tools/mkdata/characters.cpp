#include "sample_tree.h"

namespace tarvex::mkdata {

// Nothing of this kind is generated yet.
bool WriteCharacters(const std::string& /*root*/) { return true; }

}  // namespace tarvex::mkdata
