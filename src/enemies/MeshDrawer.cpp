// MeshDrawer.
#include "enemies/MeshDrawer.h"

#include <algorithm>

#include "platform/render/Graphics.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace spacetd {

namespace {
// Keeps one mesh and material pair on screen for many transforms, in one of two modes fixed at
// construction. Instanced mode holds parallel lists of transforms and matrices: registering adds
// to both, a refresh recomputes the matrices, and drawing submits them in chunks. Pooled mode
// holds pairs of a source transform and a plain copy, and syncing moves the copies. A drawer has a
// pooler exactly in pooled mode, and registering and deregistering branch on it.
engine::Matrix4 Placement(const engine::Transform& t) { return engine::Mat4::TRS(t.position(), t.rotation(), t.lossyScale()); }
}  // namespace

PooledObject::PooledObject(engine::Transform* source, engine::GameObject* copy)
    : transform(source), pooledObject(copy), t2(copy ? &copy->transform() : nullptr) {
  // Placed before it is shown, so the copy does not appear at an old position.
  Sync();
  if (copy) copy->SetActive(true);
}

void PooledObject::Sync() {
  engine::Transform* source = transform.Get();
  engine::Transform* shown = t2.Get();
  // A source or copy that no longer exists leaves the pair untouched.
  if (!source || !shown) return;
  shown->SetPositionAndRotation(source->position(), source->rotation());
  shown->SetLocalScale(source->localScale());
}

bool MeshDrawer::UsesPooler(bool forceToPooler) { return forceToPooler || !engine::Graphics::supportsInstancing; }

MeshDrawer::MeshDrawer(std::shared_ptr<engine::Mesh> meshIn, std::shared_ptr<engine::Material> materialIn, bool forceToPooler,
                       const engine::Vector3& scale)
    : mesh(std::move(meshIn)), material(std::move(materialIn)) {
  if (!UsesPooler(forceToPooler)) return;
  engine::GameObject* shown = engine::GameObject::Create(mesh ? mesh->name : std::string("Mesh"));
  auto* renderer = shown->AddComponent<engine::MeshRenderer>();
  renderer->SetSharedMaterial(material);
  renderer->receiveShadows = false;
  renderer->shadowCastingMode = engine::EShadowCastingMode::Off;
  shown->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
  shown->transform().SetLocalScale(scale);
  // The template serves as the model for the copies, so it stays hidden itself.
  shown->SetActive(false);
  copyTemplate_ = shown;
  pooler_ = std::make_unique<ZPoolerObjects>(shown, 1);
}

MeshDrawer::~MeshDrawer() = default;

void MeshDrawer::Register(engine::Transform* instance) {
  if (!instance) return;
  if (pooler_) {
    pooledList.emplace_back(instance, pooler_->GetPooledObject());
    return;
  }
  listTransform.emplace_back(instance);
  // Gives the object a matrix at once, so it can be drawn before the next refresh.
  listMatrix.push_back(Placement(*instance));
}

void MeshDrawer::Deregister(engine::Transform* instance) {
  if (pooler_) {
    auto found = std::find_if(pooledList.begin(), pooledList.end(), [&](const PooledObject& p) { return p.transform.Get() == instance; });
    if (found == pooledList.end()) return;
    // The entry is the link to the copy, so the copy is hidden before the entry is erased.
    if (engine::GameObject* copy = found->pooledObject.Get()) copy->SetActive(false);
    pooledList.erase(found);
    return;
  }
  // Only a registered transform takes a matrix with it: the two lists stay the same length, and
  // the next refresh rewrites every matrix from the transforms in order.
  auto found = std::find_if(listTransform.begin(), listTransform.end(), [&](const auto& t) { return t.Get() == instance; });
  if (found == listTransform.end()) return;
  listTransform.erase(found);
  if (!listMatrix.empty()) listMatrix.pop_back();
}

void MeshDrawer::RefreshMatrices() {
  // Ensures one matrix per transform before the loop indexes both lists.
  listMatrix.resize(listTransform.size());
  for (size_t i = 0; i < listTransform.size(); ++i)
    if (engine::Transform* t = listTransform[i].Get()) listMatrix[i] = Placement(*t);
}

void MeshDrawer::SyncCopies() {
  for (PooledObject& object : pooledList) object.Sync();
}

bool MeshDrawer::Draw() const { return DrawInstanced(mesh, material, listMatrix); }

bool MeshDrawer::DrawInstanced(const std::shared_ptr<engine::Mesh>& mesh, const std::shared_ptr<engine::Material>& material,
                               const std::vector<engine::Matrix4>& matrices) {
  if (matrices.empty()) return false;
  constexpr size_t kChunk = engine::Graphics::kMaxInstancesPerCall;
  if (matrices.size() <= kChunk) return engine::Graphics::DrawMeshInstanced(mesh, material, matrices);
  // More instances than one call takes: as many calls as needed.
  bool drawn = true;
  std::vector<engine::Matrix4> chunk;
  // If the limit were 1000, for example, 2500 matrices would go out as 1000, 1000 and 500.
  for (size_t first = 0; first < matrices.size(); first += kChunk) {
    chunk.assign(matrices.begin() + static_cast<std::ptrdiff_t>(first),
                 matrices.begin() + static_cast<std::ptrdiff_t>(std::min(matrices.size(), first + kChunk)));
    // The call stands left of &&, so one refused chunk does not stop the rest; the result is true
    // when all succeeded.
    drawn = engine::Graphics::DrawMeshInstanced(mesh, material, chunk) && drawn;
  }
  return drawn;
}

void MeshDrawer::Clear() {
  // The pool is cleared first, then the template its copies were made from is destroyed.
  if (pooler_) pooler_->Clear();
  pooledList.clear();
  if (engine::GameObject* shown = copyTemplate_.Get()) engine::DestroyImmediate(shown);
}

}  // namespace spacetd
