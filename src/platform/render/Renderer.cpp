// Renderer: shared and per-renderer materials.
#include "platform/render/Renderer.h"

namespace engine {

// Keeps materials and ownership flags in two parallel arrays that must stay the same length.
// Assigning a shared material clears a slot's flag; asking for an own material goes through
// OwnCopy, which clones once and sets it. This copy constructor shares the pointers with all flags
// cleared, while the original keeps its own flags, so its later edits to an owned material also
// show on the copy until the copy clones it.
Renderer::Renderer(const Renderer& other)
    : Component(other),
      shadowCastingMode(other.shadowCastingMode),
      receiveShadows(other.receiveShadows),
      sortingOrder(other.sortingOrder),
      materials_(other.materials_),
      owned_(other.materials_.size(), false) {}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  if (materials_.empty()) {
    materials_.push_back(std::move(material));
    owned_.push_back(false);
    return;
  }
  materials_[0] = std::move(material);
  owned_[0] = false;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  materials_ = std::move(materials);
  owned_.assign(materials_.size(), false);
}

// The index must be an existing slot. A set flag returns the stored material, so repeated calls do
// not clone again.
std::shared_ptr<Material> Renderer::OwnCopy(size_t index) {
  if (owned_[index]) return materials_[index];
  std::shared_ptr<Material> copy;
  if (materials_[index]) {
    copy = std::make_shared<Material>(*materials_[index]);
    copy->name = materials_[index]->name + " (Instance)";
  } else {
    copy = Material::Create("Standard", "Default (Instance)");
  }
  materials_[index] = copy;
  owned_[index] = true;
  return copy;
}

std::shared_ptr<Material> Renderer::material() {
  if (materials_.empty()) {
    materials_.push_back(nullptr);
    owned_.push_back(false);
  }
  return OwnCopy(0);
}

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
  SetSharedMaterial(std::move(material));
  // Set after SetSharedMaterial, which makes sure slot 0 exists and clears its flag.
  owned_[0] = true;
}

std::vector<std::shared_ptr<Material>> Renderer::materials() {
  for (size_t i = 0; i < materials_.size(); ++i) OwnCopy(i);
  return materials_;
}

Bounds Renderer::WorldBounds(const Bounds& local) const {
  const Matrix4 m = transform()->localToWorldMatrix();
  const Vector3 lo = local.min(), hi = local.max();
  // Starts as a zero-size box at corner 0 and grows. Under rotation any corner can become the
  // outermost, so all eight are transformed.
  Bounds out{Mat4::MultiplyPoint3x4(m, lo), Vector3(0.0f)};
  for (int corner = 1; corner < 8; ++corner) {
    // Bits 1, 2 and 4 choose x, y and z: corner 5 is (hi.x, lo.y, hi.z).
    const Vector3 p((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
    out.Encapsulate(Mat4::MultiplyPoint3x4(m, p));
  }
  return out;
}

}  // namespace engine
