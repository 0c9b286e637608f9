// GlShaderSources: GLSL 3.30 core. World space is the game's left-handed frame; the matrices the
// renderer hands in already map it to OpenGL clip space.
#include "backend/gl/GlShaderSources.h"

// Value noise shared by the surface and sky programs.
#define GLSL_NOISE                                                                       \
  "float Hash(vec3 p) {\n"                                                              \
  "  p = fract(p * 0.3183099 + vec3(0.1, 0.2, 0.3));\n"                                 \
  "  p *= 17.0;\n"                                                                      \
  "  return fract(p.x * p.y * p.z * (p.x + p.y + p.z));\n"                              \
  "}\n"                                                                                 \
  "float Noise(vec3 x) {\n"                                                             \
  "  vec3 i = floor(x);\n"                                                              \
  "  vec3 f = fract(x);\n"                                                              \
  "  f = f * f * (3.0 - 2.0 * f);\n"                                                    \
  "  return mix(mix(mix(Hash(i), Hash(i + vec3(1, 0, 0)), f.x),\n"                      \
  "                 mix(Hash(i + vec3(0, 1, 0)), Hash(i + vec3(1, 1, 0)), f.x), f.y),\n" \
  "             mix(mix(Hash(i + vec3(0, 0, 1)), Hash(i + vec3(1, 0, 1)), f.x),\n"      \
  "                 mix(Hash(i + vec3(0, 1, 1)), Hash(i + vec3(1, 1, 1)), f.x), f.y), f.z);\n" \
  "}\n"

// Fog as the scene settings describe it: 1 linear, 2 exponential, 3 exponential squared.
#define GLSL_FOG                                                                          \
  "uniform int uFogMode;\n"                                                              \
  "uniform vec3 uFogColor;\n"                                                            \
  "uniform vec3 uFogParams;\n"                                                           \
  "float FogAmount(float d) {\n"                                                         \
  "  if (uFogMode == 1) return clamp((d - uFogParams.y) / max(uFogParams.z - uFogParams.y, 1e-4), 0.0, 1.0);\n" \
  "  if (uFogMode == 2) return 1.0 - exp(-uFogParams.x * d);\n"                          \
  "  if (uFogMode == 3) { float k = uFogParams.x * d; return 1.0 - exp(-k * k); }\n"     \
  "  return 0.0;\n"                                                                      \
  "}\n"

namespace backend::shaders {

// Builds world position, normal, uv and colour for kMeshFragment. The per-instance matrix at
// location 4 takes up locations 4 to 7, one per column, so no other attribute may use those.
// Normals go through the cofactor matrix because plain aModel would tilt them under uneven scale:
// with scale (2, 1, 1) the cofactors are (1, 2, 2), so normal (1, 1, 0) becomes (1, 2, 0), still
// at right angles to the stretched edge (2, -1, 0). The sign factor undoes the flip a mirroring
// matrix causes. vNormal is not unit length; the fragment stage normalises it. vLocalPos stays
// untransformed so that noise patterns stick to the object.
const char* const kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aModel;
uniform mat4 uViewProj;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vLocalPos;
void main() {
  vec4 world = aModel * vec4(aPosition, 1.0);
  vWorldPos = world.xyz;
  // The cofactor matrix is the inverse transpose times the determinant: the same direction
  // (turned round for a mirroring matrix) without an inverse per vertex.
  mat3 m = mat3(aModel);
  mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
  vNormal = cofactor * aNormal * sign(dot(m[0], cofactor[0]));
  vUv = aUv;
  vColor = aColor;
  vLocalPos = aPosition;
  gl_Position = uViewProj * world;
}
)";

