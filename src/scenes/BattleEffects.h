// The battle scenes' explosion pools until real effects exist: glowing spheres that fade out.
#pragma once

namespace engine {
class GameObject;
}

namespace spacetd {

/// Tags `services` as the explosion service and gives it one pooled template per explosion kind.
void BuildExplosions(engine::GameObject* services);

}  // namespace spacetd
