// The round directors as the enemies reach them.
#include "enemies/RoundDirector.h"

#include "platform/engine/World.h"

namespace spacetd {

RoundDirector* RoundDirector::FindSurvival() {
  if (RoundDirector* director = survival_.Get()) return director;
  for (RoundDirector* director : engine::World::FindObjectsOfType<RoundDirector>(true)) {
    if (!director->ServesSurvival()) continue;
    survival_ = director;
    director->StartUp();
    return director;
  }
  return nullptr;
}

}  // namespace spacetd
