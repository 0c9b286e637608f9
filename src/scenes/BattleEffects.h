// The battle scenes' effect services: explosions, warp portals, dissolve copies, instanced meshes.
#pragma once

namespace engine {
class GameObject;
}

namespace spacetd {

/// Tags `services` as the explosion service and gives it the explosion, portal and dissolve pools.
void BuildExplosions(engine::GameObject* services);

}  // namespace spacetd
