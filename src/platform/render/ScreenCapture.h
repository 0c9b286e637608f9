// ScreenCapture: saving what is on screen as a PNG file.
#pragma once
#include <string>

namespace engine {

class ScreenCapture {
 public:
  /// Writes the last finished frame to `path` (PNG) through the render backend. False, with a
  /// log line saying why, when it could not: the null backend has no picture and writes nothing.
  static bool CaptureScreenshot(const std::string& path);
};

}  // namespace engine
