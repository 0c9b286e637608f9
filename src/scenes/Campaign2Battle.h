// The battle side of the second-campaign scene: the enemy generator, the round director and its
// adaptive tables, and the lines the headless host prints about a round.
#pragma once
#include <ostream>

namespace engine {
class GameObject;
}

namespace spacetd {

class SmartSpawner;

/// Builds the generator (from its catalogue) and the director on the controller's object, the
/// ship's cruise mover and the asteroid field, and hands the sun and the scenery object to the
/// space profiles.
SmartSpawner* BuildCampaign2Battle(engine::GameObject& hub, engine::GameObject& ship, engine::GameObject& sun,
                                   engine::GameObject& environment);
/// "wave: ..." and "enemies: ..." lines for the script host.
void PrintCampaign2Battle(std::ostream& out);

}  // namespace spacetd
