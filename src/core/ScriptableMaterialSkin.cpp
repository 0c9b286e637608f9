// ScriptableMaterialSkin.
#include "core/ScriptableMaterialSkin.h"

#include "core/TurretSkin.h"
#include "platform/render/Material.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

// Chooses between a skin's two materials and loads them from the asset. Load insists on matDefault
// and leaves matColored optional, so Apply falls back to the default material when a colour is
// asked for but no coloured one exists. The glow colour is read from matDefault even when the
// coloured material is the one applied.
void ScriptableMaterialSkin::Apply(TurretSkin& skin, bool useColor) {
  const std::shared_ptr<engine::Material>& material = useColor && matColored ? matColored : matDefault;
  if (material) skin.ApplyMaterial(material, tileEmission, allowChangeTextures);
}

engine::Color ScriptableMaterialSkin::GetEmissionColor() const {
  return matDefault ? matDefault->GetColor("_EmissionColor") : engine::Color::white;
}

void ScriptableMaterialSkin::Load(const engine::JsonReader& reader) {
  ScriptableBasicSkin::Load(reader);
  allowChangeTextures = reader.Bool("allowChangeTextures", allowChangeTextures);
  tileEmission = reader.Bool("tileEmission", tileEmission);
  auto readMaterial = [&](const char* field) -> std::shared_ptr<engine::Material> {
    // An absent field gives null, while a field that is present but malformed fails the load.
    if (!reader.Has(field)) return nullptr;
    std::string error;
    // The material is named after skin and field, as in "Gold.matDefault".
    auto material = engine::Material::FromJson(reader.Json().at(field), name + "." + field, error);
    if (!material) reader.Fail(field, error);
    return material;
  };
  matDefault = readMaterial("matDefault");
  if (!matDefault) reader.Fail("matDefault", "is required");
  matColored = readMaterial("matColored");
}

}  // namespace spacetd
