// UpgradeCost.
#include "core/UpgradeCost.h"

#include "platform/storage/JsonReader.h"

namespace spacetd {

// Reads one cost table and gives the base and increment factors for an upgrade id, which
// UpgradeTurret turns into prices. The ids follow the order of UpgradeTurret::Attribute.
std::pair<float, float> UpgradeCost::Factors(int upgradeId) const {
  switch (upgradeId) {
    case 0: return {accuracy, incAccuracy};
    // Damage and DPS share one pair of factors, as heat per shot and heat per second do below.
    case 1:
    case 2: return {damage, incDamage};
    case 3: return {ammoSpeed, incAmmoSpeed};
    case 4: return {ammoTurnSpeed, incAmmoTurnSpeed};
    case 5: return {rotateSpeed, incRotateSpeed};
    case 6: return {fireRate, incFireRate};
    case 7: return {heatCapacity, incHeatCapacity};
    case 8:
    case 9: return {heat, incHeat};
    // An unknown id yields zero factors, so prices built from them are 0.
    default: return {0.0f, 0.0f};
  }
}

void UpgradeCost::Load(const engine::JsonReader& reader) {
  auto read = [&reader](const char* field, float& value) {
    value = reader.Float(field, value);
    // A negative factor would lead to a negative price.
    if (value < 0) reader.Fail(field, "must not be negative");
  };
  read("accuracy", accuracy);
  read("ammoSpeed", ammoSpeed);
  read("ammoTurnSpeed", ammoTurnSpeed);
  read("damage", damage);
  read("fireRate", fireRate);
  read("heat", heat);
  read("heatCapacity", heatCapacity);
  read("incAccuracy", incAccuracy);
  read("incAmmoSpeed", incAmmoSpeed);
  read("incAmmoTurnSpeed", incAmmoTurnSpeed);
  read("incDamage", incDamage);
  read("incFireRate", incFireRate);
  read("incHeat", incHeat);
  read("incHeatCapacity", incHeatCapacity);
  read("incRotateSpeed", incRotateSpeed);
  read("rotateSpeed", rotateSpeed);
}

}  // namespace spacetd
