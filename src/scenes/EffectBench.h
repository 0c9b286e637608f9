// A load for the window benchmark of the battle's drawing: many ship models, thousands of
// particles and a steady rain of explosions, drawn either through the instanced mesh drawers or
// with one draw per mesh ("effectbench <ships> <particles> instanced|single").
#pragma once

namespace spacetd {

void RegisterEffectBenchCommand();

}  // namespace spacetd
