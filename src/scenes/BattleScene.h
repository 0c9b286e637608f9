// The battle scene (build index 1): the station with its three turret slots, the aim camera rig,
// the HUD with the aim cursor and the fire button, the scene hub, and a range of target dummies.
#pragma once
#include <ostream>

namespace spacetd {

void BuildBattleScene();
/// One line with the economy's counters, as the `economy` script command prints it.
void PrintEconomy(std::ostream& out);

}  // namespace spacetd