// Slicing discards before lighting, so cut pixels cost no shadow taps; emission is added after
// Shade, and fog comes last so that it covers glow as well, leaving alpha alone. A light with
// uLightPos.w of 0 is directional and its xyz points towards the light; otherwise uLightColor.w is
// the range, and with range 10 a surface at distance 5 gets (1 - 0.5)^2 = 0.25. uLightSpot.w of
// -1.5 or less means no cone. uLightCount must not exceed the 8 array slots. uShadowMatrix has to
// land in 0 to 1 on each axis, because Shadow treats anything outside as lit.
const char* const kMeshFragment = "#version 330 core\n" GLSL_NOISE GLSL_FOG R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vLocalPos;
out vec4 fragColor;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform int uHasTex;
uniform vec4 uTexST;
uniform vec3 uEmission;
uniform float uEmissive;
uniform float uHeatPower;
uniform vec3 uHeatColor;
uniform float uSlice;
uniform vec3 uSliceColor;
uniform float uAlpha;
uniform float uDamage;
uniform float uGloss;
uniform float uMetal;
uniform int uLit;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform int uLightCount;
uniform vec4 uLightPos[8];
uniform vec4 uLightColor[8];
uniform vec4 uLightSpot[8];
// The one light with a shadow map (-1: none), the map, world to map, and the filter.
uniform int uShadowLight;
uniform sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;
uniform vec2 uShadowTexel;
uniform int uShadowFilter;
uniform float uShadowBias;
uniform float uShadowDistance;

// 1 lit, 0 in shadow. The map compares with linear filtering, so each tap already blends 2x2
// texels; soft shadows take 2x2 or 3x3 such taps.
float Shadow(vec3 N, vec3 L) {
  float slope = 1.0 - max(dot(N, L), 0.0);
  vec4 p = uShadowMatrix * vec4(vWorldPos + N * uShadowBias * (1.0 + 2.0 * slope), 1.0);
  vec3 s = p.xyz / p.w;
  if (s.z >= 1.0 || any(lessThan(s.xy, vec2(0.0))) || any(greaterThan(s.xy, vec2(1.0)))) return 1.0;
  // Shadows fade out over the last fifth of their reach instead of ending at a line.
  float fade = smoothstep(0.8 * uShadowDistance, uShadowDistance, length(vWorldPos - uCameraPos));
  if (fade >= 1.0) return 1.0;
  float lit;
  if (uShadowFilter <= 1) {
    lit = texture(uShadowMap, s);
  } else {
    // The four corner taps first: where they agree the pixel is wholly lit or wholly in shadow
    // and the taps between would agree too; only the edges take them all.
    float offset = float(uShadowFilter - 1) * 0.5;
    float last = float(uShadowFilter - 1);
    float corners = texture(uShadowMap, vec3(s.xy - offset * uShadowTexel, s.z)) +
                    texture(uShadowMap, vec3(s.xy + (vec2(last, 0.0) - offset) * uShadowTexel, s.z)) +
                    texture(uShadowMap, vec3(s.xy + (vec2(0.0, last) - offset) * uShadowTexel, s.z)) +
                    texture(uShadowMap, vec3(s.xy + (vec2(last) - offset) * uShadowTexel, s.z));
    if (corners == 0.0 || corners == 4.0) {
      lit = corners * 0.25;
    } else {
      float sum = 0.0;
      for (int y = 0; y < uShadowFilter; ++y)
        for (int x = 0; x < uShadowFilter; ++x)
          sum += texture(uShadowMap, vec3(s.xy + (vec2(x, y) - offset) * uShadowTexel, s.z));
      lit = sum / float(uShadowFilter * uShadowFilter);
    }
  }
  return mix(lit, 1.0, fade);
}

vec3 Shade(vec3 albedo, vec3 N, vec3 V) {
  float shininess = exp2(10.0 * uGloss + 1.0);
  float norm = (shininess + 8.0) / 25.13;
  vec3 specColor = mix(vec3(0.04), albedo, uMetal);
  vec3 diffuseColor = albedo * (1.0 - uMetal);
  vec3 light = uAmbient * (diffuseColor + specColor * 0.5);
  for (int i = 0; i < uLightCount; ++i) {
    vec3 L;
    float att = 1.0;
    if (uLightPos[i].w == 0.0) {
      L = uLightPos[i].xyz;
    } else {
      vec3 d = uLightPos[i].xyz - vWorldPos;
      float dist = length(d);
      L = d / max(dist, 1e-4);
      float x = clamp(1.0 - dist / max(uLightColor[i].w, 1e-4), 0.0, 1.0);
      att = x * x;
      if (uLightSpot[i].w > -1.5) att *= smoothstep(uLightSpot[i].w, uLightSpot[i].w + 0.05, dot(-L, uLightSpot[i].xyz));
    }
    float ndl = max(dot(N, L), 0.0);
    if (i == uShadowLight && ndl > 0.0) att *= Shadow(N, L);
    vec3 H = normalize(L + V);
    float highlight = pow(max(dot(N, H), 0.0), shininess) * norm;
    light += (diffuseColor + specColor * highlight) * ndl * uLightColor[i].rgb * att;
  }
  return light;
}

