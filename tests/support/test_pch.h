// The headers nearly every test source reads, compiled once for the whole
// test program when ./test builds it (TARVEX_FAST_TESTS): the test framework
// and the standard library's common parts. Every test source still includes
// what it uses itself, so it builds the same without this header.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>
