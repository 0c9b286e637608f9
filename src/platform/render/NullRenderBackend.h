// NullRenderBackend: draws nothing, counts what it was asked to draw (headless runs, tests).
#pragma once
#include <vector>

#include "platform/render/RenderBackend.h"

namespace engine {

class NullRenderBackend : public IRenderBackend {
 public:
  const char* Name() const override { return "null"; }
  void BeginFrame(const FrameInfo& frame) override {
    ++framesBegun;
    lastFrame = frame;
    views.clear();
  }
  void SetBloom(const BloomSettings& value) override { bloom = value; }
  void Render(const RenderView& view) override { views.push_back(view); }
  void EndFrame() override { ++framesEnded; }
  /// There is no picture to save.
  bool Screenshot(const std::string&) override { return false; }

  int framesBegun = 0;
  int framesEnded = 0;
  FrameInfo lastFrame;
  BloomSettings bloom;
  /// The views of the last frame, in the order they were drawn.
  std::vector<RenderView> views;
};

}  // namespace engine
