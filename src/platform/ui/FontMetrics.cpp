// FontMetrics: the default estimate and the installed metrics.
#include "platform/ui/FontMetrics.h"

namespace engine {

namespace {
// Keeps the one set of text metrics that Current() hands out, with a fixed-pitch estimate while
// none is installed, and counts replacements so that cached layouts can notice them.
std::shared_ptr<const FontMetrics>& Installed() {
  static std::shared_ptr<const FontMetrics> metrics;
  return metrics;
}
uint64_t metricsGeneration = 1;
}  // namespace

float FontMetrics::Advance(std::string_view, float size, char32_t, bool) const { return kDefaultAdvance * size; }
float FontMetrics::LineHeight(std::string_view, float size) const { return kDefaultLineHeight * size; }
float FontMetrics::Ascent(std::string_view, float size) const { return kDefaultAscent * size; }

const FontMetrics& FontMetrics::Current() {
  static const FontMetrics fallback;
  const auto& installed = Installed();
  // The reference does not keep the installed object alive, so fetch it again rather than hold it
  // across SetCurrent.
  return installed ? *installed : fallback;
}

void FontMetrics::SetCurrent(std::shared_ptr<const FontMetrics> metrics) {
  Installed() = std::move(metrics);
  ++metricsGeneration;
}

uint64_t FontMetrics::generation() { return metricsGeneration; }

}  // namespace engine
