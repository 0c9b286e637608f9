// TurretSkin.
#include "core/TurretSkin.h"

#include <algorithm>

#include "core/OptionalColor.h"
#include "core/ScriptableMaterialSkin.h"
#include "platform/render/Material.h"

namespace spacetd {

// Switches the renderers in defaultMeshes between a skin's materials and the model's own.
// InitDefaultSkin records the shared materials once, before a first skin goes on, and ApplyDefault
// puts them back by index, so defaultMeshes must keep its order in between. ActivateSkin reverts
// the worn skin before the next one is applied, and a null skin brings the recorded materials
// back.
void TurretSkin::ActivateSkin(ScriptableBasicSkin* skin, bool doCheck, bool useColor, const engine::Color& color) {
  engine::Color wanted = color;
  if (doCheck && skin && !skin->IsAvailable()) {
    if (!initialized || !SelectedSkin) return;
    skin = nullptr;
    useColor = false;
    wanted = engine::Color{0, 0, 0, 1};
  }
  // SelectedSkin still names the old skin here, so Revert has to run before it is replaced. The
  // defaults are recorded only while no skin is worn, otherwise a skin's materials could be taken
  // for the model's own.
  if (SelectedSkin)
    SelectedSkin->Revert(*this);
  else if (skin && !initialized)
    InitDefaultSkin();
  SelectedSkin = skin;
  SkinColor = wanted;
  UseColor = useColor;
  if (skin) {
    EmissionColor = skin->GetEmissionColor();
    skin->Apply(*this, useColor);
    if (useColor) ApplyColor(wanted);
  } else if (initialized) {
    EmissionColor = engine::Color::white;
    ApplyDefault();
  }
}

void TurretSkin::ApplyColor(const engine::Color& color) {
  SkinColor = color;
  for (const auto& mesh : defaultMeshes)
    if (engine::Renderer* renderer = mesh.Get()) renderer->material()->SetColor(color);
}

void TurretSkin::ApplyEmission(const engine::Color& color) {
  EmissionColor = color;
  for (const auto& mesh : defaultMeshes)
    if (engine::Renderer* renderer = mesh.Get()) renderer->material()->SetColor("_EmissionColor", color);
}

void TurretSkin::ApplyMaterial(const std::shared_ptr<engine::Material>& material, bool tileEmission, bool allowChange) {
  if (!material) return;
  auto inGroup = [](const std::vector<engine::Ref<engine::Renderer>>& group, const engine::Renderer* renderer) {
    return std::any_of(group.begin(), group.end(), [renderer](const auto& entry) { return entry.Get() == renderer; });
  };
  for (const auto& mesh : defaultMeshes) {
    engine::Renderer* renderer = mesh.Get();
    if (!renderer) continue;
    // Each renderer starts from the skin's own material, so applying again never compounds the tiling.
    auto own = std::make_shared<engine::Material>(*material);
    if (!emission.empty() && allowChange) own->SetTexture("_Emissive", emission);
    auto scale = [&](float multiplier) {
      // The factor multiplies the current scale, so a renderer listed in both groups gets both: 2
      // and 2 give 4.
      own->SetMainTextureScale(own->mainTextureScale() * multiplier);
      if (tileEmission) own->SetTextureScale("_Emissive", own->GetTextureScale("_Emissive") * multiplier);
    };
    if (inGroup(tilingMeshes, renderer)) scale(tilingMultiplier);
    if (inGroup(tilingMeshes2, renderer)) scale(tilingMultiplier2);
    renderer->SetMaterial(own);
  }
}

void TurretSkin::ApplyDefault() {
  // Stops at the shorter list, since SetDefaultMaterials accepts a list of any length.
  for (size_t i = 0; i < defaultMeshes.size() && i < defaultMaterials.size(); ++i)
    if (engine::Renderer* renderer = defaultMeshes[i].Get()) renderer->SetSharedMaterial(defaultMaterials[i]);
}

void TurretSkin::InitDefaultSkin() {
  if (initialized) return;
  defaultMaterials.clear();
  for (const auto& mesh : defaultMeshes) {
    engine::Renderer* renderer = mesh.Get();
    // A lost renderer still takes a null entry, which keeps the indexes of defaultMaterials and
    // defaultMeshes in step.
    defaultMaterials.push_back(renderer ? renderer->sharedMaterial() : nullptr);
  }
  initialized = true;
}

void TurretSkin::SetDefaultMaterials(const std::vector<std::shared_ptr<engine::Material>>& list) {
  // Marks the given list as recorded, so InitDefaultSkin will not overwrite it with what the
  // renderers wear.
  initialized = true;
  defaultMaterials = list;
}

const std::vector<std::shared_ptr<engine::Material>>& TurretSkin::GetDefaultMaterials() {
  InitDefaultSkin();
  return defaultMaterials;
}

}  // namespace spacetd
