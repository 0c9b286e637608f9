// GlPassClock: optional per-pass timing of the renderer on the driver's side.
#pragma once
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "backend/gl/GlHeaders.h"

namespace backend {

// With SPACETD_PASS_TIMES set, each pass waits for the driver to finish and its time is logged,
// averaged over 60 frames. Off, Mark costs a test of one flag.
class PassClock {
 public:
  static PassClock& Get() {
    static PassClock clock;
    return clock;
  }
  bool on() const { return on_; }
  // The time since the last mark (the driver done) goes to `pass`.
  void Mark(const char* pass) {
    if (!on_) return;
    glFinish();
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - last_).count();
    const double cpu = ProcessorMs();
    const double cpuMs = cpu - lastCpu_;
    last_ = now;
    lastCpu_ = cpu;
    for (Entry& e : entries_)
      if (std::strcmp(e.pass, pass) == 0) {
        e.ms += ms;
        e.cpuMs += cpuMs;
        return;
      }
    entries_.push_back({pass, ms, cpuMs});
  }
  // The frame's first mark: the time since the last frame's end is the game's and the window's.
  void Start() {
    if (!on_) return;
    if (frames_ > 0 || !entries_.empty()) Mark("outside");
    glFinish();
    last_ = std::chrono::steady_clock::now();
    lastCpu_ = ProcessorMs();
  }
  void EndFrame() {
    if (!on_ || ++frames_ < 60) return;
    // Wall time, then the processor time of all threads (the driver's too), which other
    // programs on the machine disturb less.
    std::string line = "pass times (ms a frame, wall/processor):";
    double total = 0.0, totalCpu = 0.0;
    for (Entry& e : entries_) {
      char text[96];
      std::snprintf(text, sizeof text, " %s %.1f/%.0f", e.pass, e.ms / frames_, e.cpuMs / frames_);
      line += text;
      total += e.ms;
      totalCpu += e.cpuMs;
      e.ms = e.cpuMs = 0.0;
    }
    char text[96];
    std::snprintf(text, sizeof text, " total %.1f/%.0f", total / frames_, totalCpu / frames_);
    std::fprintf(stderr, "%s%s\n", line.c_str(), text);
    frames_ = 0;
  }

 private:
  struct Entry {
    const char* pass;
    double ms;
    double cpuMs;
  };
  static double ProcessorMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
  }
  bool on_ = std::getenv("SPACETD_PASS_TIMES") != nullptr;
  std::vector<Entry> entries_;
  std::chrono::steady_clock::time_point last_;
  double lastCpu_ = 0.0;
  int frames_ = 0;
};

}  // namespace backend
