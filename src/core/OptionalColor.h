// OptionalColor: a glow colour of the skin catalogue that completing a level unlocks.
#pragma once
#include <string>

#include "core/ScriptableBasicSkin.h"
#include "platform/math/Color.h"

namespace spacetd {

/// A glow colour unlocked by completing a level.
struct OptionalColor {
  std::string campaign;
  engine::Color color = engine::Color::white;
  bool IsAvailable() const { return !campaign.empty() && WasLevelCompleted(campaign); }
};

}  // namespace spacetd
