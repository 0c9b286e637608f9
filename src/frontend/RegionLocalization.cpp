// Region names by code.
#include "frontend/RegionLocalization.h"

#include <utility>
#include <vector>

namespace spacetd {

// Ties each region name to two keys, a field name for loading and a region code for lookup. Load
// hands the TextFields list to LoadProfileTexts to fill the strings, and GetName reads them back
// through a code table of its own.
const ProfileFieldList<RegionLocalization>& RegionLocalization::TextFields() {
  static const ProfileFieldList<RegionLocalization> fields = {
      {"auto", &RegionLocalization::auto_},
      {"asia", &RegionLocalization::asia},
      {"australia", &RegionLocalization::australia},
      {"canadaEast", &RegionLocalization::canadaEast},
      {"europe", &RegionLocalization::europe},
      {"india", &RegionLocalization::india},
      {"japan", &RegionLocalization::japan},
      {"russiaWest", &RegionLocalization::russiaWest},
      {"russiaEast", &RegionLocalization::russiaEast},
      {"southAfrica", &RegionLocalization::southAfrica},
      {"southAmerica", &RegionLocalization::southAmerica},
      {"southKorea", &RegionLocalization::southKorea},
      {"usaEast", &RegionLocalization::usaEast},
      {"usaWest", &RegionLocalization::usaWest},
      {"turkey", &RegionLocalization::turkey},
  };
  return fields;
}

// Codes and field names differ, so a new region needs an entry in both tables. For example "us"
// gives usaEast, "usw" gives usaWest and "ru" gives russiaWest.
std::string RegionLocalization::GetName(const std::string& code) const {
  if (code.empty()) return auto_;
  static const std::vector<std::pair<const char*, std::string RegionLocalization::*>> codes = {
      {"asia", &RegionLocalization::asia},         {"au", &RegionLocalization::australia},
      {"cae", &RegionLocalization::canadaEast},    {"eu", &RegionLocalization::europe},
      {"in", &RegionLocalization::india},          {"jp", &RegionLocalization::japan},
      {"ru", &RegionLocalization::russiaWest},     {"rue", &RegionLocalization::russiaEast},
      {"za", &RegionLocalization::southAfrica},    {"sa", &RegionLocalization::southAmerica},
      {"kr", &RegionLocalization::southKorea},     {"us", &RegionLocalization::usaEast},
      {"usw", &RegionLocalization::usaWest},       {"tr", &RegionLocalization::turkey},
  };
  // Whole strings are compared, so "ru" and "rue" stay apart whatever their order in the table.
  for (const auto& [known, member] : codes)
    if (code == known) return this->*member;
  // This name is a fixed text with no field behind it, so Load cannot translate it.
  if (code == "cn") return "Chinese Mainland";
  return "unknown";
}

void RegionLocalization::Load(const engine::JsonReader& reader) { LoadProfileTexts(*this, reader, TextFields()); }

}  // namespace spacetd
