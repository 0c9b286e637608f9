// shot_check: looks at window screenshots for the menu's window test.
//
//   shot_check text   SHOT X Y W H          pass when the box holds light text on a darker face
//   shot_check differ SHOT_A SHOT_B X Y W H pass when the box looks different in the two shots
//   shot_check crop   SHOT X Y W H OUT      writes the box, dark text on white, for OCR
//   shot_check object SHOT X Y W H          pass when at least 12 pixels of the box stand out
//                                           from the box's edge (something drawn on the sky)
//
// Boxes are in pixels from the top-left corner. Prints what it measured; exit status 0 = pass.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "backend/gl/PngImage.h"

namespace {

struct Image {
  backend::PngImage png;
  int width = 0, height = 0;
  const unsigned char* At(int x, int y) const { return &png.rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

bool Read(const char* path, Image& image) {
  std::string error;
  if (!backend::PngImage::Load(path, image.png, error)) return false;
  image.width = image.png.width;
  image.height = image.png.height;
  return true;
}

struct Box {
  int x, y, w, h;
  bool Inside(const Image& image) const { return x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= image.width && y + h <= image.height; }
};

int Luma(const unsigned char* p) { return (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000; }

int Fail(const std::string& why) {
  std::fprintf(stderr, "shot_check: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Fail("usage: text|differ|crop|object ...");
  const std::string mode = argv[1];
  const int shots = mode == "differ" ? 2 : 1;
  if (argc < 2 + shots + 4) return Fail("too few arguments");
  Image a, b;
  if (!Read(argv[2], a)) return Fail(std::string("cannot read ") + argv[2]);
  if (shots == 2 && !Read(argv[3], b)) return Fail(std::string("cannot read ") + argv[3]);
  const int first = 2 + shots;
  Box box{std::atoi(argv[first]), std::atoi(argv[first + 1]), std::atoi(argv[first + 2]), std::atoi(argv[first + 3])};
  if (!box.Inside(a) || (shots == 2 && !box.Inside(b))) return Fail("the box is outside the picture");

  if (mode == "text") {
    // Glyph pixels are far lighter than the face they are drawn on.
    int light = 0, total = box.w * box.h;
    for (int y = box.y; y < box.y + box.h; ++y)
      for (int x = box.x; x < box.x + box.w; ++x) light += Luma(a.At(x, y)) > 190;
    std::printf("text: %d of %d pixels light\n", light, total);
    return light >= 40 && light < total / 2 ? 0 : 1;
  }
  if (mode == "differ") {
    int changed = 0;
    for (int y = box.y; y < box.y + box.h; ++y)
      for (int x = box.x; x < box.x + box.w; ++x) {
        const unsigned char *p = a.At(x, y), *q = b.At(x, y);
        changed += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60;
      }
    std::printf("differ: %d pixels changed\n", changed);
    return changed >= 40 ? 0 : 1;
  }
  if (mode == "object") {
    // The background is the mean colour of the box's edge; an object is what differs from it.
    long sum[3] = {0, 0, 0};
    int edge = 0;
    for (int y = box.y; y < box.y + box.h; ++y)
      for (int x = box.x; x < box.x + box.w; ++x) {
        if (y != box.y && y != box.y + box.h - 1 && x != box.x && x != box.x + box.w - 1) continue;
        const unsigned char* p = a.At(x, y);
        for (int c = 0; c < 3; ++c) sum[c] += p[c];
        ++edge;
      }
    int standOut = 0;
    for (int y = box.y + 1; y < box.y + box.h - 1; ++y)
      for (int x = box.x + 1; x < box.x + box.w - 1; ++x) {
        const unsigned char* p = a.At(x, y);
        int d = 0;
        for (int c = 0; c < 3; ++c) d += std::abs(p[c] - static_cast<int>(sum[c] / edge));
        standOut += d > 90;
      }
    std::printf("object: %d pixels stand out\n", standOut);
    return standOut >= 12 ? 0 : 1;
  }
  if (mode == "crop") {
    if (argc < first + 5) return Fail("crop needs an output file");
    png_image out{};
    out.version = PNG_IMAGE_VERSION;
    out.width = static_cast<png_uint_32>(box.w);
    out.height = static_cast<png_uint_32>(box.h);
    out.format = PNG_FORMAT_GRAY;
    std::vector<unsigned char> grey(static_cast<size_t>(box.w) * box.h);
    // Light text on a dark face becomes black on white, which OCR reads best.
    for (int y = 0; y < box.h; ++y)
      for (int x = 0; x < box.w; ++x) grey[static_cast<size_t>(y) * box.w + x] = Luma(a.At(box.x + x, box.y + y)) > 128 ? 0 : 255;
    if (!png_image_write_to_file(&out, argv[first + 4], 0, grey.data(), 0, nullptr)) return Fail("cannot write the crop");
    return 0;
  }
  return Fail("unknown mode " + mode);
}
