// The enemy demonstration scene: the station with automatic turrets against scripted waves of
// pooled fighters in flocks, frigates and cruisers, until the station falls.
#pragma once

namespace spacetd {

void BuildEnemyDemoScene();

}  // namespace spacetd
