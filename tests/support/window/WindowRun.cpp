/*
 * Runs a program with a script in an emptied folder and turns its printed lines and the pictures
 * it leaves into a WindowRun that tests can measure. RectOf fetches a printed rectangle, and
 * MeanLuminance and Share then walk such a rectangle over a picture, reading each point through
 * Pixel. Rectangles count y from the bottom, while image rows are stored from the top, and Pixel
 * is where the two meet.
 */
#include "WindowRun.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace windowcheck {

namespace {

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

double Rgb::lowest() const { return std::min({r, g, b}); }

std::ostream& operator<<(std::ostream& out, const Rgb& c) { return out << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

WindowRun RunInWindow(const std::string& executable, const std::filesystem::path& folder, const std::string& script,
                      const std::vector<std::string>& pictures, int scene) {
  WindowRun run;
  // Whatever the folder held is deleted, so no picture from an earlier run can pass for one of
  // this run.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string sceneArgument = scene >= 0 ? " --scene " + std::to_string(scene) : "";
  const std::string command = "cd " + Quoted(folder.string()) + " && LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy " +
                              Quoted(executable) + sceneArgument + " --script " + Quoted(script) + " --data-dir " +
                              Quoted((folder / "data").string()) + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream lines(run.output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string kind, path;
    ScreenRect r;
    // Other output is skipped because it fails to parse or has another first word. "rect menu/play
    // 10 20 100 40" is stored under "rect menu/play", and a later line with the same key replaces
    // it.
    if ((words >> kind >> path >> r.x >> r.y >> r.w >> r.h) && (kind == "rect" || kind == "bounds"))
      run.rects[kind + " " + path] = r;
  }
  for (const std::string& picture : pictures) {
    std::string error;
    // Indexing creates the entry before the load, so a picture that fails to load is still present
    // under its name.
    backend::PngImage::Load((folder / picture).string(), run.pictures[picture], error);
  }
  return run;
}

ScreenRect RectOf(const WindowRun& run, const std::string& key) {
  auto found = run.rects.find(key);
  // A missing key fails the test but does not stop it, and the caller goes on with a default
  // rectangle.
  EXPECT_NE(found, run.rects.end()) << key << " was not printed\n" << run.output;
  return found == run.rects.end() ? ScreenRect{} : found->second;
}

Rgb Pixel(const backend::PngImage& image, int x, int yFromBottom) {
  // In a picture 600 rows high, yFromBottom 0 is row 599 and 599 is row 0. Points outside the
  // picture give a default Rgb.
  const int row = image.height - 1 - yFromBottom;
  if (x < 0 || x >= image.width || row < 0 || row >= image.height) return {};
  const uint8_t* p = &image.rgba[(static_cast<size_t>(row) * image.width + x) * 4];
  return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
}

double MeanLuminance(const backend::PngImage& image, const ScreenRect& r) {
  double sum = 0;
  int count = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      sum += Pixel(image, x, y).luminance();
      ++count;
    }
  // An empty rectangle gives 0 instead of a division by zero.
  return count ? sum / count : 0.0;
}

double Share(const backend::PngImage& image, const ScreenRect& r, const std::function<bool(const Rgb&)>& test) {
  int passed = 0, count = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      passed += test(Pixel(image, x, y)) ? 1 : 0;
      ++count;
    }
  // The cast keeps the fraction: 25 of 100 pixels give 0.25, where integer division would give 0.
  return count ? static_cast<double>(passed) / count : 0.0;
}

}  // namespace windowcheck
