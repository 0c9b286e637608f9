// What a headless run prints when it ends: the scene, its frames and game time, then whatever the
// scene's builder asked for.
#pragma once
#include <functional>
#include <ostream>

namespace spacetd {

/// A scene's builder may set what a headless run prints when it ends.
using RunReporter = std::function<void(std::ostream&)>;
void SetRunReporter(RunReporter reporter);
void ReportRun(std::ostream& out);

}  // namespace spacetd
