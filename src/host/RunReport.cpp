// The end-of-run report of a headless run.
#include "host/RunReport.h"

#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"

namespace spacetd {

namespace {
// Prints the closing lines of a run, then hands the stream to one stored callback, kept in a
// function-local static so that it exists on first use.
RunReporter& Reporter() {
  static RunReporter reporter;
  return reporter;
}

}  // namespace

void SetRunReporter(RunReporter reporter) { Reporter() = std::move(reporter); }

void ReportRun(std::ostream& out) {
  engine::Scene* scene = engine::SceneManager::GetActiveScene();
  out << "scene " << (scene ? scene->name() : "?") << ": " << engine::Time::frameCount() << " frames, "
      << engine::Time::time() << " s of game time\n";
  // Empty until a reporter is set; calling it then would throw.
  if (Reporter()) Reporter()(out);
}

}  // namespace spacetd
