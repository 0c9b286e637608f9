// SipHash-2-4: a keyed 64-bit hash, used to tag values so edits made outside the game show.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace engine {

using SipKey = std::array<uint8_t, 16>;

/// SipHash-2-4 of `bytes` under `key` (Aumasson and Bernstein's reference function).
uint64_t SipHash24(const SipKey& key, std::string_view bytes);

}  // namespace engine
