// The parts of a ship asset that only some ships have: the beam weapons and the cube enemies.
// Read and built beside the rest of a ship asset.
#pragma once
#include <string>

#include "enemies/ShipPrefab.h"

namespace engine {
class GameObject;
class JsonReader;
}  // namespace engine

namespace spacetd {

class SpaceShip;

inline bool IsBeamClass(const std::string& name) {
  return name == "BotLaserWeapon" || name == "BotLaser2Weapon" || name == "BossLaserWeapon";
}
inline bool IsCubeClass(const std::string& name) {
  return name == "ZazuShip" || name == "ZazuBoss" || name == "ZazuCharger" || name == "ZazuHealer";
}

void ReadBeamData(const engine::JsonReader& reader, ShipBeamData& beam);
void ReadCubeData(const engine::JsonReader& reader, const std::string& className, const std::string& shipName,
                  ShipCubeData& cube);
/// The beam weapon on `holder`; its beam and charge templates are made under `prefix`.
void AddBeamWeapon(engine::GameObject* holder, const ShipWeaponData& w, const std::string& prefix);
/// The charging figure of a charged beam (an inactive template): its lines meet after `chargeTime`.
engine::GameObject* ChargeFigure(const std::string& name, const ShipChargeFigureData& figure, float chargeTime);
/// The cube component of the asset's class, with its core, shield and children.
SpaceShip* AddCube(engine::GameObject* root, const ShipPrefab& data);
/// Checks the worm's own data ("worm": cells, spacing, scare health, models).
void CheckWormData(const engine::JsonReader& reader);
/// The worm: head with its mouth beam, the body chain of cells, the exhaust.
SpaceShip* AddWorm(engine::GameObject* root, const ShipPrefab& data);
/// Where the ship's model goes: the turning core of a cube that has one, else the ship itself.
engine::GameObject* ModelHolder(engine::GameObject* root);

}  // namespace spacetd
