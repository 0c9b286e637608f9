// Statics of the round directors' stand-ins.
#include "core/stubs/WaveSpawner.h"

namespace spacetd {

// Gives both round directors their starting state, which is static and so outlives a scene until
// something resets it. Survival begins unselected, because a null selectedProfile makes IsSurvival
// false.
ERoundState WaveSpawner::roundState = ERoundState::New;
int WaveSpawner::levelIndex = 0;
int WaveSpawner::roundIndex = 0;
int WaveSpawner::maxLevelIndex = 0;
int WaveSpawner::maxRoundIndex = 0;
engine::Color WaveSpawner::warpColor = engine::Color::white;
int WaveSpawner::zazuCount = 0;

ERoundState DynamicSpawner::roundState = ERoundState::New;
std::shared_ptr<SurvivalProfile> DynamicSpawner::selectedProfile;
std::vector<SurvivalProfile> DynamicSpawner::profiles;

}  // namespace spacetd
