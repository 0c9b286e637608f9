// SpriteSheet: icons drawn from signed distances, four samples a pixel for smooth edges.
#include "backend/gl/SpriteSheet.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/math/Color.h"
#include "platform/ui/Sprites.h"

namespace backend {

namespace {

using Vec = engine::Vector2;

constexpr float kPi = 3.14159265f;

// Signed distance to a circle about the origin: negative inside, zero on the edge, positive
// outside. The other Sd functions keep the same sign rule, and Coverage and the min/max
// combinations below depend on it.
float SdCircle(Vec p, float r) { return glm::length(p) - r; }

float SdBox(Vec p, Vec half) {
  Vec d = glm::abs(p) - half;
  // The first term is the distance from outside, to a side or a corner; the second is the depth
  // inside, and at most one of them is nonzero. For a half size of 0.75, the point (1, 0) gives d
  // = (0.25, -0.75) and a distance of 0.25, while the centre gives -0.75.
  return glm::length(glm::max(d, Vec(0.0f))) + std::min(std::max(d.x, d.y), 0.0f);
}

float SdSegment(Vec p, Vec a, Vec b, float thickness) {
  Vec pa = p - a, ba = b - a;
  // h is the position of the nearest point on the segment, clamped to its ends, so the stroke gets
  // round caps. The division needs a and b to differ.
  float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * h) - thickness;
}

// A convex or star polygon by ray casting with the nearest edge distance: inside is negative.
float SdPolygon(Vec p, const std::vector<Vec>& v) {
  // d holds squared distances until the single square root at the end. Reading v[0] means the
  // polygon needs at least one vertex.
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1.0f;
  // j trails i and starts at the last vertex, so the closing edge is tested as well.
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    Vec e = v[j] - v[i];
    Vec w = p - v[i];
    Vec b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
    d = std::min(d, glm::dot(b, b));
    bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    // Both conditions describe an edge that crosses the point's height on one particular side of
    // it, once for each edge direction. Each crossing flips the sign, so an odd number of
    // crossings leaves it negative: inside.
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

// Alternates outer and inner radii, starting straight up. Five points give ten vertices, 36
// degrees apart.
std::vector<Vec> Star(int points, float outer, float inner) {
  std::vector<Vec> v;
  for (int i = 0; i < points * 2; ++i) {
    float angle = kPi * 0.5f + static_cast<float>(i) * kPi / static_cast<float>(points);
    float r = (i % 2 == 0) ? outer : inner;
    v.emplace_back(std::cos(angle) * r, std::sin(angle) * r);
  }
  return v;
}

// Distance of each shape in a cell whose middle is (0, 0) and whose edges are at +-1 (y up).
// Some shapes add a second, darker layer (returned through `inner`).
float ShapeDistance(const std::string& shape, Vec p, float& inner) {
  // A distance of 1 is far outside for every cell size Build accepts, so shapes that set no inner
  // layer get zero inner coverage and no darkening.
  inner = 1.0f;
  if (shape == "circle") return SdCircle(p, 0.8f);
  // Taking abs of a distance and subtracting a half width turns an outline into a band: here the
  // radii from 0.58 to 0.82.
  if (shape == "ring") return std::abs(SdCircle(p, 0.7f)) - 0.12f;
  if (shape == "coin") {
    inner = std::abs(SdCircle(p, 0.55f)) - 0.07f;
    return SdCircle(p, 0.82f);
  }
  if (shape == "diamond") return SdPolygon(p, {{0.0f, 0.85f}, {0.6f, 0.0f}, {0.0f, -0.85f}, {-0.6f, 0.0f}});
  if (shape == "crystal") {
    inner = SdPolygon(p, {{0.0f, 0.55f}, {0.2f, 0.25f}, {0.0f, -0.5f}, {-0.2f, 0.25f}});
    return SdPolygon(p, {{0.0f, 0.88f}, {0.55f, 0.3f}, {0.0f, -0.88f}, {-0.55f, 0.3f}});
  }
  if (shape == "star") return SdPolygon(p, Star(5, 0.88f, 0.38f));
  if (shape == "heart") {
    float a = SdCircle(p - Vec(-0.33f, 0.25f), 0.38f);
    float b = SdCircle(p - Vec(0.33f, 0.25f), 0.38f);
    float c = SdPolygon(p, {{-0.69f, 0.14f}, {0.69f, 0.14f}, {0.0f, -0.78f}});
    // The smallest distance is the union of the parts: two round lobes and a triangle pointing
    // down.
    return std::min({a, b, c});
  }
  if (shape == "cross") {
    return std::min(SdSegment(p, {-0.6f, -0.6f}, {0.6f, 0.6f}, 0.15f), SdSegment(p, {-0.6f, 0.6f}, {0.6f, -0.6f}, 0.15f));
  }
  if (shape == "check") {
    return std::min(SdSegment(p, {-0.65f, 0.0f}, {-0.2f, -0.5f}, 0.14f), SdSegment(p, {-0.2f, -0.5f}, {0.7f, 0.6f}, 0.14f));
  }
  if (shape == "arrow") {
    return std::min(SdPolygon(p, {{0.0f, 0.85f}, {0.65f, 0.15f}, {-0.65f, 0.15f}}), SdBox(p - Vec(0.0f, -0.35f), {0.22f, 0.5f}));
  }
  if (shape == "bolt") {
    return SdPolygon(p, {{0.15f, 0.9f}, {-0.5f, -0.05f}, {-0.05f, -0.05f}, {-0.2f, -0.9f}, {0.5f, 0.1f}, {0.05f, 0.1f}});
  }
  // Subtracting a constant grows the box and rounds its corners: the sides end up at 0.83 with a
  // corner radius of 0.08.
  if (shape == "square") return SdBox(p, {0.75f, 0.75f}) - 0.08f;
  if (shape == "lock") {
    // A padlock: the body, and the shackle's arc above it.
    float body = SdBox(p - Vec(0.0f, -0.3f), {0.6f, 0.45f}) - 0.06f;
    float arc = std::abs(SdCircle(p - Vec(0.0f, 0.2f), 0.38f)) - 0.1f;
    if (p.y < 0.2f) arc = std::max(arc, std::abs(p.x) - 0.48f);
    inner = SdCircle(p - Vec(0.0f, -0.3f), 0.12f);
    return std::min(body, arc);
  }
  // An unknown shape name is not an error; it draws the same disc as "circle".
  return SdCircle(p, 0.8f);
}

// Turns a distance into an opacity with a ramp one pixel wide, centred on the edge. With a pixel
// of 0.03125, a distance of 0 gives 0.5 and half a pixel inside (-0.015625) gives 1.
float Coverage(float distance, float pixel) { return std::clamp(0.5f - distance / pixel, 0.0f, 1.0f); }

uint8_t Byte(float value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

// Parses and checks the whole description into local shapes before name_, image_ or entries_
// change, so a description rejected with `error` leaves the previous sheet intact.
bool SpriteSheet::Build(const std::string& sheetName, const nlohmann::json& description, const std::string& folder,
                        std::string& error) {
  if (!description.is_object() || !description.contains("sprites") || !description["sprites"].is_array()) {
    error = sheetName + ": a sprite sheet needs a \"sprites\" list";
    return false;
  }
  const int cell = description.value("cell", 64);
  const int columns = description.value("columns", 8);
  if (cell < 8 || cell > 512 || columns < 1 || columns > 64) {
    error = sheetName + ": \"cell\" must be 8..512 and \"columns\" 1..64";
    return false;
  }
  const auto& list = description["sprites"];
  if (list.size() > 1024) {
    error = sheetName + ": too many sprites";
    return false;
  }
  std::vector<Shape> shapes;
  for (const auto& item : list) {
    if (!item.is_object()) {
      error = sheetName + ": every sprite is an object";
      return false;
    }
    Shape shape;
    // The default name uses the index the shape is about to take, so an unnamed fourth sprite
    // becomes "sprite3".
    shape.name = item.value("name", "sprite" + std::to_string(shapes.size()));
    shape.shape = item.value("shape", "circle");
    shape.image = item.value("image", "");
    engine::Color color = engine::Color::white;
    // A missing colour keeps white. One that is present must be a string that FromHex accepts, and
    // the type test comes first so that get is not called on another type.
    if (item.contains("color") && (!item["color"].is_string() || !engine::Color::FromHex(item["color"].get<std::string>(), color))) {
      error = sheetName + ": sprite \"" + shape.name + "\" has a bad colour";
      return false;
    }
    shape.r = color.r;
    shape.g = color.g;
    shape.b = color.b;
    shape.a = color.a;
    shapes.push_back(std::move(shape));
  }
  name_ = sheetName;
  Draw(shapes, cell, columns, folder);
  return true;
}

// The table's order fixes the indices: Find(0) is "credits". Alpha keeps its default of 1, and the
// folder is empty because no entry names an image. Ten 64-pixel cells in eight columns make a 512
// by 128 picture.
void SpriteSheet::BuildDefault(const std::string& sheetName) {
  const char* names[][3] = {{"credits", "coin", "#FFC83D"}, {"crystals", "crystal", "#4FD8FF"},
                            {"score", "star", "#FFFFFF"},   {"health", "heart", "#FF4D5E"},
                            {"energy", "bolt", "#FFE14D"},  {"ok", "check", "#5CFF7A"},
                            {"no", "cross", "#FF5050"},     {"up", "arrow", "#FFFFFF"},
                            {"ring", "ring", "#FFFFFF"},    {"dot", "circle", "#FFFFFF"}};
  std::vector<Shape> shapes;
  for (const auto& n : names) {
    Shape shape;
    shape.name = n[0];
    shape.shape = n[1];
    engine::Color color;
    engine::Color::FromHex(n[2], color);
    shape.r = color.r;
    shape.g = color.g;
    shape.b = color.b;
    shapes.push_back(shape);
  }
  name_ = sheetName;
  Draw(shapes, 64, 8, "");
}

void SpriteSheet::Draw(const std::vector<Shape>& shapes, int cell, int columns, const std::string& folder) {
  // Counting at least one cell gives an empty list a blank picture of one cell rather than one of
  // zero size.
  const int count = std::max<int>(1, static_cast<int>(shapes.size()));
  // Rounds up so that a partly filled last row gets its space: 10 sprites in 8 columns give (10 +
  // 7) / 8 = 2 rows.
  const int rows = (count + columns - 1) / columns;
  image_.width = cell * std::min(columns, count);
  image_.height = cell * rows;
  // Starts fully transparent and discards the previous pixels; cells left over in the last row
  // stay that way.
  image_.rgba.assign(static_cast<size_t>(image_.width) * static_cast<size_t>(image_.height) * 4, 0);
  entries_.clear();
  for (size_t i = 0; i < shapes.size(); ++i) {
    const int column = static_cast<int>(i) % columns;
    const int row = static_cast<int>(i) / columns;
    const int x0 = column * cell;
    const int y0 = row * cell;  // from the top of the picture
    bool drawn = false;
    if (!shapes[i].image.empty()) {
      PngImage picture;
      std::string error;
      if (PngImage::Load(folder + "/" + shapes[i].image, picture, error)) {
        for (int y = 0; y < cell; ++y)
          for (int x = 0; x < cell; ++x) {
            // Nearest-pixel scaling that stretches the picture to the square cell whatever its
            // proportions. Since x < cell, sx stays below the picture's width: 128 pixels in a 64
            // cell end at 63 * 128 / 64 = 126. The pixels are copied as they are, without the
            // sprite's colour.
            const int sx = x * picture.width / cell, sy = y * picture.height / cell;
            const uint8_t* from = &picture.rgba[(static_cast<size_t>(sy) * picture.width + sx) * 4];
            uint8_t* to = &image_.rgba[(static_cast<size_t>(y0 + y) * image_.width + (x0 + x)) * 4];
            std::copy(from, from + 4, to);
          }
        drawn = true;
      } else {
        // A picture that fails to load costs only a warning. The cell is then drawn from the
        // sprite's shape, so the entry keeps its index.
        engine::Log::Warning("sprite sheet " + name_ + ": " + error);
      }
    }
    if (!drawn) DrawShape(shapes[i], x0, y0, cell);
    const float w = static_cast<float>(image_.width), h = static_cast<float>(image_.height);
    // Cells are placed from the top but uv is measured from the bottom, hence the subtraction. In
    // a 128-pixel-high sheet of 64-pixel cells, the first row starts at v = 0.5 and the second at
    // v = 0.
    entries_.push_back({shapes[i].name, {static_cast<float>(x0) / w, 1.0f - static_cast<float>(y0 + cell) / h,
                                         static_cast<float>(cell) / w, static_cast<float>(cell) / h}});
  }
}

// Fills one cell of image_, which Draw must already have sized to contain it.
void SpriteSheet::DrawShape(const Shape& shape, int x0, int y0, int cell) {
  // The size of a pixel in shape units, where a cell spans -1 to 1: 0.03125 for 64 pixels.
  const float pixel = 2.0f / static_cast<float>(cell);
  static const float offsets[4][2] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
  for (int y = 0; y < cell; ++y)
    for (int x = 0; x < cell; ++x) {
      float cover = 0.0f, innerCover = 0.0f;
      for (const auto& o : offsets) {
        // y is negated because picture rows run down while shape space has y up.
        Vec p((static_cast<float>(x) + o[0]) * pixel - 1.0f, 1.0f - (static_cast<float>(y) + o[1]) * pixel);
        float inner = 1.0f;
        float d = ShapeDistance(shape.shape, p, inner);
        cover += Coverage(d, pixel) * 0.25f;
        innerCover += Coverage(inner, pixel) * 0.25f;
      }
      // The inner layer (a coin's rim, a crystal's facet) is a darker shade of the shape's colour.
      const float shade = 1.0f - 0.45f * innerCover;
      uint8_t* to = &image_.rgba[(static_cast<size_t>(y0 + y) * image_.width + (x0 + x)) * 4];
      // Colour is not multiplied by coverage; only alpha carries the edge. Full inner coverage
      // leaves a shade of 0.55, which turns a channel of 255 into 140.
      to[0] = Byte(shape.r * shade);
      to[1] = Byte(shape.g * shade);
      to[2] = Byte(shape.b * shade);
      to[3] = Byte(cover * shape.a);
    }
}

// The pointer leads into entries_, which the next Draw clears, so it must not be kept across a
// rebuild.
const SpriteSheet::Entry* SpriteSheet::Find(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return nullptr;
  return &entries_[static_cast<size_t>(index)];
}

void SpriteSheet::RegisterSprites() const {
  // The cell size is not stored, so it is recovered from the first entry: 0.125 of a 512-pixel
  // width is 64. All cells are equal, so one entry serves for the whole sheet.
  const float cellW = image_.width > 0 && !entries_.empty() ? entries_[0].uv.width * static_cast<float>(image_.width) : 0.0f;
  const float cellH = image_.height > 0 && !entries_.empty() ? entries_[0].uv.height * static_cast<float>(image_.height) : 0.0f;
  for (const Entry& entry : entries_) {
    engine::SpriteInfo info;
    info.texture = name_;
    info.uv = entry.uv;
    info.size = {cellW, cellH};
    engine::Sprites::Register(name_ + "/" + entry.name, info);
  }
}

}  // namespace backend
