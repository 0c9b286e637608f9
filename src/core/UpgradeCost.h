// UpgradeCost: one of the turret catalogue's two cost tables: per upgrade attribute, the share of
// a turret's price that its first level costs and the share each further level adds.
#pragma once
#include <utility>

namespace engine {
class JsonReader;
}

namespace spacetd {

/// Per attribute, a base cost factor and a per-level increment factor, times the turret's price.
struct UpgradeCost {
  float accuracy = 0.1f;
  float ammoSpeed = 0.1f;
  float ammoTurnSpeed = 0.1f;
  float damage = 0.1f;
  float fireRate = 0.1f;
  float heat = 0.1f;
  float heatCapacity = 0.2f;
  float incAccuracy = 0.05f;
  float incAmmoSpeed = 0.025f;
  float incAmmoTurnSpeed = 0.05f;
  float incDamage = 0.1f;
  float incFireRate = 0.1f;
  float incHeat = 0.05f;
  float incHeatCapacity = 0.025f;
  float incRotateSpeed = 0.01f;
  float rotateSpeed = 0.1f;

  /// The base and increment factors of the attribute with that upgrade id (0..9).
  std::pair<float, float> Factors(int upgradeId) const;
  /// Reads the factors; missing ones keep their defaults, negative ones are refused.
  void Load(const engine::JsonReader& reader);
};

}  // namespace spacetd