void main() {
  vec4 albedo = uColor * vColor;
  if (uHasTex == 1) albedo *= texture(uMainTex, vUv * uTexST.xy + uTexST.zw);
  float edge = 0.0;
  if (uSlice > 0.0) {
    float n = Noise(vLocalPos * 3.0) * 0.65 + Noise(vLocalPos * 7.0) * 0.35;
    if (n < uSlice) discard;
    edge = 1.0 - smoothstep(0.0, 0.06, n - uSlice);
  }
  vec3 V = normalize(uCameraPos - vWorldPos);
  vec3 N = normalize(vNormal);
  if (!gl_FrontFacing) N = -N;
  vec3 color = uLit == 1 ? Shade(albedo.rgb, N, V) : albedo.rgb;
  vec3 emission = uEmission + albedo.rgb * uEmissive;
  if (uHeatPower > 0.0) {
    float rim = 1.0 - max(dot(N, V), 0.0);
    emission += uHeatColor * uHeatPower * (0.6 + 0.9 * rim);
  }
  if (uDamage > 0.0) {
    float cracks = smoothstep(0.55, 0.72, Noise(vLocalPos * 9.0));
    emission += vec3(1.0, 0.3, 0.06) * cracks * uDamage * 1.5;
  }
  emission += uSliceColor * edge * 3.0;
  color += emission;
  color = mix(color, uFogColor, FogAmount(length(vWorldPos - uCameraPos)));
  fragColor = vec4(color, albedo.a * uAlpha);
}
)";

// Transforms positions only, for a pass that fills the depth map read by Shadow in kMeshFragment.
// Position and instance matrix sit at the same locations, 0 and 4, as in kMeshVertex, so a vertex
// array laid out for meshes fits both programs. The model transform must stay the same as there,
// or shadows would part from the objects that cast them.
const char* const kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 4) in mat4 aModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (aModel * vec4(aPosition, 1.0)); }
)";

// Writes no colour: the depth of each fragment comes from gl_Position through the fixed pipeline,
// so an empty main is enough. Nothing is discarded here either, so the noise cut-outs of uSlice do
// not show in the depth this program writes.
const char* const kShadowFragment = R"(#version 330 core
void main() {}
)";

// Makes one triangle that covers the screen from gl_VertexID alone, so it is drawn as three
// vertices without attributes. Ids 0, 1 and 2 give p = (0, 0), (2, 0), (0, 2), and so corners (-1,
// -1), (3, -1), (-1, 3); the part outside the screen is clipped. With z equal to w the depth is
// exactly 1, so a GL_LESS test against a buffer cleared to 1 would reject the sky, while GL_LEQUAL
// lets it through wherever nothing nearer was drawn. vDir serves kSkyFragment, and vNdc serves
// kSpaceFaceFragment.
const char* const kSkyVertex = R"(#version 330 core
out vec2 vNdc;
out vec3 vDir;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vNdc = p * 2.0 - 1.0;
  // The far point minus the camera, times the far point's w: linear across the screen, so it
  // interpolates exactly and only needs normalising per pixel.
  vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vDir = far.xyz - uCameraPos * far.w;
  gl_Position = vec4(vNdc, 1.0, 1.0);
}
)";

