// The game's scenes by build index: the builder behind each index.
#pragma once
#include "frontend/SceneIndex.h"
#include "host/RunReport.h"

namespace spacetd {

/// Puts the scene table into the scene manager (idempotent).
void RegisterScenes();

}  // namespace spacetd
