// EffectTemplates: the battle's effect content, built from the "Effects/Battle" asset: the six
// explosion kinds (a flash, a burst of particles and a sound each), the warp portal, the dissolve
// copies of each ship model with their glowing slice edge, and the death components each ship
// template carries (dissolve, small explosion, break-up stages).
#pragma once
#include <string>

namespace engine {
class GameObject;
}

namespace spacetd {

class ZBoozinga;
class EffectsManager;
class DissolveManager;

namespace EffectTemplates {

/// The explosion template of a kind ("SmallBoom", "BigBoom", ...); null for an unknown one.
engine::GameObject* Explosion(const std::string& kind);
/// Fills the six templates of the explosion manager.
void FillExplosions(ZBoozinga& booms);
/// Gives the effects manager its portal template.
void FillPortals(EffectsManager& effects);
/// Gives the dissolve manager its dummy and one dissolve template per ship model.
void FillDissolves(DissolveManager& dissolves);
/// The dissolve template of a ship model, built once ("Dissolve.Fighter").
engine::GameObject* DissolveTemplate(const std::string& model);
/// Adds the death components the asset names for the ship `shipName` (built from `model`).
void AddDeathEffects(engine::GameObject* ship, const std::string& shipName, const std::string& model);

}  // namespace EffectTemplates

}  // namespace spacetd
