// The bullet job demo scene: thousands of bullets in a box of rocks, moved either by one component
// each or by parallel jobs with one batch of ray casts; two buttons switch between the variants.
#pragma once

namespace spacetd {

void BuildBulletJobsScene();

}  // namespace spacetd
