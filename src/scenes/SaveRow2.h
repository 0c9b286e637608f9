// The load list's row template for second-campaign saves (a SaveItem2).
#pragma once

namespace engine {
class GameObject;
}

namespace spacetd {

/// An inactive row under `parent`: title, nickname, date, money, score, the ship's colours and
/// module icons, the occupied turret spots, load and delete.
engine::GameObject* BuildSaveRow2(engine::GameObject* parent);

}  // namespace spacetd
