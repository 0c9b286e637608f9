// StationColors.
#include "campaign2/StationColors.h"

#include "campaign2/StationMaterial.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace spacetd {

// As on the structures, the trim glows in its second colour: the renderer tints by "_MainColor".
void StationColors::SetColors(const std::shared_ptr<engine::Material>& mat1, const std::shared_ptr<engine::Material>& mat2) const {
  if (mat1) {
    mat1->SetColor("_MainColor", mainColor);
    mat1->SetColor("_SecondaryColor", secondaryColor);
  }
  if (mat2) {
    mat2->SetColor("_MainColor", mainColor);
    mat2->SetColor("_SecondaryColor", secondaryColorCutout);
    mat2->SetColor("_EmissionColor", secondaryColorCutout * 0.5f);
  }
}

void StationColors::SwapMaterials(const std::shared_ptr<engine::Material>& mat1, const std::shared_ptr<engine::Material>& mat2) {
  SwapStructureMaterials(*this, mainMaterial, cutoutMaterial, mat1, mat2);
}

}  // namespace spacetd
