// Script commands of the main menu scene and what a headless run of it reports.
#pragma once
#include <ostream>

namespace spacetd {

/// `menu` (which windows show, the nickname field) and `rows` (the load list's rows).
void RegisterMenuCommands();
void ReportMenu(std::ostream& out);

}  // namespace spacetd
