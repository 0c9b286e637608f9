// Script commands of the main menu scene and what a headless run of it reports.
#pragma once
#include <ostream>

namespace spacetd {

/// `menu` (which windows show, the nickname field), `rows` (the load list's rows), `waittext`
/// (runs until a widget shows a text) and `uptime` (time since the process started, memory).
void RegisterMenuCommands();
void ReportMenu(std::ostream& out);

}  // namespace spacetd
