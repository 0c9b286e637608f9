// Statics of the survival director's stand-in.
#include "core/stubs/DynamicSpawner.h"

namespace spacetd {

ERoundState DynamicSpawner::RoundState = ERoundState::New;
std::shared_ptr<SurvivalProfile> DynamicSpawner::selectedProfile;
std::vector<SurvivalProfile> DynamicSpawner::profiles;

}  // namespace spacetd
