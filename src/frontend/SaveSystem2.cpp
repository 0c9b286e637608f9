// SaveSystem2: adding, trimming and deleting second-campaign saves, each change written through.
#include "frontend/SaveSystem2.h"

#include <algorithm>

#include "frontend/SettingsFlat.h"
#include "platform/storage/DataFolder.h"

namespace spacetd {

tavro::CampaignStateList SaveSystem2::list_;
std::vector<tavro::CampaignStatePtr> SaveSystem2::listAutoSaves_;
bool SaveSystem2::initiated_ = false;

std::string SaveSystem2::FilePath() { return engine::DataFolder::File(kFileName); }

void SaveSystem2::Init() {
  if (initiated_) return;
  initiated_ = true;
  list_ = tavro::CampaignStateList::LoadFromFile(FilePath());
  listAutoSaves_.clear();
  for (const tavro::CampaignStatePtr& state : list_.statesList)
    if (state->autoSave) listAutoSaves_.push_back(state);
}

// Descending by the date text, which sorts as the time it names (fixed-width digits). The newest
// goes in front first, so that a save made in the same second as others comes before them.
void SaveSystem2::SortNewest(std::vector<tavro::CampaignStatePtr>& states) {
  std::stable_sort(states.begin(), states.end(), [](const tavro::CampaignStatePtr& a, const tavro::CampaignStatePtr& b) {
    return a->dateTime > b->dateTime;
  });
}

bool SaveSystem2::AddState(const tavro::CampaignStatePtr& state) {
  Init();
  std::vector<tavro::CampaignStatePtr>& states = list_.statesList;
  if (!state->autoSave) {
    std::erase_if(states, [&state](const tavro::CampaignStatePtr& s) { return !s->autoSave && s->name == state->name; });
  } else if (SettingsFlat::AutosaveLimit > 0) {
    // The limit counts the earlier autosaves, so the nickname ends with one more than it.
    int kept = 0;
    std::vector<tavro::CampaignStatePtr> surplus;
    for (const tavro::CampaignStatePtr& s : listAutoSaves_) {
      if (s->nickName != state->nickName) continue;
      if (kept < SettingsFlat::AutosaveLimit)
        ++kept;
      else
        surplus.push_back(s);
    }
    auto isSurplus = [&surplus](const tavro::CampaignStatePtr& s) {
      return std::find(surplus.begin(), surplus.end(), s) != surplus.end();
    };
    std::erase_if(states, isSurplus);
    std::erase_if(listAutoSaves_, isSurplus);
  }
  states.insert(states.begin(), state);
  SortNewest(states);
  if (state->autoSave) {
    listAutoSaves_.insert(listAutoSaves_.begin(), state);
    SortNewest(listAutoSaves_);
  }
  return SaveToFile();
}

bool SaveSystem2::DeleteSave(const tavro::CampaignStatePtr& state) {
  Init();
  std::erase(list_.statesList, state);
  std::erase(listAutoSaves_, state);
  return SaveToFile();
}

bool SaveSystem2::SaveToFile() { return list_.SaveToFile(FilePath()); }

void SaveSystem2::Reset() {
  list_ = {};
  listAutoSaves_.clear();
  initiated_ = false;
}

}  // namespace spacetd
