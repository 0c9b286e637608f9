// GlTextureLibrary: textures by resource name, as materials and interface images name them.
//
// A name is looked up among the pictures registered by code (sprite sheets), then as a PNG in
// the assets folder: <assets>/<name>.png, <assets>/textures/<name>.png, <assets>/ui/<name>.png.
// A name that finds nothing is logged once and draws as white.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "backend/gl/GlHeaders.h"
#include "backend/gl/PngImage.h"
#include "backend/gl/SpriteSheet.h"

namespace backend {

class GlTextureLibrary {
 public:
  /// The sheet <sprite=N> uses when a text names none.
  static constexpr const char* kDefaultSheet = "InlineSprites";

  GlTextureLibrary() = default;
  GlTextureLibrary(const GlTextureLibrary&) = delete;
  GlTextureLibrary& operator=(const GlTextureLibrary&) = delete;
  ~GlTextureLibrary();

  /// The texture, loaded on first use; 0 when there is none.
  GLuint Find(const std::string& name);
  /// A 1 x 1 white texture for surfaces without one.
  GLuint White();
  /// Adds or replaces a texture made by code.
  void Register(const std::string& name, const PngImage& image);
  /// A sprite sheet by name (empty: the default sheet), read from assets/ui/<name>.json on first
  /// use; the default sheet falls back to the built-in icons. Null when there is no such sheet.
  const SpriteSheet* Sheet(const std::string& name);
  /// Reads every sheet in assets/ui (and the default one), so images can name their sprites
  /// ("<Sheet>/<sprite>") from the first frame.
  void LoadSheets();

 private:
  GLuint Upload(const PngImage& image);

  std::map<std::string, GLuint> textures_;  // 0 remembers a name that found nothing
  std::map<std::string, std::unique_ptr<SpriteSheet>> sheets_;
  GLuint white_ = 0;
};

}  // namespace backend
