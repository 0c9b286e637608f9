// SerializableColor: a colour kept in a save as four floats.
#pragma once
#include <array>
#include <memory>

#include "platform/math/Color.h"

namespace spacetd {

class SerializableColor {
 public:
  /// Red, green, blue, alpha; a new record is white.
  std::array<float, 4> colorStore{1.0f, 1.0f, 1.0f, 1.0f};

  SerializableColor() = default;
  explicit SerializableColor(const engine::Color& color) { SetColor(color); }

  engine::Color GetColor() const { return {colorStore[0], colorStore[1], colorStore[2], colorStore[3]}; }
  void SetColor(const engine::Color& color) { colorStore = {color.r, color.g, color.b, color.a}; }

  static std::shared_ptr<SerializableColor> FromColor(const engine::Color& color) {
    return std::make_shared<SerializableColor>(color);
  }
};

using SerializableColorPtr = std::shared_ptr<SerializableColor>;

}  // namespace spacetd
