// Turret skins: the catalogue's 1-based indices, availability by completed levels, swapping a
// model's materials and back, tiling that never compounds, colours by exact and near equality,
// and the skin a turret's saved record or a bot's bytes carry.
#include "CombatFixture.h"
#include "core/SkinsManager.h"
#include "core/TurretSkin.h"
#include "core/UpgradeTurret.h"
#include "core/Notifier.h"
#include "core/TurretState.h"
#include "platform/render/MeshRenderer.h"
#include "platform/storage/Resources.h"
#include "rounds/LevelLibrary.h"

namespace spacetd::test {
namespace {

const engine::Color kRed{229 / 255.0f, 57 / 255.0f, 53 / 255.0f, 1};      // the first default colour
const engine::Color kGreenGlow{118 / 255.0f, 1, 3 / 255.0f, 1};          // unlocked by Level02

class SkinTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(SPACETD_SOURCE_DIR "/assets");
    PlayerController::notifier = std::make_shared<Notifier>();
    engine::GameObject::Create("Levels")->AddComponent<LevelLibrary>();
    skins = engine::GameObject::Create("Skins")->AddComponent<SkinsManager>();
  }
  void TearDown() override {
    PlayerController::notifier = nullptr;
    CombatTest::TearDown();
    engine::Resources::SetRoot("");
    engine::Resources::UnloadAll();
  }

  // A model of two renderers in its own materials; the first is in the tiling group.
  UpgradeTurret* MakeTurret() {
    engine::GameObject* root = engine::GameObject::Create("Model");
    auto* turret = root->AddComponent<UpgradeTurret>();
    auto* look = root->AddComponent<TurretSkin>();
    look->emission = "vents_glow";
    for (int i = 0; i < 2; ++i) {
      auto* renderer = engine::GameObject::Create("Part " + std::to_string(i), root)->AddComponent<engine::MeshRenderer>();
      auto own = engine::Material::Create("Standard", "own " + std::to_string(i));
      own->SetColor(engine::Color::gray);
      renderer->SetSharedMaterial(own);
      look->defaultMeshes.push_back(renderer);
    }
    look->tilingMeshes.push_back(look->defaultMeshes[0]);
    return turret;
  }
  static engine::Renderer& Part(UpgradeTurret& turret, size_t i) { return *turret.GetTurretSkin()->defaultMeshes[i].Get(); }
  static void Complete(const char* level) { engine::ProtectedPrefs::SetInt(std::string("completed_") + level, 1); }

  SkinsManager* skins = nullptr;
};

TEST_F(SkinTest, SkinsTravelAsTheirOneBasedPlaceZeroMeaningNone) {
  ASSERT_EQ(skins->turretSkins.size(), 5u);
  EXPECT_EQ(skins->GetSkinByIndex(0), nullptr);
  EXPECT_EQ(skins->GetNameByIndex(1), "Gold");
  EXPECT_EQ(skins->GetSkinByIndex(3), skins->GetSkinByName("Plasma"));
  EXPECT_EQ(skins->GetNameByIndex(4), "Steel");
  EXPECT_EQ(skins->GetSkinByIndex(5), skins->GetSkinByName("Copper"));
  EXPECT_EQ(skins->GetSkinByIndex(6), nullptr);
  EXPECT_EQ(skins->GetIndexByName("Carbon"), 2);
  EXPECT_EQ(skins->GetIndexByName("Chrome"), 0);
  skins->turretSkins.pop_back();
  EXPECT_EQ(skins->GetSkinByIndex(5), nullptr);
  EXPECT_FALSE(skins->GetNameByIndex(5).has_value());
}

/// The names of the skins on offer, in catalogue order; "none" when none is.
std::string Offered(const SkinsManager& skins) {
  auto open = skins.GetAvailableSkins();
  if (!open) return "none";
  std::string names;
  for (const ScriptableBasicSkin* skin : *open) names += (names.empty() ? "" : " ") + skin->name;
  return names;
}

TEST_F(SkinTest, ASkinIsAvailableOnceItsLevelIsBehindThePlayer) {
  // A new player has the starter skins (Steel, Copper) and no level skin.
  WaveSpawner::maxLevelIndex = 0;
  EXPECT_EQ(Offered(*skins), "Steel Copper");
  WaveSpawner::maxLevelIndex = 2;
  EXPECT_EQ(Offered(*skins), "Gold Carbon Steel Copper");  // Plasma needs the third level finished

  // Survival asks whether the level was completed.
  DynamicSpawner::selectedProfile = std::make_shared<DifficultProfile>();
  EXPECT_EQ(Offered(*skins), "Steel Copper");
  Complete("Level02");
  EXPECT_EQ(Offered(*skins), "Carbon Steel Copper");

  // With no starter skin in the catalogue, nothing at all is on offer: none, not an empty list.
  std::erase_if(skins->turretSkins, [](const auto& skin) { return skin->checkType == ESkinCheck::Always; });
  DynamicSpawner::selectedProfile = nullptr;
  WaveSpawner::maxLevelIndex = 0;
  EXPECT_EQ(Offered(*skins), "none");
  EXPECT_FALSE(skins->GetAvailableSkins().has_value());
}

