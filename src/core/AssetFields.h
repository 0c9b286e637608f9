// Reading the fields that turret, ship and station assets share.
#pragma once
#include <cstdint>
#include <string>

#include "core/EDamageType.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

/// "Hit", "Explosion" or "Nuclear" (default Hit).
EDamageType ReadDamageType(const engine::JsonReader& reader, const std::string& field);
/// A list of layer numbers 0..31 as a mask; `fallback` when the field is missing.
uint32_t ReadLayers(const engine::JsonReader& reader, const std::string& field, uint32_t fallback);

}  // namespace spacetd
