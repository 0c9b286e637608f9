// GlUiRenderer: one vertex upload per frame, one draw per batch.
#include "backend/gl/GlUiRenderer.h"

#include <cmath>
#include <cstddef>

#include "backend/gl/GlShaderSources.h"

namespace backend {

// Holds references only, also inside the batcher's sheet lookup, so both libraries must outlive
// the renderer. GL objects are made in Init, which must succeed before Draw.
GlUiRenderer::GlUiRenderer(GlTextureLibrary& textures, FontLibrary& fonts)
    : textures_(textures), fonts_(fonts), batcher_(fonts, [&textures](const std::string& name) { return textures.Sheet(name); }) {}

GlUiRenderer::~GlUiRenderer() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ebo_) glDeleteBuffers(1, &ebo_);
  if (atlas_) glDeleteTextures(1, &atlas_);
}

bool GlUiRenderer::Init(std::string& error) {
  if (!program_.Build("interface", shaders::kUiVertex, shaders::kUiFragment, error)) return false;
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ebo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // The vertex array records this binding, so Draw gets the index buffer back with the array,
  // whereas GL_ARRAY_BUFFER is not recorded and is bound again there.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  const GLsizei stride = sizeof(UiVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, color)));
  glBindVertexArray(0);

  glGenTextures(1, &atlas_);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontLibrary::kAtlasSize, FontLibrary::kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
               fonts_.atlas().data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  int top = 0, bottom = 0;
  // The whole atlas has just been sent, so the rows marked so far are taken and dropped; otherwise
  // the first Draw would send them again.
  fonts_.TakeDirtyRows(top, bottom);
  return true;
}

void GlUiRenderer::UploadAtlas() {
  int top = 0, bottom = 0;
  if (!fonts_.TakeDirtyRows(top, bottom)) return;
  glBindTexture(GL_TEXTURE_2D, atlas_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // The bottom row is exclusive and a texel is one byte: rows 10 to 14 send 4 rows, starting 10 *
  // kAtlasSize bytes in.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, FontLibrary::kAtlasSize, bottom - top, GL_RED, GL_UNSIGNED_BYTE,
                  fonts_.atlas().data() + static_cast<size_t>(top) * FontLibrary::kAtlasSize);
}

void GlUiRenderer::Draw(const engine::UIDrawList& list, int width, int height) {
  // The order matters: trimming comes before Build so the atlas does not change under finished
  // vertices, and the upload comes after it to include rows Build touched.
  fonts_.TrimAtlas();
  batcher_.Build(list);
  if (batcher_.indices.empty()) return;
  UploadAtlas();

  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batcher_.vertices.size() * sizeof(UiVertex)), batcher_.vertices.data(),
               GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(batcher_.indices.size() * sizeof(uint32_t)),
               batcher_.indices.data(), GL_STREAM_DRAW);

  glDisable(GL_DEPTH_TEST);
  // Depth writes stay off when Draw returns, so a later depth pass or depth clear must turn them
  // on itself.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha uses its own factors so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 0.5 =
  // 1, where GL_SRC_ALPHA would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  program_.Use();
  program_.Set("uScreen", engine::Vector2(static_cast<float>(width), static_cast<float>(height)));
  program_.Set("uTex", 0);
  glActiveTexture(GL_TEXTURE0);
  for (const UiBatch& batch : batcher_.batches) {
    if (batch.count == 0) continue;
    const bool glyphs = batch.texture == UiBatcher::kGlyphTexture;
    // Find may load and bind a new texture on first use, so the bind below has to follow it.
    GLuint texture = glyphs ? atlas_ : textures_.Find(batch.texture);
    if (!texture) texture = textures_.White();
    glBindTexture(GL_TEXTURE_2D, texture);
    program_.Set("uCoverage", glyphs ? 1 : 0);
    if (batch.clipped) {
      glEnable(GL_SCISSOR_TEST);
      // Rounds outwards so partly covered pixels are kept: 10.4 to 20.2 becomes x = 10, width 11.
      // Negative sizes are raised to 0, as glScissor rejects them.
      const int x = static_cast<int>(std::floor(batch.clipRect.x));
      const int y = static_cast<int>(std::floor(batch.clipRect.y));
      const int w = static_cast<int>(std::ceil(batch.clipRect.xMax())) - x;
      const int h = static_cast<int>(std::ceil(batch.clipRect.yMax())) - y;
      glScissor(x, y, w > 0 ? w : 0, h > 0 ? h : 0);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    // The offset is in bytes: a batch starting at index 6 begins at 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<size_t>(batch.first) * sizeof(uint32_t)));
  }
  // Left on, the scissor would also limit the next glClear.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

}  // namespace backend
