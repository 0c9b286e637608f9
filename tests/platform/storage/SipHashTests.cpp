// SipHash-2-4 against the published reference vectors (key 00..0f, message 00 01 02 ... of each length).
#include "platform/storage/SipHash.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

TEST(SipHashTest, MatchesReferenceVectors) {
  struct Case {
    size_t length;
    uint64_t hash;
  };
  // Lengths around the 8-byte word boundaries, where the tail handling changes.
  const Case cases[] = {
      {0, 0x726fdb47dd0e0e31ULL},  {1, 0x74f839c593dc67fdULL},  {7, 0xab0200f58b01d137ULL},
      {8, 0x93f5f5799a932462ULL},  {9, 0x9e0082df0ba9e4b0ULL},  {15, 0xa129ca6149be45e5ULL},
      {16, 0x3f2acc7f57c29bdbULL}, {63, 0x958a324ceb064572ULL},
  };
  SipKey key{};
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(i);
  std::string message;
  for (size_t i = 0; i < 64; ++i) message.push_back(static_cast<char>(i));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(SipHash24(key, std::string_view(message).substr(0, c.length)), c.hash);
  }
}

TEST(SipHashTest, DependsOnEveryKeyByte) {
  SipKey key{};
  const uint64_t base = SipHash24(key, "completed_Level01");
  for (size_t i = 0; i < key.size(); ++i) {
    SipKey changed = key;
    changed[i] ^= 0x80;
    EXPECT_NE(SipHash24(changed, "completed_Level01"), base) << "key byte " << i;
  }
}

}  // namespace
}  // namespace engine
