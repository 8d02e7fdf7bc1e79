// The sample tree mkdata writes, pinned byte for byte: a digest of each of
// its top folders, checked in below, against the tree the build wrote. The
// built-in palettes, the recorded demos and many picture tests are fitted to
// this tree, and a change of the generator's output that nobody meant (a
// call whose arguments draw from one random source, which compilers
// evaluate in different orders) shows here first, on any compiler.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/types.h"
#include "support/test_paths.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;

// 64-bit FNV-1a.
class TreeFnv1a {
 public:
  void Add(const char* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      value_ ^= static_cast<u8>(bytes[i]);
      value_ *= 0x100000001B3ull;
    }
  }
  void Add(const std::string& s) { Add(s.data(), s.size()); }
  void AddLittleEndian64(u64 v) {
    char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>(v >> (8 * i));
    Add(bytes, sizeof bytes);
  }
  u64 value() const { return value_; }

 private:
  u64 value_ = 0xCBF29CE484222325ull;
};

// The group a file of the tree counts in, by its path under the tree ('/'
// between folders): its top folder, with the recorded demos apart, since the
// game's own race (racerun) records them and the generator only copies them.
std::string TreeGroupOf(const std::string& path) {
  if (path.rfind("bin/demos/", 0) == 0) return "bin/demos";
  const std::size_t slash = path.find('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Each group's digest: over its files in the byte order of their paths, for
// each the path, a zero byte, its size as 8 bytes little-endian, and its
// bytes. False (with `error`) when a file cannot be read.
bool TreeDigests(const fs::path& root, std::map<std::string, u64>* digests, std::string* error) {
  std::vector<std::string> paths;
  std::error_code e;
  for (fs::recursive_directory_iterator it(root, e), end; !e && it != end; it.increment(e)) {
    if (it->is_regular_file()) paths.push_back(fs::relative(it->path(), root).generic_string());
  }
  if (e) {
    *error = "cannot list " + root.string() + ": " + e.message();
    return false;
  }
  std::sort(paths.begin(), paths.end());
  std::map<std::string, TreeFnv1a> sums;
  std::vector<char> bytes;
  for (const std::string& path : paths) {
    const std::uintmax_t size = fs::file_size(root / path, e);
    std::ifstream in(root / path, std::ios::binary);
    bytes.resize(e ? 0 : static_cast<std::size_t>(size));
    if (e || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())) || in.peek() != EOF) {
      *error = "cannot read " + path;
      return false;
    }
    TreeFnv1a& sum = sums[TreeGroupOf(path)];
    sum.Add(path);
    sum.Add("", 1);
    sum.AddLittleEndian64(bytes.size());
    sum.Add(bytes.data(), bytes.size());
  }
  digests->clear();
  for (const auto& [group, sum] : sums) (*digests)[group] = sum.value();
  return true;
}

std::string TreeHex(u64 v) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016llXull", static_cast<unsigned long long>(v));
  return text;
}

// The tree of today's generator and race, as the build writes it.
const std::map<std::string, u64> kSampleTreeDigests = {
    // SAMPLE-TREE-DIGESTS-BEGIN
    {"ai", 0x46823A3F158597D4ull},
    {"bin", 0x77B75AA27426C93Full},
    {"bin/demos", 0x81663F11CFD846C8ull},
    {"city", 0x580D5F2A4C86DEA6ull},
    {"emerald", 0xC0038555A435A4B5ull},
    {"factory", 0x1C3CCCB51CC8BD54ull},
    {"general", 0xF19DA45DC114C16Cull},
    {"island", 0xA8E4DCF678B0E1BEull},
    {"music", 0x5FBF8BC9E4DB07A6ull},
    {"ruin", 0x4E5ABEFB6C2ECAE6ull},
    {"save", 0x0165B22D8309A609ull},
    {"sound", 0xDEF1C7BED04730A5ull},
    // SAMPLE-TREE-DIGESTS-END
};

TEST(SampleTreeDigest, DigestOfKnownBytes) {
  // The published FNV-1a 64-bit values.
  const struct {
    const char* text;
    u64 digest;
  } cases[] = {{"", 0xCBF29CE484222325ull}, {"a", 0xAF63DC4C8601EC8Cull}, {"foobar", 0x85944171F73967E8ull}};
  for (const auto& c : cases) {
    TreeFnv1a sum;
    sum.Add(c.text);
    EXPECT_EQ(sum.value(), c.digest) << '"' << c.text << '"';
  }
}

