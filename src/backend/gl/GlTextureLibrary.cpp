// GlTextureLibrary: PNG files and pictures made by code, uploaded with mipmaps.
#include "backend/gl/GlTextureLibrary.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/storage/AssetJson.h"
#include "platform/storage/Resources.h"

namespace backend {

// Needs the GL context still current. Sheet pictures are freed here too, since Sheet puts them
// into textures_; the white texture is not in the map and goes separately.
GlTextureLibrary::~GlTextureLibrary() {
  for (auto& [name, texture] : textures_)
    if (texture) glDeleteTextures(1, &texture);
  if (white_) glDeleteTextures(1, &white_);
}

// Expects four bytes per pixel, width * height * 4 in all. The new texture stays bound to the
// active unit, so a caller must bind its own afterwards.
GLuint GlTextureLibrary::Upload(const PngImage& image) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Pictures are stored top row first; textures have v = 0 at the bottom.
  const size_t row = static_cast<size_t>(image.width) * 4;
  std::vector<uint8_t> flipped(image.rgba.size());
  // Row 0 of the copy is the last row of the picture: at height 4, y = 0 reads row 3.
  for (int y = 0; y < image.height; ++y)
    std::copy_n(&image.rgba[static_cast<size_t>(image.height - 1 - y) * row], row, &flipped[static_cast<size_t>(y) * row]);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return texture;
}

GLuint GlTextureLibrary::White() {
  if (!white_) {
    PngImage pixel;
    pixel.width = pixel.height = 1;
    pixel.rgba = {255, 255, 255, 255};
    white_ = Upload(pixel);
  }
  return white_;
}

// Find looks in the map first, so a picture registered here wins over a PNG of the same name. The
// old id dies on replacement, so look textures up by name instead of keeping ids.
void GlTextureLibrary::Register(const std::string& name, const PngImage& image) {
  auto found = textures_.find(name);
  if (found != textures_.end() && found->second) glDeleteTextures(1, &found->second);
  textures_[name] = Upload(image);
}

GLuint GlTextureLibrary::Find(const std::string& name) {
  if (name.empty()) return 0;
  auto found = textures_.find(name);
  if (found != textures_.end()) return found->second;
  const std::string root = engine::Resources::Root();
  for (const char* folder : {"", "textures/", "ui/"}) {
    const std::string path = root + "/" + folder + name + ".png";
    if (!std::filesystem::exists(path)) continue;
    PngImage image;
    std::string error;
    // A file that exists but fails to load ends the search; later folders are not tried.
    if (PngImage::Load(path, image, error)) {
      GLuint texture = Upload(image);
      textures_[name] = texture;
      return texture;
    }
    engine::Log::Warning("texture " + name + ": " + error);
    break;
  }
  engine::Log::Warning("texture " + name + " not found; drawn white");
  // Remembering the 0 spares further disk checks and log lines for this name; a later Register can
  // still fill it.
  textures_[name] = 0;
  return 0;
}

void GlTextureLibrary::LoadSheets() {
  Sheet(kDefaultSheet);
  // With an error code the folder check reports a missing folder as false instead of throwing.
  std::error_code error;
  const std::filesystem::path folder = engine::Resources::Root() + "/ui";
  if (!std::filesystem::is_directory(folder, error)) return;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
  // Directory order is unspecified; sorting makes the sheets register in the same order on each
  // machine.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) Sheet(name);
}

// The returned pointer stays good while the library lives, because sheets_ owns the sheet and its
// entries are not replaced.
const SpriteSheet* GlTextureLibrary::Sheet(const std::string& requested) {
  const std::string name = requested.empty() ? kDefaultSheet : requested;
  auto found = sheets_.find(name);
  if (found != sheets_.end()) return found->second.get();
  auto sheet = std::make_unique<SpriteSheet>();
  const std::string folder = engine::Resources::Root() + "/ui";
  const std::string path = folder + "/" + name + ".json";
  bool built = false;
  std::string why;
  try {
    if (std::optional<nlohmann::json> description = engine::AssetJson::ReadFile(path, why)) {
      std::string error;
      built = sheet->Build(name, *description, folder, error);
      if (!built) engine::Log::Warning("sprite sheet " + path + ": " + error);
    }
  } catch (const std::exception& error) {
    engine::Log::Warning(std::string("sprite sheet refused: ") + engine::AssetJson::Explain(error, path).what());
  }
  // The fallback covers a default sheet whose file is missing, refused or throws while being read.
  if (!built && name == kDefaultSheet) {
    sheet->BuildDefault(name);
    built = true;
  }
  if (!built) {
    // The stored null keeps a bad sheet from being read and logged again at each request.
    sheets_[name] = nullptr;
    return nullptr;
  }
  // Uploading under the sheet's name lets Find return its picture for that name.
  Register(name, sheet->image());
  sheet->RegisterSprites();
  return (sheets_[name] = std::move(sheet)).get();
}

}  // namespace backend
