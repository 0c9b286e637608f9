// PeerDrops: what the match throws away of other players' traffic (a list whose count passes its
// bytes, an index past a table, a stream from a player who does not control the view), counted
// by kind. Each kind's first drop is logged and then every doubling of its count, so forged
// traffic shows in the log without flooding it.
#pragma once
#include <string>

namespace spacetd {

class PeerDrops {
 public:
  /// Counts one drop of `kind`; `detail` goes into the log line when one is written.
  static void Drop(const std::string& kind, const std::string& detail = {});
  static int Count(const std::string& kind);
  static void Reset();
};

}  // namespace spacetd
