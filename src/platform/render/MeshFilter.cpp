// MeshFilter: shared and own meshes.
#include "platform/render/MeshFilter.h"

#include "platform/engine/Log.h"
#include "platform/render/MeshLibrary.h"

namespace engine {

// Points a filter at a shared library mesh, or gives it a private copy on first request and keeps
// that copy until another shared mesh is assigned.
bool MeshFilter::SetSharedMesh(const std::string& libraryName) {
  std::shared_ptr<Mesh> found = MeshLibrary::Get(libraryName);
  if (!found) {
    Log::Warning("no mesh named " + libraryName);
    return false;
  }
  SetSharedMesh(std::move(found));
  return true;
}

std::shared_ptr<Mesh> MeshFilter::mesh() {
  if (owned_) return sharedMesh_;
  auto copy = sharedMesh_ ? std::make_shared<Mesh>(*sharedMesh_) : std::make_shared<Mesh>();
  if (sharedMesh_) copy->name = sharedMesh_->name + " (Instance)";
  // From here sharedMesh() returns the copy as well.
  sharedMesh_ = copy;
  owned_ = true;
  return copy;
}

}  // namespace engine
