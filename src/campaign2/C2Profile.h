// C2Profile: one chapter of the second campaign (a file of "Campaign2/Chapters"): its title, its
// rounds, the chapter after it and the kinds of enemy ship its waves are bought from.
//
//   {"name": "Chapter1", "title": "Frontier", "maxRounds": 20, "nextCampaign": "Chapter2",
//    "minRoundForModules": 0, "ships": [{"ship": "Ships/Fighter", "shipPoints": 1, "chance": 1}]}
#pragma once
#include <string>
#include <vector>

#include "platform/storage/ScriptableObject.h"

namespace spacetd {

/// A kind of enemy ship a chapter's waves may hold.
struct C2ShipProfile {
  std::string ship;
  /// What one ship costs of a wave's points; above 0.
  float shipPoints = 1;
  float chance = 1;
};

class C2Profile : public engine::ScriptableObject {
 public:
  std::string profileName;
  std::string title;
  int maxRounds = 20;
  /// The chapter played after the last round; empty for none.
  std::string nextCampaign;
  int minRoundForModules = 0;
  /// Points of a round's first wave, and what each later round adds.
  float wavePoints = 40;
  float wavePointsInc = 2;
  std::vector<C2ShipProfile> ships;
  /// The round now selected in this chapter.
  int RoundIndex = 0;

  /// Refuses a chapter that cannot field a wave: no kinds of ship, or a kind costing 0 points.
  void Load(const engine::JsonReader& reader) override;
  /// "{title}, {Round} #{round + 1}", with the current language's word for a round.
  std::string GetName(int round) const;
};

}  // namespace spacetd
