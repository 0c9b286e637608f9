// Renderer: the base of components that draw with materials (meshes, lines, trails, glowing lines).
#pragma once
#include <memory>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/render/Material.h"

namespace engine {

enum class EShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

/// Materials are shared by default: sharedMaterial() is the material as assigned, used by every
/// renderer that was given it. material() gives this renderer its own copy the first time it is
/// called and the same copy afterwards, so per-object changes ("_HeatPower" on one turret) stay
/// on that object. A copy of the renderer (Instantiate) starts sharing whatever the original
/// used, its copy included, and makes its own copy again on its first material() call.
/// Switching a renderer off is SetEnabled(false): it leaves the registry and is not drawn.
class Renderer : public Component {
 public:
  Renderer() = default;
  Renderer(const Renderer& other);

  std::shared_ptr<Material> sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
  void SetSharedMaterial(std::shared_ptr<Material> material);
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);

  /// This renderer's own copy of its first material (a new "Standard" one when it has none).
  std::shared_ptr<Material> material();
  /// Uses `material` as this renderer's own material (no copy is made of it).
  void SetMaterial(std::shared_ptr<Material> material);
  /// Own copies of every material.
  std::vector<std::shared_ptr<Material>> materials();

  /// World-space box around what is drawn.
  virtual Bounds bounds() const = 0;

  EShadowCastingMode shadowCastingMode = EShadowCastingMode::On;
  bool receiveShadows = true;
  /// Draw order among transparent renderers of equal queue; higher draws later.
  int sortingOrder = 0;

 protected:
  /// The box around local-space bounds after the object's local-to-world transform.
  Bounds WorldBounds(const Bounds& local) const;

 private:
  std::shared_ptr<Material> OwnCopy(size_t index);

  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<bool> owned_;  // per slot: the material is this renderer's own copy
};

}  // namespace engine
