// Sprites: the table of named sprites (texture, place in the texture, size in pixels, borders).
#pragma once
#include <string>

#include "platform/math/Math.h"

namespace engine {

struct SpriteInfo {
  std::string texture;           ///< the texture (atlas) holding the sprite
  Rect uv{0.0f, 0.0f, 1.0f, 1.0f};  ///< where in the texture, 0..1, origin bottom-left
  Vector2 size{0.0f, 0.0f};      ///< pixels: the native size
  Vector4 border{0.0f};          ///< nine-slice borders in pixels: left, bottom, right, top
};

/// Images name their sprite; a name missing from the table draws the texture of that name whole.
class Sprites {
 public:
  static void Register(const std::string& name, SpriteInfo info);
  static const SpriteInfo* Find(const std::string& name);
  static void Clear();
};

}  // namespace engine