TEST_F(SkinTest, ColoursMatchExactlyAndGlowsUpToRounding) {
  EXPECT_TRUE(skins->IsColorAvailable(kRed));
  EXPECT_FALSE(skins->IsColorAvailable({kRed.r + 1e-6f, kRed.g, kRed.b, 1}));
  engine::Color nearly{kGreenGlow.r, kGreenGlow.g - 1e-6f, kGreenGlow.b, 1};
  EXPECT_FALSE(skins->IsEmissionAvailable(nearly));  // its level is not completed yet
  EXPECT_EQ(skins->GetAvailableEmission().size(), 3u);
  Complete("Level02");
  EXPECT_TRUE(skins->IsEmissionAvailable(nearly));
  EXPECT_FALSE(skins->IsEmissionAvailable({kGreenGlow.r, kGreenGlow.g - 1e-3f, kGreenGlow.b, 1}));
  EXPECT_TRUE(skins->IsEmissionAvailable(engine::Color::white));
  EXPECT_EQ(skins->GetAvailableEmission().size(), 4u);
}

TEST_F(SkinTest, AMaterialSkinSwapsTheModelAndTilesWithoutCompounding) {
  UpgradeTurret* turret = MakeTurret();
  auto own0 = Part(*turret, 0).sharedMaterial();
  auto* carbon = static_cast<ScriptableMaterialSkin*>(skins->GetSkinByName("Carbon"));
  carbon->matDefault->SetMainTextureScale({1.5f, 1.5f});
  for (int time = 0; time < 2; ++time) {
    turret->ApplySkin(carbon, false);
    EXPECT_EQ(Part(*turret, 0).sharedMaterial()->mainTextureScale(), engine::Vector2(3, 3));
    EXPECT_EQ(Part(*turret, 1).sharedMaterial()->mainTextureScale(), engine::Vector2(1.5f, 1.5f));
    EXPECT_EQ(Part(*turret, 0).sharedMaterial()->GetTexture("_Emissive"), "vents_glow");
  }
  // Tinting the copy leaves the skin's own material alone.
  turret->ApplySkin(carbon, true, kRed, false);
  EXPECT_EQ(Part(*turret, 1).sharedMaterial()->color(), kRed);
  EXPECT_NE(carbon->matColored->color(), kRed);
  EXPECT_EQ(turret->GetTurretSkin()->EmissionColor, carbon->GetEmissionColor());

  turret->ApplySkin(nullptr, false);
  EXPECT_EQ(Part(*turret, 0).sharedMaterial(), own0);
  EXPECT_EQ(turret->GetTurretSkin()->EmissionColor, engine::Color::white);
}

// A skin the player can no longer use (a save from another profile): a skinned turret goes back
// to its own look, an unskinned one stays as it is.
TEST_F(SkinTest, AskingForALockedSkinRevertsOnlyASkinnedTurret) {
  ScriptableBasicSkin* plasma = skins->GetSkinByName("Plasma");
  ASSERT_FALSE(plasma->IsAvailable());
  UpgradeTurret* plain = MakeTurret();
  auto own = Part(*plain, 0).sharedMaterial();
  plain->ApplySkin(plasma, true);
  EXPECT_EQ(plain->GetTurretSkin()->SelectedSkin, nullptr);
  EXPECT_EQ(Part(*plain, 0).sharedMaterial(), own);

  UpgradeTurret* skinned = MakeTurret();
  auto ownSkinned = Part(*skinned, 0).sharedMaterial();
  skinned->ApplySkin(plasma, false);
  skinned->ApplySkinEmission(kGreenGlow);
  skinned->ApplySkin(plasma, true);
  TurretSkin& look = *skinned->GetTurretSkin();
  EXPECT_EQ(look.SelectedSkin, nullptr);
  EXPECT_EQ(look.EmissionColor, engine::Color::white);
  EXPECT_EQ(Part(*skinned, 0).sharedMaterial(), ownSkinned);
  EXPECT_FALSE(look.UseColor);
}

TEST_F(SkinTest, AnUnlockedSkinIsAnnouncedOnce) {
  EXPECT_FALSE(skins->GetNotifySkins().has_value());
  WaveSpawner::maxLevelIndex = 1;
  auto notify = skins->GetNotifySkins();
  ASSERT_TRUE(notify.has_value());
  ASSERT_EQ(notify->size(), 1u);
  (*notify)[0]->SetNotified();
  EXPECT_TRUE(PlayerController::notifier->HasTag("skin_Gold"));
  EXPECT_FALSE(skins->GetNotifySkins().has_value());
}

