// RegionLocalization: the display names of the multiplayer server regions in one language.
#pragma once
#include <string>

#include "frontend/ProfileFields.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

class RegionLocalization {
 public:
  std::string auto_ = "Auto";
  std::string asia = "Asia";
  std::string australia = "Australia";
  std::string canadaEast = "Canada, East";
  std::string europe = "Europe";
  std::string india = "India";
  std::string japan = "Japan";
  std::string russiaWest = "Russia, West";
  std::string russiaEast = "Russia, East";
  std::string southAfrica = "South Africa";
  std::string southAmerica = "South America";
  std::string southKorea = "South Korea";
  std::string usaEast = "USA, East";
  std::string usaWest = "USA, West";
  std::string turkey = "Turkey";

  /// The name of a region code: empty is `auto`, a code of the table its name (exact match, so
  /// "EU" is not "eu"), "cn" "Chinese Mainland", anything else "unknown".
  std::string GetName(const std::string& code) const;

  /// Every name by its field name ("auto" for `auto_`, which C++ keeps as a keyword).
  static const ProfileFieldList<RegionLocalization>& TextFields();
  void Load(const engine::JsonReader& reader);
};

}  // namespace spacetd
