// CampaignSaveRow: a row of the main menu's load list that shows one second-campaign save. The
// load window makes the rows from its template and fills them; what a row shows of the ship is
// the second campaign's (SaveItem2).
#pragma once
#include "frontend/CampaignState.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace spacetd {

class LoadGame;

class CampaignSaveRow : public engine::Component {
 public:
  /// The menu whose Load2 the row's load button calls.
  engine::Ref<LoadGame> gameLoad;

  virtual void FillData(const tavro::CampaignStatePtr& save) = 0;
};

}  // namespace spacetd
