// EnemyAssets: registers the enemy side's designer classes by name (behaviour state handlers and
// flock steering profiles), so controllers and profiles can name them. Safe to call again.
#pragma once

namespace spacetd {

class EnemyAssets {
 public:
  static void Register();
};

}  // namespace spacetd
