// A built game as a child process for the match tests (see support/ChildProcess.h): its output
// read all the time, waited on by pattern, paused and resumed, and always stopped at the end.
#pragma once

#include "support/ChildProcess.h"

namespace spacetd::mptest {

using GameProcess = testsupport::ChildProcess;

}  // namespace spacetd::mptest