// The space behind the stars (base colour and nebula) depends only on the direction: it is
// worked out once per face of a cube map, and the sky pass reads it back.
#define GLSL_SPACE                                                                            \
  "float Fbm(vec3 p) {\n"                                                                     \
  "  float amplitude = 0.5;\n"                                                                \
  "  float sum = 0.0;\n"                                                                      \
  "  for (int i = 0; i < 4; ++i) {\n"                                                         \
  "    sum += amplitude * Noise(p);\n"                                                        \
  "    p = p * 2.03 + vec3(1.7, 9.2, 3.1);\n"                                                 \
  "    amplitude *= 0.5;\n"                                                                   \
  "  }\n"                                                                                     \
  "  return sum;\n"                                                                           \
  "}\n"                                                                                       \
  "vec3 Space(vec3 dir, vec3 shift, vec3 colourA, vec3 colourB) {\n"                          \
  "  vec3 base = mix(vec3(0.02, 0.025, 0.06), vec3(0.05, 0.035, 0.1), dir.y * 0.5 + 0.5);\n"  \
  "  float n = Fbm(dir * 2.2 + shift);\n"                                                     \
  "  float m = Fbm(dir * 4.5 + shift * 1.7 + n);\n"                                           \
  "  vec3 nebula = mix(colourA, colourB, m) * pow(smoothstep(0.3, 0.8, n), 1.4) * 0.9;\n"     \
  "  return base + nebula;\n"                                                                 \
  "}\n"

const char* const kSpaceFaceFragment = "#version 330 core\n" GLSL_NOISE GLSL_SPACE R"(
in vec2 vNdc;
out vec4 fragColor;
// Face texel to direction, as the cube map lookup maps them; which of the two spaces.
uniform mat3 uFace;
uniform int uSecond;
void main() {
  vec3 dir = normalize(uFace * vec3(vNdc, 1.0));
  vec3 c = uSecond == 1 ? Space(dir, vec3(11.0, 3.0, 7.0), vec3(0.5, 0.2, 0.1), vec3(0.1, 0.45, 0.4))
                        : Space(dir, vec3(0.0), vec3(0.25, 0.12, 0.45), vec3(0.1, 0.3, 0.6));
  fragColor = vec4(c, 1.0);
}
)";

const char* const kSkyFragment = "#version 330 core\n" GLSL_NOISE R"(
in vec3 vDir;
out vec4 fragColor;
uniform vec4 uTint;
uniform float uExposure;
uniform float uBlend;
uniform vec3 uHaze;
uniform float uTime;
uniform sampler2D uTexA;
uniform sampler2D uTexB;
uniform int uHasTexA;
uniform int uHasTexB;
uniform samplerCube uSpaceA;
uniform samplerCube uSpaceB;

vec3 Stars(vec3 dir, float density) {
  vec3 cells = dir * density;
  vec3 cell = floor(cells);
  float h = Hash(cell);
  if (h < 0.985) return vec3(0.0);
  vec3 centre = cell + 0.5 + (vec3(Hash(cell + 7.1), Hash(cell + 3.3), Hash(cell + 5.7)) - 0.5) * 0.6;
  float d = length(cells - centre);
  float brightness = (h - 0.985) / 0.015;
  float twinkle = 0.8 + 0.2 * sin(uTime * (1.0 + h * 3.0) + h * 40.0);
  vec3 tint = mix(vec3(0.75, 0.85, 1.0), vec3(1.0, 0.9, 0.75), Hash(cell + 1.9));
  return tint * smoothstep(0.22, 0.0, d) * (0.4 + 2.2 * brightness * brightness) * twinkle;
}

vec2 Panorama(vec3 dir) {
  return vec2(atan(dir.x, dir.z) / 6.2831853 + 0.5, asin(clamp(dir.y, -1.0, 1.0)) / 3.1415927 + 0.5);
}

void main() {
  vec3 dir = normalize(vDir);
  // Only the skies the blend shows are looked up; both spaces share the stars.
  float blend = clamp(uBlend, 0.0, 1.0);
  bool starsA = uHasTexA == 0 && blend < 1.0, starsB = uHasTexB == 0 && blend > 0.0;
  vec3 stars = starsA || starsB ? Stars(dir, 150.0) + Stars(dir, 60.0) * 0.6 : vec3(0.0);
  vec3 a = vec3(0.0), b = vec3(0.0);
  if (blend < 1.0) a = uHasTexA == 1 ? texture(uTexA, Panorama(dir)).rgb : texture(uSpaceA, dir).rgb + stars;
  if (blend > 0.0) b = uHasTexB == 1 ? texture(uTexB, Panorama(dir)).rgb : texture(uSpaceB, dir).rgb + stars;
  vec3 sky = mix(a, b, blend) * uTint.rgb * uExposure;
  sky += uHaze * pow(1.0 - abs(dir.y), 4.0);
  fragColor = vec4(sky, 1.0);
}
)";

