// TurretState: the saved state of one turret, and its compact byte form sent between players.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/SaveRecord.h"
#include "core/SerializableColor.h"

namespace spacetd {

class TurretState {
 public:
  /// Number of upgrade levels, in the order of the upgrade attributes.
  static constexpr int kLevelCount = 10;
  /// Highest level the compact form carries (four bits).
  static constexpr int kMaxPackedLevel = 15;
  /// Highest skin index the compact form carries (seven bits).
  static constexpr int kMaxPackedSkin = 127;

  TurretState() = default;
  TurretState(const TurretState&) = default;
  TurretState& operator=(const TurretState&) = default;
  virtual ~TurretState() = default;

  /// The slot holds a turret; always true in the inventory.
  bool isEnabled = false;
  /// The catalogue name of the turret.
  NullableString turretName;
  int lvlAccuracy = 0;
  int lvlDamage = 0;
  int lvlDPS = 0;
  int lvlAmmoSpeed = 0;
  int lvlAmmoTurningSpeed = 0;
  int lvlRotateSpeed = 0;
  int lvlFireRate = 0;
  int lvlHeatCapacity = 0;
  int lvlHeatPerShot = 0;
  int lvlHeatPerSecond = 0;
  /// The selected skin's asset name; nullopt for none.
  NullableString skinName;
  bool useColor = false;
  SerializableColorPtr skinColor;
  SerializableColorPtr emissionColor;
  /// Inventory entries: 0 = not mounted, k = mounted in slot k - 1.
  int slotId = 0;

  /// A new record with every field; the colour records are shared, not copied.
  std::shared_ptr<TurretState> GetCopy() const;
  /// The sum of the ten levels: the turret's level shown in inventory lists.
  int GetLevel() const;

  /// The ten levels in attribute order: accuracy, damage, damage per second, ammo speed, ammo
  /// turning speed, rotate speed, fire rate, heat capacity, heat per shot, heat per second.
  std::array<int, kLevelCount> Levels() const;
  void SetLevels(const std::array<int, kLevelCount>& levels);

  /// The compact form: 12 bytes when a skin is named, else 6. `skinNames` is the scene's skin
  /// catalogue in order; a skin travels as its 1-based place there (0 = none or not found).
  std::vector<uint8_t> ToByteArray(const std::vector<std::string>& skinNames) const;
  /// Reads a compact form: levels and skin only (`isEnabled` false, no name, slot 0). Nothing for
  /// a malformed form: not 6 or 12 bytes long, or 6 bytes naming a skin.
  static std::optional<TurretState> FromByteArray(std::span<const uint8_t> bytes,
                                                  const std::vector<std::string>& skinNames);
};

using TurretStatePtr = std::shared_ptr<TurretState>;

}  // namespace spacetd
