// MatchAssets: registers the match's designer classes by name (the network behaviour states of
// the warp-gate ships), so animator controllers can name them. Safe to call again.
#pragma once

namespace spacetd {

class MatchAssets {
 public:
  static void Register();
};

}  // namespace spacetd