TEST_F(SkinTest, ARecordCarriesTheSkinColourAndGlowThatAreStillAvailable) {
  Complete("Level02");
  DynamicSpawner::selectedProfile = std::make_shared<DifficultProfile>();
  UpgradeTurret* worn = MakeTurret();
  worn->damage.isEnabled = true;
  worn->damage.level = 3;
  worn->ApplySkin(skins->GetSkinByName("Carbon"), true, kRed, true);
  worn->ApplySkinEmission(kGreenGlow);
  TurretState record;
  worn->SaveDataToState(record);
  EXPECT_EQ(record.turretName, "Model");
  EXPECT_EQ(record.lvlDamage, 3);
  EXPECT_EQ(record.skinName, "Carbon");
  EXPECT_TRUE(record.useColor);
  ASSERT_TRUE(record.skinColor && record.emissionColor);
  EXPECT_EQ(record.emissionColor->GetColor(), kGreenGlow);

  UpgradeTurret* loaded = MakeTurret();
  loaded->damage.isEnabled = true;
  loaded->LoadDataFromState(record);
  TurretSkin& look = *loaded->GetTurretSkin();
  EXPECT_EQ(loaded->damage.level, 3);
  EXPECT_EQ(look.SelectedSkin, skins->GetSkinByName("Carbon"));
  EXPECT_TRUE(look.UseColor);
  EXPECT_EQ(look.SkinColor, kRed);
  EXPECT_EQ(look.EmissionColor, kGreenGlow);

  // A colour and a glow the player does not have are dropped; the skin's own glow is worn.
  record.skinColor = SerializableColor::FromColor({0.1f, 0.2f, 0.3f, 1});
  record.emissionColor = SerializableColor::FromColor({0.3f, 0.2f, 0.1f, 1});
  UpgradeTurret* checked = MakeTurret();
  checked->LoadDataFromState(record);
  EXPECT_FALSE(checked->GetTurretSkin()->UseColor);
  EXPECT_EQ(checked->GetTurretSkin()->EmissionColor, skins->GetSkinByName("Carbon")->GetEmissionColor());
  // Another player's turret is shown as that player chose.
  UpgradeTurret* mirror = MakeTurret();
  mirror->LoadDataFromState(record, true);
  EXPECT_TRUE(mirror->GetTurretSkin()->UseColor);
  EXPECT_EQ(mirror->GetTurretSkin()->EmissionColor, (engine::Color{0.3f, 0.2f, 0.1f, 1}));

  // Written again after the skin came off, the record forgets it.
  worn->ApplySkin(nullptr, false);
  worn->SaveDataToState(record);
  EXPECT_FALSE(record.skinName.has_value());
  EXPECT_FALSE(record.useColor);
  EXPECT_EQ(record.skinColor, nullptr);
  record.skinName = "Carbon";

  // A skin that is locked for this player is not worn at all.
  record.skinName = "Plasma";
  UpgradeTurret* locked = MakeTurret();
  locked->LoadDataFromState(record);
  EXPECT_EQ(locked->GetTurretSkin()->SelectedSkin, nullptr);
}

TEST_F(SkinTest, ABotsSkinComesFromCatalogueIndicesWithoutChecks) {
  UpgradeTurret* bot = MakeTurret();
  bot->LoadBotSkin(0, 1, 1);
  EXPECT_EQ(bot->GetTurretSkin()->SelectedSkin, nullptr);
  bot->LoadBotSkin(9, 1, 1);
  EXPECT_EQ(bot->GetTurretSkin()->SelectedSkin, nullptr);

  bot->LoadBotSkin(3, 1, 1);  // Plasma, locked for the player, red, the first optional glow
  TurretSkin& look = *bot->GetTurretSkin();
  EXPECT_EQ(look.SelectedSkin, skins->GetSkinByName("Plasma"));
  EXPECT_TRUE(look.UseColor);
  EXPECT_EQ(look.SkinColor, kRed);
  EXPECT_EQ(look.EmissionColor, kGreenGlow);

  bot->LoadBotSkin(1, 0, 2);  // Gold allows no glow choice: its own glow
  EXPECT_EQ(look.SelectedSkin, skins->GetSkinByName("Gold"));
  EXPECT_FALSE(look.UseColor);
  EXPECT_EQ(look.EmissionColor, skins->GetSkinByName("Gold")->GetEmissionColor());
  bot->LoadBotSkin(2, 99, 99);  // indices past the lists: no colour, the skin's own glow
  EXPECT_FALSE(look.UseColor);
  EXPECT_EQ(look.EmissionColor, skins->GetSkinByName("Carbon")->GetEmissionColor());
}

}  // namespace
}  // namespace spacetd::test
