// GlUiRenderer: draws the interface's draw list over the 3D picture, with scissor clipping.
#pragma once
#include <memory>

#include "backend/gl/FontLibrary.h"
#include "backend/gl/GlProgram.h"
#include "backend/gl/GlTextureLibrary.h"
#include "backend/gl/UiBatcher.h"

namespace backend {

class GlUiRenderer {
 public:
  GlUiRenderer(GlTextureLibrary& textures, FontLibrary& fonts);
  GlUiRenderer(const GlUiRenderer&) = delete;
  GlUiRenderer& operator=(const GlUiRenderer&) = delete;
  ~GlUiRenderer();

  /// False (with `error`) when the program does not build.
  bool Init(std::string& error);
  /// Draws every canvas into the bound framebuffer of `width` x `height` pixels.
  void Draw(const engine::UIDrawList& list, int width, int height);
  /// Batches of the last draw (tests and statistics).
  const UiBatcher& batcher() const { return batcher_; }

 private:
  void UploadAtlas();

  GlTextureLibrary& textures_;
  FontLibrary& fonts_;
  UiBatcher batcher_;
  GlProgram program_;
  GLuint vao_ = 0, vbo_ = 0, ebo_ = 0;
  GLuint atlas_ = 0;
};

}  // namespace backend
