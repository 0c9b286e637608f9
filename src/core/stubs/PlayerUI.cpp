// PlayerUI stand-in.
#include "core/stubs/PlayerUI.h"

namespace spacetd {

// Holds the heat bar's smoothing rates and last two values, one set shared by all callers.
float PlayerUI::HeatAddSpeed = 0.5f;
float PlayerUI::HeatFillSpeed = 0.2f;
float PlayerUI::lastHeat = 0;
float PlayerUI::lastHeat2 = 0;

}  // namespace spacetd
