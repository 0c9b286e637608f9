// The first campaign's position and the counts of its launched ships.
#include "core/CampaignProgress.h"

namespace spacetd {

// Counts what a round has in flight, ships under one mutex and cube parts under another, so the
// two never wait for each other. Level names are resolved through a function that a catalogue
// registers and later withdraws.
void CampaignProgress::IncShips() {
  std::lock_guard<std::mutex> lock(lockObj);
  ++shipsInProcess;
}

void CampaignProgress::DecShips() {
  std::lock_guard<std::mutex> lock(lockObj);
  --shipsInProcess;
}

void CampaignProgress::IncZazu(int amount) {
  std::lock_guard<std::mutex> lock(lockZazu);
  zorgsAmount += amount;
}

void CampaignProgress::DecZazu() {
  std::lock_guard<std::mutex> lock(lockZazu);
  --zorgsAmount;
}

int CampaignProgress::LevelIndexOf(const std::string& levelName) { return lookup_ ? lookup_(levelName) : -1; }

void CampaignProgress::SetLevelLookup(const void* owner, LevelLookup lookup) {
  lookupOwner_ = owner;
  lookup_ = std::move(lookup);
}

void CampaignProgress::ClearLevelLookup(const void* owner) {
  // If a new catalogue registers before the old one withdraws, the old one's call must leave the
  // new look-up in place.
  if (lookupOwner_ != owner) return;
  lookupOwner_ = nullptr;
  lookup_ = nullptr;
}

}  // namespace spacetd
