// DarkLoader: the static entry points of the loading screen.
#include "frontend/DarkLoader.h"

#include "frontend/DarkFader.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefabs.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIFactory.h"

namespace spacetd {

// Changes scenes by raising a full-screen overlay and handing the work to the fader on it. Fade
// and NetworkFade both turn away a request while a screen is running, then raise the overlay, set
// the fader's fields and call Initiate, Prepare and a start method in that order. The state is
// static and so does not depend on one loader object: overlay_ and fading_ describe the running
// screen, and init_ is set for network fades only. DoneFading, AbortFading and Reset clear it,
// which lets the next fade start.
engine::Ref<DarkLoader> DarkLoader::instance_;
engine::Ref<engine::GameObject> DarkLoader::init_;
engine::Ref<engine::GameObject> DarkLoader::overlay_;
bool DarkLoader::fading_ = false;
std::function<float()> DarkLoader::levelLoadingProgress;

namespace {

const char* const kTemplateName = "UI/DarkFader";
// Above every canvas of the scenes.
constexpr int kOverlaySortingOrder = 1000;

// Registration is a side effect of initialising this constant, so no set-up call is needed.
const bool kTemplateRegistered = [] {
  engine::Prefabs::Register(kTemplateName, BuildDarkFaderTemplate);
  return true;
}();

}  // namespace

bool DarkLoader::AreWeFading() {
  // An overlay destroyed by anything other than its own fade (a new run) ends the fading too.
  return fading_ && overlay_;
}

DarkLoader* DarkLoader::GetInstance() {
  if (DarkLoader* loader = instance_.Get()) return loader;
  // A loader found here is returned without being stored; instance_ is set in Awake.
  if (DarkLoader* found = engine::World::FindObjectOfType<DarkLoader>(true)) return found;
  return engine::GameObject::Create("DarkLoader")->AddComponent<DarkLoader>();
}

void DarkLoader::Awake() {
  // The first loader to wake keeps the role, and a later one removes itself before touching the
  // shared reference.
  if (instance_ && instance_.Get() != this) {
    engine::Destroy(this);
    return;
  }
  instance_ = this;
  if (!darkFaderPrefab) darkFaderPrefab = engine::Prefabs::Get(kTemplateName);
}

void DarkLoader::OnDestroy() {
  // A duplicate being destroyed must not clear the reference to the loader still in use.
  if (instance_.Get() == this) instance_ = nullptr;
}

DarkFader* DarkLoader::RaiseOverlay() {
  (void)kTemplateRegistered;
  engine::GameObject* templ = darkFaderPrefab ? darkFaderPrefab.Get() : engine::Prefabs::Get(kTemplateName);
  // Checked before the canvas is created, so a failure leaves no overlay behind and fading_
  // unchanged.
  if (!templ || !templ->GetComponent<DarkFader>()) {
    engine::Log::Error("Loading screen: the template has no DarkFader");
    return nullptr;
  }
  engine::Canvas* canvas = engine::UIFactory::CreateCanvas("CanvasFader", kOverlaySortingOrder);
  engine::GameObject* overlay = canvas->gameObject();
  // The group and the full-screen picture take every tap, so nothing below reacts while it shows.
  overlay->AddComponent<engine::CanvasGroup>();
  // The fader lives under this overlay and has to outlast the scene it replaces.
  engine::DontDestroyOnLoad(overlay);
  engine::GameObject* screen = engine::Instantiate(templ, &overlay->transform());
  overlay_ = overlay;
  fading_ = true;
  return screen->GetComponent<DarkFader>();
}

void DarkLoader::Fade(const std::string& scene, bool autoload, int tipGroup) {
  if (AreWeFading()) {
    engine::Log::Info("Already fading");
    return;
  }
  DarkLoader* loader = GetInstance();
  const DarkFader* templ = loader->darkFaderPrefab ? loader->darkFaderPrefab->GetComponent<DarkFader>() : nullptr;
  DarkFader* fader = loader->RaiseOverlay();
  if (!fader) return;
  fader->SceneName = scene;
  // The template's setting counts only without autoload: true with autoload gives false, true
  // without it gives true.
  fader->useMinLoadTime = (templ ? templ->useMinLoadTime : fader->useMinLoadTime) && !autoload;
  fader->autofade = autoload;
  fader->Initiate(tipGroup);
  fader->Prepare();
  fader->StartLoading();
}

void DarkLoader::Fade(int buildIndex, bool autoload, int tipGroup) {
  std::string path = engine::SceneManager::PathOf(buildIndex);
  // An index without a path is passed on as its number, so 7 becomes "7".
  Fade(path.empty() ? std::to_string(buildIndex) : engine::Scene::NameFromPath(path), autoload, tipGroup);
}

void DarkLoader::NetworkFade() {
  if (AreWeFading()) {
    engine::Log::Info("Already fading");
    return;
  }
  DarkFader* fader = GetInstance()->RaiseOverlay();
  if (!fader) return;
  // Only this path fills init_, which is why AbortFading leaves a local fade alone.
  init_ = overlay_.Get();
  fader->useMinLoadTime = false;
  fader->autofade = true;
  fader->Initiate(0);
  fader->Prepare();
  fader->StartNetworkLoading();
}

void DarkLoader::AbortFading() {
  engine::GameObject* overlay = init_.Get();
  if (!overlay) return;
  engine::Destroy(overlay);
  init_ = nullptr;
  overlay_ = nullptr;
  fading_ = false;
}

void DarkLoader::DoneFading() {
  init_ = nullptr;
  overlay_ = nullptr;
  fading_ = false;
}

float DarkLoader::LevelLoadingProgress() { return levelLoadingProgress ? levelLoadingProgress() : 1.0f; }

DarkFader* DarkLoader::CurrentFader() {
  engine::GameObject* overlay = AreWeFading() ? overlay_.Get() : nullptr;
  return overlay ? overlay->GetComponentInChildren<DarkFader>(true) : nullptr;
}

void DarkLoader::Reset() {
  instance_ = nullptr;
  init_ = nullptr;
  overlay_ = nullptr;
  fading_ = false;
  levelLoadingProgress = nullptr;
}

}  // namespace spacetd
