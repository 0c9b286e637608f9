// UiBatcher: quads, nine-slices, radial fills and glyph runs.
#include "backend/gl/UiBatcher.h"

#include <algorithm>
#include <cmath>

#include "backend/gl/FontLibrary.h"
#include "backend/gl/SpriteSheet.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Utf8.h"

namespace backend {

namespace {

using engine::Vector2;

constexpr float kPi = 3.14159265f;
// Inline sprites stand on the baseline less this share of their size, like a glyph's descent.
constexpr float kSpriteDescent = 0.2f;
// Sideways shift per unit of height above the baseline: a point 10 pixels up moves 2 pixels along
// the text.
constexpr float kItalicSlant = 0.2f;

// The point at (s, t) of a quad given by its corners, s along the bottom edge, t up the left.
Vector2 Along(const Vector2 c[4], float s, float t) { return c[0] + (c[3] - c[0]) * s + (c[1] - c[0]) * t; }

// Takes the same (s, t) as Along, so a vertex's position and its texture coordinate stay in step
// when a quad is cut up.
Vector2 UvAt(const engine::Rect& uv, float s, float t) { return {uv.x + uv.width * s, uv.y + uv.height * t}; }

// Where a ray from `centre` (inside the unit square) in `angle` leaves the square.
Vector2 SquareExit(Vector2 centre, float angle) {
  const Vector2 d(std::cos(angle), std::sin(angle));
  // Larger than any distance inside the unit square. A unit direction has a component well above
  // 1e-6, so at least one test below replaces it; sides nearly parallel to the ray are skipped to
  // avoid dividing by almost zero.
  float t = 1e9f;
  if (d.x > 1e-6f) t = std::min(t, (1.0f - centre.x) / d.x);
  if (d.x < -1e-6f) t = std::min(t, -centre.x / d.x);
  if (d.y > 1e-6f) t = std::min(t, (1.0f - centre.y) / d.y);
  if (d.y < -1e-6f) t = std::min(t, -centre.y / d.y);
  Vector2 p = centre + d * t;
  // Clamping removes rounding error, so the point and its uv cannot stray outside the image. From
  // (0.5, 0.5) at 45 degrees, t is about 0.707 and the result is (1, 1).
  return {std::clamp(p.x, 0.0f, 1.0f), std::clamp(p.y, 0.0f, 1.0f)};
}

float Radians(float degrees) { return degrees * kPi / 180.0f; }

// The fan's centre, first angle and signed sweep (degrees) of a radial fill.
void RadialFrame(const engine::UIQuad& q, Vector2& centre, float& start, float& sweep) {
  // The origin indexes the four-entry tables below, so an out-of-range value is pulled to the
  // nearest valid one.
  const int origin = std::clamp(q.fillOrigin, 0, 3);
  const float amount = std::clamp(q.fillAmount, 0.0f, 1.0f);
  // Angles grow counterclockwise, so a clockwise fill has a negative sweep.
  const float direction = q.fillClockwise ? -1.0f : 1.0f;
  switch (q.fillMethod) {
    case engine::EFillMethod::Radial90: {
      static const Vector2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
      static const float low[4] = {0.0f, -90.0f, 180.0f, 90.0f};  // the quadrant each corner opens into
      centre = corners[origin];
      // A clockwise fill starts at the upper end of the quadrant and runs back. Origin 0,
      // clockwise, at half fill starts at 90 degrees and sweeps -45.
      start = q.fillClockwise ? low[origin] + 90.0f : low[origin];
      sweep = direction * 90.0f * amount;
      return;
    }
    case engine::EFillMethod::Radial180: {
      static const Vector2 sides[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
      static const float inward[4] = {90.0f, 0.0f, -90.0f, 180.0f};
      centre = sides[origin];
      // Starts a quarter turn before the inward direction, so that a full sweep covers the half
      // plane facing into the image. Origin 0 clockwise starts at 180 degrees and passes through
      // 90 towards 0.
      start = inward[origin] - direction * 90.0f;
      sweep = direction * 180.0f * amount;
      return;
    }
    // Every method other than the two above is treated as a full turn about the middle, starting
    // towards the origin's side.
    default: {
      static const float outward[4] = {-90.0f, 180.0f, 90.0f, 0.0f};
      centre = {0.5f, 0.5f};
      start = outward[origin];
      sweep = direction * 360.0f * amount;
      return;
    }
  }
}

}  // namespace

// Rebuilds all three output arrays from the list in item order; each Add method opens a batch
// through Begin and then appends geometry.
void UiBatcher::Build(const engine::UIDrawList& list) {
  vertices.clear();
  indices.clear();
  batches.clear();
  for (const engine::UIDrawItem& item : list.items) {
    if (item.kind == engine::EDrawItemKind::Text) {
      AddText(item);
      continue;
    }
    const engine::UIQuad& q = item.quad;
    // Only a partial fill not yet applied to the quad needs a fan. Other filled images, and sliced
    // ones without borders, fall through to a plain quad.
    if (q.type == engine::EImageType::Filled && !q.fillApplied && q.fillAmount < 1.0f) {
      AddRadial(item);
    } else if (q.type == engine::EImageType::Sliced && (q.border.x + q.border.y + q.border.z + q.border.w) > 0.0f) {
      AddSliced(item);
    } else {
      AddQuad(item);
    }
  }
}

// Makes the last batch one that matches the item's texture and clip. It must run before geometry
// is added, because PushQuad and AddRadial add to batches.back().count.
void UiBatcher::Begin(const engine::UIDrawItem& item, const std::string& texture) {
  if (!batches.empty()) {
    const UiBatch& last = batches.back();
    // Only the last batch is considered: joining an earlier one would change the drawing order.
    // Clip rectangles are compared only when clipping is on.
    if (last.texture == texture && last.clipped == item.clipped && (!item.clipped || last.clipRect == item.clipRect)) return;
  }
  UiBatch batch;
  batch.texture = texture;
  batch.clipped = item.clipped;
  batch.clipRect = item.clipRect;
  // The batch begins at the current end of the shared index array, so batches cover consecutive
  // ranges.
  batch.first = static_cast<uint32_t>(indices.size());
  batches.push_back(batch);
}

void UiBatcher::PushQuad(const Vector2 corners[4], const engine::Rect& uv, const engine::Color& color) {
  // Indices are absolute positions in the shared vertex array, not relative to the batch.
  const uint32_t base = static_cast<uint32_t>(vertices.size());
  vertices.push_back({corners[0], {uv.x, uv.y}, color});
  vertices.push_back({corners[1], {uv.x, uv.y + uv.height}, color});
  vertices.push_back({corners[2], {uv.x + uv.width, uv.y + uv.height}, color});
  vertices.push_back({corners[3], {uv.x + uv.width, uv.y}, color});
  // Two triangles sharing the diagonal from bottom-left to top-right.
  indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  batches.back().count += 6;
}

void UiBatcher::AddQuad(const engine::UIDrawItem& item) {
  Begin(item, item.quad.texture);
  PushQuad(item.quad.corners, item.quad.uv, item.quad.color);
}

void UiBatcher::AddSliced(const engine::UIDrawItem& item) {
  const engine::UIQuad& q = item.quad;
  // Sizes come from the edge lengths rather than coordinates, so rotated elements work too.
  const float width = glm::length(q.corners[3] - q.corners[0]);
  const float height = glm::length(q.corners[1] - q.corners[0]);
  // An element with no area emits nothing, and the divisions by width and height below stay valid.
  if (width <= 0.0f || height <= 0.0f) return;
  // Borders wider than the element shrink together so the corners still meet.
  const float shrinkX = std::min(1.0f, width / std::max(q.border.x + q.border.z, 1e-4f));
  const float shrinkY = std::min(1.0f, height / std::max(q.border.y + q.border.w, 1e-4f));
  // Cut positions as fractions of the width. Borders of 20 and 20 on a width of 30 shrink by 0.75
  // to 15 each, so both inner cuts fall at 0.5 and the middle column has no width.
  const float xs[4] = {0.0f, q.border.x * shrinkX / width, 1.0f - q.border.z * shrinkX / width, 1.0f};
  const float ys[4] = {0.0f, q.border.y * shrinkY / height, 1.0f - q.border.w * shrinkY / height, 1.0f};
  // The texture borders are not shrunk with the screen borders, so a cramped corner shows its
  // whole picture squeezed rather than cropped.
  const float us[4] = {q.uv.x, q.uv.x + q.uvBorder.x, q.uv.x + q.uv.width - q.uvBorder.z, q.uv.x + q.uv.width};
  const float vs[4] = {q.uv.y, q.uv.y + q.uvBorder.y, q.uv.y + q.uv.height - q.uvBorder.w, q.uv.y + q.uv.height};
  Begin(item, q.texture);
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) {
      // Without a filled centre only the eight border pieces are drawn.
      if (row == 1 && column == 1 && !q.fillCenter) continue;
      const Vector2 corners[4] = {Along(q.corners, xs[column], ys[row]), Along(q.corners, xs[column], ys[row + 1]),
                                  Along(q.corners, xs[column + 1], ys[row + 1]), Along(q.corners, xs[column + 1], ys[row])};
      const engine::Rect uv{us[column], vs[row], us[column + 1] - us[column], vs[row + 1] - vs[row]};
      PushQuad(corners, uv, q.color);
    }
}

// Builds a triangle fan from the fill's centre to points on the image's outline, worked out in the
// unit square and mapped to the screen with Along.
void UiBatcher::AddRadial(const engine::UIDrawItem& item) {
  const engine::UIQuad& q = item.quad;
  if (q.fillAmount <= 0.0f) return;
  Vector2 centre;
  float start = 0.0f, sweep = 0.0f;
  RadialFrame(q, centre, start, sweep);
  // The fan's edge follows the square, so every corner passed on the way is a vertex of it.
  std::vector<float> angles{start};
  const Vector2 squareCorners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (const Vector2& corner : squareCorners) {
    const Vector2 d = corner - centre;
    // A quarter fill is centred on a corner, and that corner has no direction from itself.
    if (glm::length(d) < 1e-5f) continue;
    float a = std::atan2(d.y, d.x) * 180.0f / kPi;
    // Bring the corner's angle into the sweep's direction from the start.
    float offset = sweep >= 0.0f ? std::fmod(a - start + 720.0f, 360.0f) : std::fmod(start - a + 720.0f, 360.0f);
    // Corners on the first or last ray are left out, as those rays add their own vertices. A
    // clockwise full-turn fill from the bottom at 0.5 has start -90 and sweep -180; the left
    // corners lie at offsets 45 and 135 and are kept, the right ones at 225 and 315 are not.
    if (offset > 1e-3f && offset < std::abs(sweep)) angles.push_back(start + (sweep >= 0.0f ? offset : -offset));
  }
  angles.push_back(start + sweep);
  // Corners were gathered in table order and must follow the sweep, or the triangles would
  // overlap. The start and end angles stay in place.
  std::sort(angles.begin() + 1, angles.end() - 1, [sweep](float a, float b) { return sweep >= 0.0f ? a < b : a > b; });
  Begin(item, q.texture);
  const uint32_t base = static_cast<uint32_t>(vertices.size());
  vertices.push_back({Along(q.corners, centre.x, centre.y), UvAt(q.uv, centre.x, centre.y), q.color});
  for (float angle : angles) {
    const Vector2 p = SquareExit(centre, Radians(angle));
    vertices.push_back({Along(q.corners, p.x, p.y), UvAt(q.uv, p.x, p.y), q.color});
  }
  // The rim has angles.size() vertices after the centre at base, giving one triangle fewer than
  // that. Four angles make three triangles.
  for (uint32_t i = 1; i < static_cast<uint32_t>(angles.size()); ++i) {
    indices.insert(indices.end(), {base, base + i, base + i + 1});
    batches.back().count += 3;
  }
}

// Handles each line in two passes: the first adds up the natural advances, the second places
// glyphs and sprites along `right` from the baseline. Both passes must use the same advances, or
// the stretch would not match the line's width.
void UiBatcher::AddText(const engine::UIDrawItem& item) {
  const engine::UIText& text = item.text;
  const Vector2 right = text.right;
  const Vector2 up = text.up;
  // Upright, unrotated text snaps to whole pixels so glyphs stay sharp.
  const bool upright = std::abs(right.x - 1.0f) < 1e-4f && std::abs(up.y - 1.0f) < 1e-4f;
  for (const engine::UITextLine& line : text.lines) {
    // The layout measured in canvas units; when the canvas scales x and y differently the
    // advances are stretched to the line's laid-out width.
    float natural = 0.0f;
    for (const engine::TextRun& run : line.runs) {
      if (run.sprite >= 0) {
        natural += run.size * engine::TextLayout::kSpriteAdvance;
        continue;
      }
      size_t offset = 0;
      // Next moves offset past the character it decodes, which is what ends the loop.
      while (offset < run.text.size())
        natural += fonts_.Advance(text.font, run.size, engine::Utf8::Next(run.text, offset), run.bold);
    }
    // A natural width of 80 laid out in 100 gives 1.25. It widens the advances and inline sprites,
    // not the glyphs themselves; lines with no measured width keep 1.
    const float stretch = natural > 0.0f && line.width > 0.0f ? line.width / natural : 1.0f;
    float pen = 0.0f;
    Vector2 baseline = line.origin;
    if (upright) baseline = {std::round(baseline.x), std::round(baseline.y)};
    for (const engine::TextRun& run : line.runs) {
      if (run.sprite >= 0) {
        // An unset lookup counts as having no sheet. A missing sheet or sprite draws nothing, but
        // the pen still advances, so the text after it keeps its place.
        const SpriteSheet* sheet = sheets_ ? sheets_(text.spriteAsset) : nullptr;
        const float advance = run.size * engine::TextLayout::kSpriteAdvance * stretch;
        if (const SpriteSheet::Entry* entry = sheet ? sheet->Find(run.sprite) : nullptr) {
          const Vector2 foot = baseline + right * pen - up * (run.size * kSpriteDescent);
          const Vector2 corners[4] = {foot, foot + up * run.size, foot + up * run.size + right * advance, foot + right * advance};
          Begin(item, sheet->name());
          // White keeps the sheet's own colours; only the run's alpha applies, so sprites fade
          // with their text.
          PushQuad(corners, entry->uv, engine::Color(1.0f, 1.0f, 1.0f, run.color.a));
        }
        pen += advance;
        continue;
      }
      // Glyphs are requested at whole pixel sizes of at least 1, and scale makes up the
      // difference: a size of 15.4 uses 15-pixel glyphs enlarged by about 1.027.
      const int pixels = std::max(1, static_cast<int>(std::lround(run.size)));
      const float scale = run.size / static_cast<float>(pixels);
      size_t offset = 0;
      while (offset < run.text.size()) {
        const char32_t codepoint = engine::Utf8::Next(run.text, offset);
        const float advance = fonts_.Advance(text.font, run.size, codepoint, run.bold) * stretch;
        const GlyphInfo& glyph = fonts_.Glyph(text.font, pixels, codepoint, run.bold);
        // A glyph that is not valid gets no quad but still advances the pen.
        if (glyph.valid) {
          float x = pen + static_cast<float>(glyph.left) * scale;
          // Rounds the position on screen, then takes the baseline off again because the corners
          // below add it back.
          if (upright) x = std::round(baseline.x + x) - baseline.x;
          const float top = static_cast<float>(glyph.top) * scale;
          const float w = static_cast<float>(glyph.width) * scale;
          const float h = static_cast<float>(glyph.height) * scale;
          const float slant = run.italic ? kItalicSlant : 0.0f;
          // The slant is measured from the baseline, so parts below it lean the other way. With
          // top 10 and height 12, the italic top edge moves 2 to the right and the bottom edge 0.4
          // to the left.
          const Vector2 bottomLeft = baseline + right * (x + (top - h) * slant) + up * (top - h);
          const Vector2 topLeft = baseline + right * (x + top * slant) + up * top;
          const Vector2 corners[4] = {bottomLeft, topLeft, topLeft + right * w, bottomLeft + right * w};
          const float atlas = static_cast<float>(FontLibrary::kAtlasSize);
          // Atlas rows run from the top; uv.y = 0 is the atlas's first row, uploaded as is.
          const engine::Rect uv{static_cast<float>(glyph.atlasX) / atlas, static_cast<float>(glyph.atlasY + glyph.height) / atlas,
                                static_cast<float>(glyph.width) / atlas, -static_cast<float>(glyph.height) / atlas};
          // Called per glyph because a sprite earlier in the line may have switched the texture;
          // neighbouring glyphs still share one batch.
          Begin(item, kGlyphTexture);
          PushQuad(corners, uv, run.color);
        }
        pen += advance;
      }
    }
  }
}

}  // namespace backend
