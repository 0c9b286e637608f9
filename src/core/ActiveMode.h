// Which mode the scene plays, told by what exists: a multiplayer match when the match hub is
// there, survival when a difficulty is selected, the second campaign when its controller is
// there, otherwise the first campaign. The hubs register themselves where they are told apart
// (MatchHub, Campaign2Hub), and the survival choice tells here which difficulty's rewards hold.
#pragma once
#include "core/Campaign2Hub.h"
#include "core/MatchHub.h"
#include "core/SurvivalRewards.h"

namespace spacetd {

class ActiveMode {
 public:
  static bool InMatch() { return MatchHub::Instance() != nullptr; }
  static bool InCampaign2() { return Campaign2Hub::Instance() != nullptr; }
  /// A survival difficulty is selected.
  static bool IsSurvival() { return survival_ != nullptr; }
  /// The selected difficulty's kill rewards; null outside survival.
  static const SurvivalRewards* Survival() { return survival_; }
  /// The survival choice calls it whenever its difficulty changes (null: survival off).
  static void SetSurvival(const SurvivalRewards* selected) { survival_ = selected; }

 private:
  static inline const SurvivalRewards* survival_ = nullptr;
};

inline bool IsFirstCampaign() { return !ActiveMode::IsSurvival() && !ActiveMode::InMatch() && !ActiveMode::InCampaign2(); }

}  // namespace spacetd
