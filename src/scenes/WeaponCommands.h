// Battle-scene script commands for trying weapons and aiming: mount a catalogue turret, fly a
// marked target across the range, switch the lead markers off and report what the aim holds.
#pragma once

namespace spacetd {

void RegisterWeaponCommands();

}  // namespace spacetd
