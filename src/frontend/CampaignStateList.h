// CampaignStateList: every save of the second campaign, newest first, as "saves2.bin" holds it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/CampaignState.h"
#include "platform/serial/NrbfValue.h"

namespace spacetd::tavro {

class CampaignStateList {
 public:
  std::vector<CampaignStatePtr> statesList;

  const std::vector<CampaignStatePtr>& States() const { return statesList; }

  /// The list in the file. A missing file gives an empty list; so does a file that is not a
  /// second-campaign save list, which is first moved aside (path + ".bad") so that the next write
  /// cannot destroy what it may still hold.
  static CampaignStateList LoadFromFile(const std::string& path);
  /// Replaces the file atomically: on failure the old file stays whole, `error` says why and the
  /// result is false.
  bool SaveToFile(const std::string& path, std::string* error = nullptr) const;

  /// The file's bytes (MS-NRBF), and the list back from them; Parse throws engine::NrbfError.
  /// Both go record by record; Parse hands whatever is not laid out as ToBytes lays it out (or
  /// is damaged) to ParseThroughGraph, which reads the general object graph and decides.
  std::vector<uint8_t> ToBytes() const;
  static CampaignStateList Parse(const std::vector<uint8_t>& bytes);
  static CampaignStateList ParseThroughGraph(const std::vector<uint8_t>& bytes);
  /// The list as a general object graph, and the bytes NrbfWriter makes of it: the same bytes as
  /// ToBytes, which writes the records directly (the tests hold the two together).
  engine::NrbfValue ToGraph() const;
  std::vector<uint8_t> ToBytesThroughGraph() const;
};

}  // namespace spacetd::tavro
