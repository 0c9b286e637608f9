// The second campaign's scene (build index 3): the modular ship with its turrets, the warp
// tunnel and flash, the HUD with its warp and battle modes, the power split, and a plain wave of
// enemy ships per round until the chapters' own waves are built.
#pragma once
#include <ostream>

namespace spacetd {

void BuildCampaign2Scene();
/// The campaign's state as the `ship` script command prints it.
void PrintCampaign2(std::ostream& out);

}  // namespace spacetd
