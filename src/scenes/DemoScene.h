// The demo scene: a small seeded simulation that shows the engine layer at work and ends with
// a trace hash, the same on every run with the same seed.
#pragma once
#include <cstdint>

namespace spacetd {

void BuildDemoScene();
/// The hash of every fixed step's poses so far (0 before the demo runs).
uint64_t DemoTraceHash();

}  // namespace spacetd
