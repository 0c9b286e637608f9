// PngImage: libpng's simplified interface, with writes that never leave half a file.
#include "backend/gl/PngImage.h"

#include <png.h>

#include <cstring>
#include <filesystem>

#include "platform/storage/AtomicFile.h"

namespace backend {

bool PngImage::Save(const std::string& path, std::string& error) const {
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    error = "no picture to save";
    return false;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) {
    error = image.message;
    return false;
  }
  std::string bytes(size, '\0');
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr)) {
    error = image.message;
    return false;
  }
  bytes.resize(size);
  std::error_code ignored;
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
  return engine::AtomicFile::Write(path, bytes, &error);
}

bool PngImage::Load(const std::string& path, PngImage& out, std::string& error) {
  // Read through the storage layer: a regular file within a size bound, never a pipe or device.
  std::string why;
  const std::optional<std::string> bytes = engine::AtomicFile::Read(path, &why, kMaxFileBytes);
  if (!bytes) {
    error = path + ": " + why;
    return false;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes->data(), bytes->size())) {
    error = path + ": " + image.message;
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  // A picture this large is not one of ours; refuse it before sizing the buffer.
  if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
    png_image_free(&image);
    error = path + ": unreasonable picture size";
    return false;
  }
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    error = path + ": " + image.message;
    return false;
  }
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba = std::move(pixels);
  return true;
}

}  // namespace backend
