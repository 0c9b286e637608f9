// StationSetup.
#include "core/StationSetup.h"

#include <algorithm>

namespace spacetd {

// Settles a match station on one spot set by walking all sets once: the matching set is shown and
// registered, and the others are taken out of the explosion boxes and destroyed. If no set
// matches, listSpots keeps its earlier content.
void StationSetup::InitMultiplayer(int playersCount) {
  for (MultiplayerSpots& set : multiplayer) {
    bool chosen = set.playersCount == playersCount;
    if (chosen) listSpots = set.listSpots;
    for (const auto& entry : set.activateSpots) {
      engine::GameObject* spot = entry.Get();
      if (!spot) continue;
      engine::Transform* box = &spot->transform();
      auto at = std::find_if(explosionCubes.begin(), explosionCubes.end(), [box](const auto& t) { return t.Get() == box; });
      if (!chosen) {
        // Removed from the list before the object is destroyed, so no box entry is left pointing
        // at a destroyed spot.
        if (at != explosionCubes.end()) explosionCubes.erase(at);
        engine::Destroy(spot);
        continue;
      }
      // The search above keeps a spot that is already a box from being listed twice.
      if (at == explosionCubes.end()) explosionCubes.push_back(box);
      if (engine::GameObject* parent = spot->parent(); parent && !parent->activeSelf()) parent->SetActive(true);
      spot->SetActive(true);
    }
  }
}

}  // namespace spacetd