// Takes positions already in world space, so there is no model matrix. The attribute order differs
// from the meshes: uv is at location 1 and colour at location 2, so effects need a vertex array of
// their own. The distance to the camera is worked out per vertex and interpolated, and
// kEffectFragment uses it for fog.
const char* const kEffectVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
out vec2 vUv;
out vec4 vColor;
out float vDistance;
void main() {
  vUv = aUv;
  vColor = aColor;
  vDistance = length(aPosition - uCameraPos);
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* const kEffectFragment = "#version 330 core\n" GLSL_FOG R"(
in vec2 vUv;
in vec4 vColor;
in float vDistance;
out vec4 fragColor;
uniform int uMode;
uniform vec4 uTint;
uniform sampler2D uMainTex;
uniform int uHasTex;
uniform float uSaber;
void main() {
  vec4 c = vColor * uTint;
  if (uMode == 1) {
    // A glowing line: bright along its middle, washed to white in the core; uv.x rounds the
    // caps of beams and is 0 on lines and trails.
    float across = length(vec2(vUv.x, vUv.y * 2.0 - 1.0));
    float body = pow(max(1.0 - across, 0.0), 1.6);
    float core = smoothstep(0.5, 0.0, across) * uSaber;
    c = vec4(mix(c.rgb * body, vec3(1.0), core * 0.6) * (1.0 + 0.5 * core), c.a * body);
  } else if (uHasTex == 1) {
    c *= texture(uMainTex, vUv);
  } else if (uMode == 0) {
    // A particle without a texture is a soft round spot.
    float r = length(vUv * 2.0 - 1.0);
    c.a *= smoothstep(1.0, 0.0, r) * smoothstep(1.0, 0.35, r);
  }
  c.rgb = mix(c.rgb, uFogColor, FogAmount(vDistance));
  fragColor = c;
}
)";

// Maps pixels to clip space with the origin at the bottom left and y upwards: on a screen 1920
// wide, x = 960 becomes 0 and x = 0 becomes -1. There is no flip, which matches the scissor
// rectangles GlUiRenderer::Draw passes to OpenGL unflipped; a change to one needs the same change
// in the other. uScreen must not be 0 on either axis. Depth is constant, so what lies on top
// depends on draw order alone.
const char* const kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Serves pictures and glyphs with one program. The glyph atlas has only a red channel, which would
// sample as (r, 0, 0, 1), so with uCoverage 1 it is turned into white with r as alpha: a texel
// half covered, in red text, gives (1, 0, 0, 0.5). Colour is not multiplied by alpha here, which
// is what the GL_SRC_ALPHA blending in GlUiRenderer::Draw expects.
const char* const kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTex;
uniform int uCoverage;
void main() {
  vec4 t = texture(uTex, vUv);
  if (uCoverage == 1) t = vec4(1.0, 1.0, 1.0, t.r);
  fragColor = t * vColor;
}
)";

// Uses the same three-vertex triangle as the sky, and hands on p itself as uv: it runs from 0 to 2
// over the triangle, hence from 0 to 1 over the visible part. No buffers are read, but the core
// profile still wants some vertex array bound for the draw. A single triangle also has no diagonal
// seam where two would meet.
const char* const kScreenVertex = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Writes alpha as 1 whatever the source holds, so alpha left behind by blended surfaces does not
// reach the target.
const char* const kCopyFragment = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uTex;
void main() { fragColor = vec4(texture(uTex, vUv).rgb, 1.0); }
)";

