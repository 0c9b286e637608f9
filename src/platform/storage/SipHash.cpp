// SipHash-2-4: two compression rounds per 8-byte word, four finalisation rounds.
#include "platform/storage/SipHash.h"

namespace engine {

namespace {

// Works from the highest byte down, so bytes[0] lands in the lowest bits whatever the machine's
// byte order. Needs 8 readable bytes.
uint64_t ReadLittleEndian64(const unsigned char* bytes) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

// `bits` must be 1 to 63, since 0 would make the right shift 64 wide, which is undefined.
uint64_t RotateLeft(uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

struct SipState {
  uint64_t v0, v1, v2, v3;

  void Round() {
    v0 += v1;
    v1 = RotateLeft(v1, 13);
    v1 ^= v0;
    v0 = RotateLeft(v0, 32);
    v2 += v3;
    v3 = RotateLeft(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = RotateLeft(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = RotateLeft(v1, 17);
    v1 ^= v2;
    v2 = RotateLeft(v2, 32);
  }

  // The word goes into v3 before the two rounds and into v0 after them; swapping these gives a
  // different hash.
  void Absorb(uint64_t word) {
    v3 ^= word;
    Round();
    Round();
    v0 ^= word;
  }
};

}  // namespace

uint64_t SipHash24(const SipKey& key, std::string_view bytes) {
  const uint64_t k0 = ReadLittleEndian64(key.data());
  const uint64_t k1 = ReadLittleEndian64(key.data() + 8);
  SipState state{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
                 k1 ^ 0x7465646279746573ULL};

  // Unsigned bytes keep values of 0x80 and above from being sign-extended when widened.
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t fullWords = bytes.size() / 8;
  for (size_t i = 0; i < fullWords; ++i) state.Absorb(ReadLittleEndian64(data + i * 8));

  // The last word carries the leftover bytes and the message length in its top byte.
  uint64_t last = static_cast<uint64_t>(bytes.size() & 0xff) << 56;
  const size_t tail = bytes.size() % 8;
  // An 11-byte message has one full word; bytes 8 to 10 then fill bits 0 to 23 beneath the length
  // 11. At most 7 bytes are left, so the length byte is never overwritten.
  for (size_t i = 0; i < tail; ++i) last |= static_cast<uint64_t>(data[fullWords * 8 + i]) << (8 * i);
  state.Absorb(last);

  state.v2 ^= 0xff;
  for (int i = 0; i < 4; ++i) state.Round();
  return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

}  // namespace engine
