// GlShaderSources: the GLSL 3.30 programs of the renderer, the interface and the post passes.
#pragma once

namespace backend::shaders {

/// Meshes: per-vertex position, normal, uv and colour, per-instance model matrix.
extern const char* const kMeshVertex;
/// Lit and unlit surfaces with the game's material properties, lights and fog.
extern const char* const kMeshFragment;
/// The sun's shadow map: depth only, seen from the light.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
/// The procedural space sky behind everything.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kSpaceFaceFragment;
/// Camera-facing strips and billboards built on the CPU: lines, trails, beams, particles.
extern const char* const kEffectVertex;
extern const char* const kEffectFragment;
/// Interface quads and glyphs in screen pixels.
extern const char* const kUiVertex;
extern const char* const kUiFragment;
/// Full-screen passes: copy, bright pass, blur down, blur up, bloom composite.
extern const char* const kScreenVertex;
extern const char* const kCopyFragment;
extern const char* const kBrightFragment;
extern const char* const kDownFragment;
extern const char* const kUpFragment;
extern const char* const kCompositeFragment;

}  // namespace backend::shaders
