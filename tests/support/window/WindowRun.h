// What the window check programs share: running spacetd with a script in a real window (under
// Xvfb, with the software renderer and no sound card) in a fresh folder, the rectangles it
// printed, the screenshots it saved, and reading colours off those screenshots.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "backend/gl/PngImage.h"

namespace windowcheck {

struct ScreenRect {
  int x = 0, y = 0, w = 0, h = 0;  // pixels from the bottom-left, as the game prints them
};

struct Rgb {
  double r = 0, g = 0, b = 0;
  double luminance() const { return 0.299 * r + 0.587 * g + 0.114 * b; }
  double lowest() const;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c);

struct WindowRun {
  int exitCode = -1;
  std::string output;                                // everything spacetd printed, stderr included
  std::map<std::string, ScreenRect> rects;           // "rect Canvas/Panel/Fire", "bounds Cube"
  std::map<std::string, backend::PngImage> pictures;  // by file name; empty when it was not saved
};

/// Runs `executable` with `script` (on `scene`, unless it is negative) in `folder`, emptied first,
/// with its data folder inside it, and loads the screenshots named in `pictures` from there.
WindowRun RunInWindow(const std::string& executable, const std::filesystem::path& folder, const std::string& script,
                      const std::vector<std::string>& pictures, int scene = -1);

/// The rectangle printed under `key` ("rect <path>" or "bounds <name>"); a failed expectation
/// and an empty rectangle when it was not printed.
ScreenRect RectOf(const WindowRun& run, const std::string& key);

/// The pixel `yFromBottom` rows up; black outside the picture.
Rgb Pixel(const backend::PngImage& image, int x, int yFromBottom);

/// The mean luminance of the rectangle, pixels outside the picture counted as black.
double MeanLuminance(const backend::PngImage& image, const ScreenRect& r);

/// The share of the rectangle's pixels that pass the test.
double Share(const backend::PngImage& image, const ScreenRect& r, const std::function<bool(const Rgb&)>& test);

}  // namespace windowcheck