TEST(SampleTreeDigest, GroupsAreTopFoldersWithTheDemosApart) {
  EXPECT_EQ(TreeGroupOf("city/parallax/_c_n.raw"), "city");
  EXPECT_EQ(TreeGroupOf("bin/demos/city.dem"), "bin/demos");
  EXPECT_EQ(TreeGroupOf("bin/titles/a.raw"), "bin");
  EXPECT_EQ(TreeGroupOf("bin/demosx"), "bin");
  EXPECT_EQ(TreeGroupOf("readme"), ".");
}

// A small tree in a folder of its own, with the digests of its variants.
class TreeDigestFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tarvex-digest-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  void Write(const std::string& path, const std::string& bytes) {
    fs::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path, std::ios::binary) << bytes;
  }
  std::map<std::string, u64> Digests() {
    std::map<std::string, u64> d;
    std::string error;
    EXPECT_TRUE(TreeDigests(root_, &d, &error)) << error;
    return d;
  }
  fs::path root_;
};

TEST_F(TreeDigestFixture, EveryByteAndPathCounts) {
  Write("a/x", "ab");
  Write("a/y", "c");
  Write("b/z", "z");
  const std::map<std::string, u64> first = Digests();
  ASSERT_EQ(first.size(), 2u);
  // The same bytes split between the files another way.
  Write("a/x", "a");
  Write("a/y", "bc");
  std::map<std::string, u64> now = Digests();
  EXPECT_NE(now.at("a"), first.at("a"));
  EXPECT_EQ(now.at("b"), first.at("b"));
  // Back as it was: the same digests.
  Write("a/x", "ab");
  Write("a/y", "c");
  EXPECT_EQ(Digests(), first);
  // One byte of one file.
  Write("a/y", "d");
  EXPECT_NE(Digests().at("a"), first.at("a"));
  Write("a/y", "c");
  // A file renamed, its bytes and its place in the order kept.
  fs::rename(root_ / "a/y", root_ / "a/z");
  EXPECT_NE(Digests().at("a"), first.at("a"));
}

TEST(SampleTreeDigest, TheBuildsTreeIsTheOneCheckedIn) {
  const fs::path tree = testing::SampleTreePath();
  std::error_code e;
  ASSERT_TRUE(fs::exists(tree.string() + ".stamp", e))
      << "no sample tree at " << tree << ": the build's sample_demos target writes it";
  std::map<std::string, u64> digests;
  std::string error;
  ASSERT_TRUE(TreeDigests(tree, &digests, &error)) << error;
  if (digests == kSampleTreeDigests) return;
  std::ostringstream changed, table;
  for (const auto& [group, digest] : digests) {
    const auto was = kSampleTreeDigests.find(group);
    if (was == kSampleTreeDigests.end()) {
      changed << "  " << group << ": new\n";
    } else if (was->second != digest) {
      changed << "  " << group << ": changed";
      if (group == "bin/demos") changed << " (racerun records them: a race changed)";
      if (group == "music") changed << " (the system's Vorbis encoder writes them: alone, it may be the encoder's)";
      changed << '\n';
    }
    table << "    {\"" << group << "\", " << TreeHex(digest) << "},\n";
  }
  for (const auto& [group, digest] : kSampleTreeDigests) {
    if (digests.count(group) == 0) changed << "  " << group << ": gone\n";
  }
  ADD_FAILURE() << "The sample tree mkdata writes is not the one checked in:\n"
                << changed.str()
                << "If nobody meant to change it, look for a call whose arguments draw from one "
                   "random source or add to one mesh: their order is the compiler's, and the tree "
                   "GCC on x86 writes is the one to keep.\n"
                   "If you changed the generator (tools/mkdata) or the race (racerun records "
                   "bin/demos) on purpose, fit the built-in palettes again where the pictures "
                   "changed (the palettes tool), then replace the lines between "
                   "SAMPLE-TREE-DIGESTS-BEGIN and SAMPLE-TREE-DIGESTS-END in "
                   "tests/tools/sample_tree_digest_test.cpp with these:\n"
                << table.str();
}

}  // namespace
}  // namespace tarvex