// Keeps what is brighter than uThreshold and scales the whole colour by one share, so the hue
// survives. With threshold 1 the knee is 0.25: brightness 0.75 gives 0, brightness 1 gives 0.25^2
// / 1 = 0.0625, and at 1.25 the curve reaches 0.25, exactly brightness minus threshold, so the two
// parts join without a step. Brightness 2 gives a share of 0.5. The test for broken values must
// come before min, whose result for a NaN is not defined. The cap of 64 keeps a tiny, extremely
// bright spot from flooding the blur, and the 1e-4 floors avoid dividing by 0.
const char* const kBrightFragment = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uTex;
uniform vec2 uTexel;
uniform float uThreshold;
// Half the source texels one output texel covers: 0.5 at half size, 1 at a quarter (each tap
// then blends 2x2 source texels, so four taps see the whole 4x4 block).
uniform float uSpread;
void main() {
  vec2 d = uTexel * uSpread;
  vec3 c = (texture(uTex, vUv + vec2(-d.x, -d.y)).rgb + texture(uTex, vUv + vec2(d.x, -d.y)).rgb +
            texture(uTex, vUv + vec2(-d.x, d.y)).rgb + texture(uTex, vUv + vec2(d.x, d.y)).rgb) * 0.25;
  // One broken pixel (not a number, or infinite) would otherwise smear over the whole blur.
  if (any(isnan(c)) || any(isinf(c))) c = vec3(0.0);
  c = min(c, vec3(64.0));
  float brightness = max(c.r, max(c.g, c.b));
  // A narrow soft knee: a hard cut would flicker, a wide one hazes everything just below.
  float knee = max(uThreshold * 0.25, 1e-4);
  float soft = clamp(brightness - uThreshold + knee, 0.0, 2.0 * knee);
  soft = soft * soft / (4.0 * knee);
  float share = max(soft, brightness - uThreshold) / max(brightness, 1e-4);
  fragColor = vec4(c * share, 1.0);
}
)";

// Blurs with the centre weighted 4 and the four diagonal taps 1 each. The weights add up to 8, the
// divisor, so an even area keeps its brightness however often the pass is repeated. Any new tap or
// weight must change the divisor too, or the bloom would brighten or darken with each level.
const char* const kDownFragment = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uTex;
uniform vec2 uTexel;
void main() {
  vec3 c = texture(uTex, vUv).rgb * 4.0;
  c += texture(uTex, vUv + uTexel * vec2(-1.0, -1.0)).rgb;
  c += texture(uTex, vUv + uTexel * vec2(1.0, -1.0)).rgb;
  c += texture(uTex, vUv + uTexel * vec2(-1.0, 1.0)).rgb;
  c += texture(uTex, vUv + uTexel * vec2(1.0, 1.0)).rgb;
  fragColor = vec4(c / 8.0, 1.0);
}
)";

// Spreads a smaller level with eight taps in a ring: four along the axes at twice the offset with
// weight 1, four on the diagonals with weight 2. That makes 4 + 8 = 12, the divisor, so brightness
// is kept. There is no centre tap. uRadius widens the ring; at 0 all eight taps fall on the same
// point and the pass is a plain copy.
const char* const kUpFragment = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uTex;
uniform vec2 uTexel;
uniform float uRadius;
void main() {
  vec2 o = uTexel * uRadius;
  vec3 c = texture(uTex, vUv + vec2(-o.x * 2.0, 0.0)).rgb + texture(uTex, vUv + vec2(o.x * 2.0, 0.0)).rgb +
           texture(uTex, vUv + vec2(0.0, -o.y * 2.0)).rgb + texture(uTex, vUv + vec2(0.0, o.y * 2.0)).rgb;
  c += (texture(uTex, vUv + vec2(-o.x, -o.y)).rgb + texture(uTex, vUv + vec2(o.x, -o.y)).rgb +
        texture(uTex, vUv + vec2(-o.x, o.y)).rgb + texture(uTex, vUv + vec2(o.x, o.y)).rgb) * 2.0;
  fragColor = vec4(c / 12.0, 1.0);
}
)";

// Adds bloom on top of the scene instead of mixing, so an intensity of 0 returns the scene
// unchanged and nothing ever gets darker with positive settings. Scene 0.5 with bloom 0.4, white
// bloom colour and intensity 0.5 gives 0.7. Both textures are read by the same uv, so the bloom
// may be smaller than the scene. The sum is not clamped here; values above 1 are left to the
// target's format.
const char* const kCompositeFragment = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uScene;
uniform sampler2D uBloom;
uniform vec3 uBloomColor;
uniform float uIntensity;
void main() {
  vec3 scene = texture(uScene, vUv).rgb;
  vec3 bloom = texture(uBloom, vUv).rgb;
  fragColor = vec4(scene + bloom * uBloomColor * uIntensity, 1.0);
}
)";

#undef GLSL_NOISE
#undef GLSL_SPACE
#undef GLSL_FOG

}  // namespace backend::shaders
