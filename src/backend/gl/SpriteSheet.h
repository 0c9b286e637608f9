// SpriteSheet: a grid of small icons drawn from shapes described in JSON (assets/ui/<Name>.json),
// so inline text sprites and interface icons need no picture files.
//
//   {"cell": 64, "columns": 8,
//    "sprites": [{"name": "credits", "shape": "coin", "color": "#FFC83D"}, ...]}
//
// Shapes: circle, ring, coin, diamond, crystal, star, heart, cross, check, arrow, bolt, square.
// A sprite may give "image": a PNG (relative to the sheet's folder) to copy into its cell instead.
// Sprite N of the sheet is the Nth entry; the sheet also registers each sprite in the interface's
// sprite table as "<Name>/<sprite name>".
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "backend/gl/PngImage.h"
#include "platform/math/Math.h"

namespace backend {

class SpriteSheet {
 public:
  struct Entry {
    std::string name;
    engine::Rect uv;  ///< 0..1, origin bottom-left
  };

  /// Reads and draws a sheet; false with `error` set for a malformed description.
  bool Build(const std::string& sheetName, const nlohmann::json& description, const std::string& folder, std::string& error);
  /// The built-in sheet used when the assets have none.
  void BuildDefault(const std::string& sheetName);

  const std::string& name() const { return name_; }
  const PngImage& image() const { return image_; }
  const std::vector<Entry>& entries() const { return entries_; }
  /// Sprite `index`, or null out of range.
  const Entry* Find(int index) const;
  /// Adds the sprites to engine::Sprites as "<sheet>/<sprite>", the texture being the sheet's name.
  void RegisterSprites() const;

 private:
  struct Shape {
    std::string name;
    std::string shape;
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    std::string image;
  };
  void Draw(const std::vector<Shape>& shapes, int cell, int columns, const std::string& folder);
  void DrawShape(const Shape& shape, int x0, int y0, int cell);

  std::string name_;
  PngImage image_;
  std::vector<Entry> entries_;
};

}  // namespace backend
