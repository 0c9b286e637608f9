// RoomSeed.
#include "multiplayer/RoomSeed.h"

#include "multiplayer/Network.h"

namespace spacetd {

namespace {

// The next code point of `text` from `at` (advanced); a stray byte is its own code.
uint32_t NextCodePoint(std::string_view text, size_t& at) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  uint8_t lead = byte(at);
  int extra = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  if (lead >= 0xF8 || (lead >= 0x80 && lead < 0xC0) || at + extra >= text.size()) extra = 0;
  uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    uint8_t next = byte(at + k);
    if ((next & 0xC0) != 0x80) {
      ++at;
      return lead;
    }
    code = (code << 6) | (next & 0x3F);
  }
  at += 1 + extra;
  return code;
}

}  // namespace

int32_t RoomSeed::FromName(std::string_view utf8) {
  int32_t seed = 0;
  for (size_t at = 0; at < utf8.size();) {
    uint32_t code = NextCodePoint(utf8, at);
    if (code > 0xFFFF) {
      // Outside the basic plane a character is two UTF-16 code units, each counting its low byte.
      uint32_t v = code - 0x10000;
      seed += static_cast<int32_t>((0xD800 + (v >> 10)) & 0xFF) + static_cast<int32_t>((0xDC00 + (v & 0x3FF)) & 0xFF);
    } else {
      seed += static_cast<int32_t>(code & 0xFF);
    }
  }
  return seed;
}

int32_t RoomSeed::Current() {
  if (!Network::HasClient()) return 0;
  const engine::NetRoom* room = Network::Client().CurrentRoom();
  return room ? FromName(room->name) : 0;
}

}  // namespace spacetd
