// Reading helpers shared by the round assets (tasks, story events).
#pragma once
#include <string>

#include "core/EOwner.h"

namespace engine {
class JsonReader;
}  // namespace engine

namespace spacetd {

/// A ship type by its name ("Fighter"); `fallback` when the field is absent; a bad name fails
/// the asset.
EOwner ReadOwner(const engine::JsonReader& reader, const std::string& field, EOwner fallback);

/// Makes the task and story-event classes known to the asset loader; once, before any loads.
void RegisterRoundAssets();

}  // namespace spacetd
