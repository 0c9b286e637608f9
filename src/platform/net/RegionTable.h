// The room servers the client may use, by region code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Region {
  std::string code;
  std::string host;
  uint16_t port = 0;
};

class RegionTable {
 public:
  RegionTable() = default;
  explicit RegionTable(std::vector<Region> regions) : regions_(std::move(regions)) {}

  /// One region a line, "code host:port"; blank lines and lines starting with '#' are skipped.
  /// A bad line or a repeated code fails the whole text (with the line in `error`), so a
  /// half-read table never replaces a good one.
  static std::optional<RegionTable> Parse(std::string_view text, std::string* error = nullptr);

  /// Adds or replaces the region with that code.
  void Add(Region region);
  /// The region for `code`, which is cut at '/' first ("eu/*" finds "eu").
  const Region* Find(std::string_view code) const;
  const std::vector<Region>& Regions() const { return regions_; }
  bool Empty() const { return regions_.empty(); }

  /// `code` up to its first '/'.
  static std::string_view CutCode(std::string_view code);

 private:
  std::vector<Region> regions_;
};

}  // namespace engine
