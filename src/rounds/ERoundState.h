// ERoundState: where a round director stands between and during its rounds.
#pragma once
#include <cstdint>

namespace spacetd {

enum class ERoundState : uint8_t { New = 0, Started = 1, Finished = 2 };

}  // namespace spacetd
