// Reading the fields that turret, ship and station assets share.
#include "core/AssetFields.h"

namespace spacetd {

// Turns asset text and layer numbers into the values the game uses, handing unusable input to the
// reader's Fail together with the field name. The names match exactly, case included, and a
// missing field counts as Hit.
EDamageType ReadDamageType(const engine::JsonReader& reader, const std::string& field) {
  std::string text = reader.String(field, "Hit");
  if (text == "Hit") return EDamageType::Hit;
  if (text == "Explosion") return EDamageType::Explosion;
  if (text == "Nuclear") return EDamageType::Nuclear;
  reader.Fail(field, "is not Hit, Explosion or Nuclear");
}

uint32_t ReadLayers(const engine::JsonReader& reader, const std::string& field, uint32_t fallback) {
  if (!reader.Has(field)) return fallback;
  uint32_t mask = 0;
  // Layers 0 and 3 give 1 | 8 = 9. A repeated layer changes nothing, and a list that is present
  // but empty gives 0, not the fallback.
  for (int layer : reader.Ints(field)) {
    // Checked before the shift, because shifting a 32-bit value by a negative count or by 32 and
    // more is undefined.
    if (layer < 0 || layer > 31) reader.Fail(field, "layers are 0 to 31");
    mask |= 1u << layer;
  }
  return mask;
}

}  // namespace spacetd
