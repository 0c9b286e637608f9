// The second campaign's editing widgets, round windows and ship pointer, and their script commands.
#include "scenes/Campaign2Windows.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <iomanip>
#include <optional>
#include <string>
#include <vector>

#include "campaign2/AiSettings.h"
#include "campaign2/BotPriority.h"
#include "campaign2/C2DefeatWindow.h"
#include "campaign2/C2ResultsWindow.h"
#include "campaign2/Campaign2.h"
#include "campaign2/HeatWidget.h"
#include "campaign2/InventoryWindow2.h"
#include "campaign2/ModuleController.h"
#include "campaign2/ModuleWidget.h"
#include "campaign2/ScreenshotSaver.h"
#include "campaign2/ShipModule.h"
#include "campaign2/TurretSpot.h"
#include "campaign2/UIModulesHealth.h"
#include "campaign2/UIWidget.h"
#include "rounds/PlayerController.h"
#include "core/SmartCamera.h"
#include "core/RotateCamera.h"
#include "core/UpgradeTurret.h"
#include "frontend/IngameMenu.h"
#include "frontend/LanguageManager.h"
#include "frontend/LanguageProfileC2.h"
#include "frontend/LanguageProfileGame.h"
#include "host/ScriptRunner.h"
#include "leaderboards/DreamloScores.h"
#include "platform/engine/Application.h"
#include "platform/engine/Time.h"
#include "core/BattleHub.h"
#include "platform/input/Input.h"
#include "platform/input/InputInjector.h"
#include "platform/render/Camera.h"
#include "rounds/TurretPreview.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFactory.h"
#include "rounds/HeatSlider.h"
#include "scenes/HandedHud.h"
#include "frontend/SettingsFlat.h"
#include "platform/physics/Physics.h"
#include "core/ZTurretSystem.h"
#include "core/CursorManager.h"
#include "platform/ui/UITest.h"
#include "campaign2/SmartSpawner.h"
#include "campaign2/SmartBot.h"
#include "campaign2/SmartShip.h"
#include "core/PlayerStats.h"
#include "core/CursorUI.h"
#include "core/ObjectCursor.h"
#include "scenes/SaveWindow.h"
#include "scenes/TargetCursors.h"
#include "core/ZWeapon.h"
#include "platform/ui/EventHandlers.h"
#include "rounds/ShopWindow.h"
#include "rounds/UpgradeWindow.h"
#include "scenes/PauseMenuBuilder.h"
#include "scenes/ShopWindows.h"

namespace spacetd {

namespace {

// The inventory window passes this same colour to CutPreviewHole for its backdrop, and Panel
// paints the other windows with it. Keep both uses on the one constant so that the window with the
// preview hole matches the rest.
const engine::Color kPanel(0.05f, 0.08f, 0.14f, 0.92f);
const engine::Color kInner(0.1f, 0.14f, 0.24f, 0.95f);
const engine::Color kText(0.9f, 0.95f, 1.0f, 1);
const engine::Color kHighlight(1, 235.0f / 255.0f, 4.0f / 255.0f, 1);
const engine::Color kBlue(0.2f, 0.42f, 0.78f, 0.95f);
const engine::Color kGreen(0.18f, 0.58f, 0.3f, 0.95f);
const engine::Color kRed(0.72f, 0.26f, 0.2f, 0.95f);
const engine::Color kGrey(0.25f, 0.3f, 0.4f, 0.95f);
const engine::Color kOrange(0.8f, 0.5f, 0.12f, 0.95f);

// [SECTION] The ship camera's pointer

// Presses on the ship (not over the interface) go to the ship's editing handlers: a press the ship
// takes as a drag sends drag steps once the drag delay has passed and a drag end on release, any
// other press a click down and, on release, a click up. In the turret view a drag turns the view.
class ShipPointer : public engine::Component {
  ENGINE_COMPONENT(ShipPointer)
 public:
  /// The last press began a drag of something on the ship: the orbit camera holds still for it.
  static inline bool pressDrags = false;
  // Seconds, in unscaled time, that a drag must last before OnDragging is sent. The delay holds
  // back the steps only: a press that CheckDrag accepts and that ends after 0.05 s still gets
  // OnDragUp, with no OnDragging before it.
  float dragDelay = 0.12f;
  // Degrees of turn for each unit of pointer movement, so a drag of 100 units turns the view 20
  // degrees. TrackEnemy reads this field to work out how far its finger must move, so the script
  // command follows a changed value.
  float turnSpeed = 0.2f;
  // Both come from the camera rig in BuildCampaign2Windows. Turn writes the local rotation of the
  // first, while AimTarget reads position and forward from the second. Each is fetched again with
  // Get() and tested before use.
  engine::Ref<engine::Transform> rotation, lens;

  // AimTarget and MouseLook run before the touch count is tested, because aiming and turning by
  // mouse must go on with no finger down. Only touch 0 is read after that, so a second finger
  // holding the fire button does not disturb the drag that turns the view.
  void Update() override {
    ModuleController* ship = ModuleController::Instance();
    Campaign2* campaign = Campaign2::Instance();
    if (!ship || !campaign) return;
    AimTarget(*campaign);
    MouseLook(*campaign);
    if (engine::Input::touchCount() == 0) return;
    engine::Touch touch = engine::Input::GetTouch(0);
    engine::Vector2 at = touch.position;
    switch (touch.phase) {
      case engine::ETouchPhase::Began:
        // Where the press began decides for its whole length. A press that starts on a widget, or
        // while a window is open, is ignored until the next Began even if it slides onto the ship,
        // and one that starts on the ship goes on when it slides over a button.
        pressed_ = !PlayerController::IsPointerOverUIObject(at) && !Campaign2::WindowOpened;
        // Cleared before the early returns below. Otherwise a press on the interface or in the
        // turret view would keep the answer of the last ship drag, and the orbit camera, which
        // asks for this flag, would stay still.
        pressDrags = false;
        if (!pressed_) return;
        // Latched at the start of the press. If the camera mode changes while the finger is down,
        // the release still follows the path the press began on, so the ship gets no OnClickUp or
        // OnDragUp without the matching start.
        turning_ = campaign->CameraMode == ECameraMode::Turret;
        if (turning_) return;
        // The ship's answer picks one of two pairs of calls: CheckDrag then OnDragUp, or
        // OnClickDown then OnClickUp. OnClickDown is left out for a drag, so a single press never
        // counts as both.
        drag_ = ship->CheckDrag(at);
        pressDrags = drag_;
        if (!drag_) ship->OnClickDown(at);
        // Unscaled time keeps the drag delay the same when game time is slowed or stopped, so
        // turrets can still be dragged then.
        pressedAt_ = engine::Time::unscaledTime();
        return;
      case engine::ETouchPhase::Moved:
      // A finger that rests without moving must also reach the drag delay, so it shares the path
      // of a moving one. In the turret view its delta adds nothing to the turn.
      case engine::ETouchPhase::Stationary:
        if (!pressed_) return;
        if (turning_) {
          Turn(touch.deltaPosition);
          return;
        }
        if (drag_ && engine::Time::unscaledTime() - pressedAt_ >= dragDelay) ship->OnDragging(at);
        return;
      case engine::ETouchPhase::Ended:
      // A cancelled touch ends like a release. Without this case a drag the system broke off would
      // leave the ship waiting for its OnDragUp, and pressed_ would stay set.
      case engine::ETouchPhase::Canceled:
        if (!pressed_) return;
        pressed_ = false;
        if (turning_) return;
        if (drag_)
          ship->OnDragUp(at);
        else
          ship->OnClickUp(at);
        return;
    }
  }

 private:
  // A desktop mouse turns the turret view by moving, no button held (a held button is a finger
  // and drags as one); standing near the window's edge it keeps turning that way, so the view
  // turns on past where the mouse meets the edge. Over a button or a window it turns nothing.
  void MouseLook(const Campaign2& campaign) {
    // Each of these states must stop mouse turning: the ship view has no turret to steer, during
    // the switch AimTarget holds yaw and pitch at zero, an open window needs the pointer, and a
    // pointer that is not a real mouse already turns the view through the touch path.
    if (campaign.CameraMode != ECameraMode::Turret || campaign.CameraSwitching() || Campaign2::WindowOpened ||
        !engine::Input::mouseIsPointer())
      return;
    engine::Vector2 at = engine::Input::mousePosition();
    if (PlayerController::IsPointerOverUIObject(at)) return;
    engine::Vector2 delta = engine::Input::mouseDelta();
    const float width = static_cast<float>(engine::Screen::width), height = static_cast<float>(engine::Screen::height);
    // The band is measured from the height for both axes, so it is equally thick on each side of a
    // wide window. At 1920 by 1080 it is 86.4 points along the left and right edges as well as the
    // top and bottom.
    const float band = kEdgeBand * height;
    // A window with no size would make the band zero, and push divides by it.
    if (band > 0 && width > 0 && height > 0) {
      // Gives how deep the pointer is in an edge band, from -1 at the low edge to 1 at the high
      // one, and 0 between the bands. With size 1080 and band 86.4, position 43.2 gives -0.5 and
      // 1080 gives 1. The fmax and fmin hold a pointer outside the window to the full value
      // instead of letting it grow.
      auto push = [band](float p, float size) {
        if (p < band) return -(band - std::fmax(p, 0.0f)) / band;
        if (p > size - band) return (std::fmin(p, size) - (size - band)) / band;
        return 0.0f;
      };
      // Multiplying by the frame time makes the edge turn independent of the frame rate. At the
      // very edge, a frame of 1/60 s adds about 8.3 points, which Turn makes into about 1.7
      // degrees, or 100 degrees a second with the default turnSpeed.
      const float step = kEdgeSpeed * engine::Time::unscaledDeltaTime();
      delta.x += push(at.x, width) * step;
      delta.y += push(at.y, height) * step;
    }
    // A mouse moved down looks down (a finger's drag pulls the view the other way).
    if (delta.x != 0 || delta.y != 0) Turn({delta.x, -delta.y});
  }
  /// The edge band (a share of the window's height) and how fast it turns at the very edge, in
  /// mouse points a second.
  static constexpr float kEdgeBand = 0.08f;
  static constexpr float kEdgeSpeed = 500;

  // Adds the movement to the stored yaw and pitch and builds the rotation anew from them, instead
  // of multiplying a small turn onto the current one. That way no roll creeps in over many frames
  // and the pitch limit always holds. MouseLook and the finger drag both end here.
  void Turn(const engine::Vector2& delta) {
    engine::Transform* own = rotation.Get();
    if (!own) return;
    yaw_ += delta.x * turnSpeed;
    // The limit acts on the stored value, so movement past it is dropped, not saved up. From pitch
    // 38, a delta.y of -20 would give 42 and is held at 40; the next movement back takes effect at
    // once. Yaw has no limit, so the view can turn full circle.
    pitch_ = std::fmax(-40.0f, std::fmin(40.0f, pitch_ - delta.y * turnSpeed));
    Campaign2* campaign = Campaign2::Instance();
    // Yaw and pitch are offsets from this base, which is read again on each turn, so 0 and 0 mean
    // the direction the turret view starts with. Without a campaign the offsets apply to no
    // rotation at all.
    engine::Quaternion base = campaign ? campaign->turretViewRotation : engine::Quat::Identity;
    own->SetLocalRotation(base * engine::Quat::Euler(pitch_, yaw_, 0));
  }
  // The hand-aimed turret aims where the view looks: at the lead point of the marker under the
  // middle of the view, else at what the view's ray meets first (the player's own ship aside),
  // else far out along it.
  void AimTarget(const Campaign2& campaign) {
    engine::Transform* camera = lens.Get();
    if (campaign.CameraMode != ECameraMode::Turret || !camera || campaign.CameraSwitching()) {
      // Outside a settled turret view the offsets are held at zero, so a newly entered view starts
      // from its base rotation and not from where the last turret looked.
      // SmartCamera::CameraTarget keeps its last value meanwhile.
      yaw_ = pitch_ = 0;
      return;
    }
    UpgradeTurret* turret = PlayerController::currentTurret.Get();
    ZWeapon* weapon = turret ? turret->Weapon() : nullptr;
    engine::Vector3 centre(engine::Screen::width * 0.5f, engine::Screen::height * 0.5f, 0);
    PredictCursorUI* marker = nullptr;
    CursorManager* cursors = CursorManager::GetInstance();
    ObjectCursor* aimed = nullptr;
    // The order of the tests matters: the cursor manager may be absent, and the marker may still
    // be null after the search. If any test fails, aimed stays null and the ray below picks the
    // aim point.
    if (SmartCamera::aimPredict && cursors && cursors->FindNearestPredict(centre, marker) && marker)
      aimed = marker->objectCursor.Get();
    if (aimed) {
      engine::Transform* owner = marker->owner.Get();
      // Only projectile weapons need to aim ahead of a moving target; the other types aim at where
      // the target is now. A marker whose owner is gone uses the lead point whatever the weapon,
      // since there is no position left to read.
      bool lead = (weapon && weapon->GetWeaponType() == EWeaponType::Projectile) || !owner;
      SmartCamera::CameraTarget = lead ? aimed->PredictPos2 : owner->position();
    } else {
      engine::RaycastResult hit;
      // Layers 2, 11 and 14. The mask is inverted in the call, so the ray passes through colliders
      // on these layers. If the ray stopped at them, the aim point would land on the ship right in
      // front of the camera.
      constexpr uint32_t kOwnShip = (1u << 2) | (1u << 11) | (1u << 14);
      bool met = engine::Physics::Raycast(camera->position(), camera->forward(), hit, kAimDistance, ~kOwnShip);
      // When the ray meets nothing within 300 units, the point is put 3000 units out. That is far
      // enough for a turret that stands beside the camera line to aim almost parallel to the view.
      SmartCamera::CameraTarget = camera->position() + camera->forward() * (met ? hit.distance : kAimDistance * 10);
    }
    // The first-person view keeps the turret on the aim point through its tracking target.
    if (campaign.FirstPersonView())
      if (ZTurretSystem* tracking = turret ? turret->TurretSystem() : nullptr) tracking->TargetVector = SmartCamera::CameraTarget;
  }
  static constexpr float kAimDistance = 300;

  // Set when a press begins and read until it ends. drag_ is only meaningful for a press that is
  // not turning_, because the turret view returns before CheckDrag is asked.
  bool pressed_ = false, drag_ = false, turning_ = false;
  float pressedAt_ = 0;
  // Degrees away from the campaign's turretViewRotation. Turn keeps pitch_ within -40 to 40, and
  // AimTarget resets both when the turret view is left or still switching.
  float yaw_ = 0, pitch_ = 0;
};

// The fire button of the turret view: held, the hand-aimed turret fires; it never fires in the
// ship view, during the half-second switch or in warp, and letting go or hiding it stops fire.
// On a desktop the left mouse button held on the play area (a press that starts on a button or a
// window is that widget's click) and Space fire as the button does; the button is shown exactly
// when the turret view is, so the desktop controls follow it.
class C2FireButton : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
  ENGINE_COMPONENT(C2FireButton)
 public:
  // Records the hold even when Allowed refuses to fire, because Update uses pressed_ to keep the
  // desktop controls from changing the fire state while the button is held.
  void OnPointerDown(engine::PointerEventData&) override {
    pressed_ = true;
    Fire(true);
  }
  void OnPointerUp(engine::PointerEventData&) override {
    pressed_ = false;
    // Letting go of the button does not stop fire while Space or the mouse still holds it; the
    // change of desktop state in Update stops it later.
    if (!Desktop()) Fire(false);
  }
  // Hiding the button under a held finger must not leave the turret firing. The three flags are
  // cleared too, so when the button is shown again it starts from nothing held and not from the
  // last view's state.
  void OnDisable() override {
    pressed_ = mouseHeld_ = desktop_ = false;
    Fire(false);
  }
  void Update() override {
    // The press must start on the play area. GetMouseButtonDown is true just in the frame of the
    // press, so a button already held when the pointer leaves a widget does not begin to fire.
    if (engine::Input::mouseIsPointer() && engine::Input::GetMouseButtonDown(0) &&
        !BattleHub::IsPointerOverUIObject(engine::Input::mousePosition()))
      mouseHeld_ = true;
    // Reads the held state instead of waiting for a release event, so the flag also clears when
    // the release happens over a widget.
    if (!engine::Input::GetMouseButton(0)) mouseHeld_ = false;
    bool desktop = Desktop();
    // Fire is called on a change and not in each frame. While the on-screen button is held it has
    // the say: letting go of Space then changes desktop_ but leaves the fire going.
    if (desktop != desktop_) {
      desktop_ = desktop;
      if (!pressed_) Fire(desktop);
    }
    // The view went back to the ship (or the round ended) while the button was held.
    if (PlayerController::IsShooting && !Allowed()) Fire(false);
  }
  bool Desktop() const { return mouseHeld_ || engine::Input::GetKey(engine::EKeyCode::Space); }

  // The one gate for opening fire: turret view, battle mode, no camera switch under way and a
  // turret in hand. Fire asks it before starting and Update asks it again while shooting, so
  // leaving any of these states stops the weapon.
  static bool Allowed() {
    Campaign2* campaign = Campaign2::Instance();
    return campaign && campaign->CameraMode == ECameraMode::Turret && campaign->Mode == ECampaignMode::Battle &&
           !campaign->CameraSwitching() && PlayerController::currentTurret.Get();
  }
  // Keeps PlayerController::IsShooting and the weapon in step, so start and stop fire through here
  // and not on the weapon. Switching off needs no permission, because the gate is asked only when
  // on is true. With no current turret just the flag is written.
  static void Fire(bool on) {
    bool fire = on && Allowed();
    PlayerController::IsShooting = fire;
    UpgradeTurret* turret = PlayerController::currentTurret.Get();
    ZWeapon* weapon = turret ? turret->Weapon() : nullptr;
    // Compared with the weapon's own state, so repeated calls with the same value do not send
    // Shoot again.
    if (weapon && weapon->IsShooting() != fire) weapon->Shoot(fire);
  }

 private:
  bool pressed_ = false;    // the button itself is held
  bool mouseHeld_ = false;  // the left button went down on the play area and is still down
  bool desktop_ = false;    // the desktop controls were firing at the last update
};

// [SECTION] Building blocks

engine::RectTransform* At(engine::GameObject* object, engine::Vector2 anchor, engine::Vector2 position) {
  auto* rect = engine::RectTransform::Of(object);
  // With both anchors on one point the rectangle keeps its own size whatever the parent's, and
  // position is an offset from that point. Anchor {1, 0.5} with {-220, -60} means 220 left of the
  // parent's right edge and 60 below its middle.
  rect->SetAnchors(anchor, anchor);
  rect->SetAnchoredPosition(position);
  return rect;
}

engine::Text* Label(engine::GameObject* parent, const std::string& name, const std::string& text, engine::Vector2 size,
                    engine::Vector2 position, int fontSize = 22, engine::Color color = kText,
                    engine::ETextAnchor alignment = engine::ETextAnchor::MiddleCenter) {
  engine::Text* label = engine::UIFactory::CreateText(parent, name, text, size);
  label->fontSize = fontSize;
  label->alignment = alignment;
  label->color = color;
  // Labels lie on buttons and over the ship. As raycast targets they could take the press meant
  // for the button below, or make the pointer count as being over the interface, which stops the
  // ship pointer.
  label->raycastTarget = false;
  engine::RectTransform::Of(label->gameObject())->SetAnchoredPosition(position);
  return label;
}

// Leaves raycastTarget as CreateImage sets it. Callers that use a box as decoration switch it off
// themselves, as the icons, tracks and marks in this file do.
engine::Image* Box(engine::GameObject* parent, const std::string& name, engine::Vector2 size, engine::Vector2 position,
                   engine::Color color) {
  engine::Image* box = engine::UIFactory::CreateImage(parent, name, size);
  box->color = color;
  engine::RectTransform::Of(box->gameObject())->SetAnchoredPosition(position);
  return box;
}

engine::Button* MakeButton(engine::GameObject* parent, const std::string& name, const std::string& caption,
                           engine::Vector2 size, engine::Vector2 position, engine::Color face, std::function<void()> action,
                           int fontSize = 20) {
  engine::Button* button = engine::UIFactory::CreateButton(parent, name, caption, size);
  if (auto* image = button->gameObject()->GetComponent<engine::Image>()) image->color = face;
  // The search takes the first text it finds, inactive ones included. Extra labels are added by
  // callers after this returns, so the white colour and font size reach the button's own caption
  // only.
  if (auto* label = button->gameObject()->GetComponentInChildren<engine::Text>(true)) {
    label->color = engine::Color::white;
    label->fontSize = fontSize;
  }
  engine::RectTransform::Of(button->gameObject())->SetAnchoredPosition(position);
  // Subscribed even when the action is empty. Templates pass an empty lambda and then clear
  // onClick, so that they start with no handler at all.
  button->onClick.Subscribe(std::move(action));
  return button;
}

engine::GameObject* Panel(engine::GameObject* parent, const std::string& name, engine::Vector2 size) {
  engine::Image* panel = engine::UIFactory::CreateImage(parent, name, size);
  panel->color = kPanel;
  return panel->gameObject();
}

// A frame of four thin bars along the edges of its rectangle, whatever size it is given.
engine::GameObject* Frame(engine::GameObject* parent, const std::string& name, float side, engine::Color color) {
  engine::GameObject* frame = engine::RectTransform::Create(name, parent)->gameObject();
  // Only a starting size. The bars are anchored to the edges, so later code may set any size,
  // square or not: the inventory's preview frame is made with side 1 and then set to 300 by 140.
  engine::RectTransform::Of(frame)->SetSizeDelta({side, side});
  const float bar = 3;
  struct Edge {
    engine::Vector2 min, max, offsetMin, offsetMax;
  };
  // Each bar stretches along one edge and is 3 units thick toward the inside. The top one has
  // anchors (0, 1) to (1, 1) and offsets (0, -3) to (0, 0), so on a 300 by 140 frame it becomes
  // 300 by 3.
  for (const Edge& edge : {Edge{{0, 1}, {1, 1}, {0, -bar}, {0, 0}}, Edge{{0, 0}, {1, 0}, {0, 0}, {0, bar}},
                           Edge{{0, 0}, {0, 1}, {0, 0}, {bar, 0}}, Edge{{1, 0}, {1, 1}, {-bar, 0}, {0, 0}}}) {
    engine::Image* line = engine::UIFactory::CreateImage(frame, "Edge", {bar, bar});
    line->color = color;
    line->raycastTarget = false;
    auto* rect = engine::RectTransform::Of(line->gameObject());
    rect->SetAnchors(edge.min, edge.max);
    rect->SetOffsetMin(edge.offsetMin);
    rect->SetOffsetMax(edge.offsetMax);
  }
  return frame;
}

template <class T>
std::function<void()> Call(T* target, void (T::*handler)()) {
  // The lambda keeps a Ref and not the raw pointer, and looks the target up at each click. If the
  // component is gone by then, the click does nothing.
  engine::Ref<T> ref = target;
  return [ref, handler] {
    if (T* own = ref.Get()) (own->*handler)();
  };
}

// [SECTION] The turret-spot menu and its sell confirmation

void BuildSpotMenu(Campaign2& campaign, engine::GameObject* hub, engine::GameObject* root, InventoryWindow2& inventory) {
  const LanguageProfileGame& game = LanguageManager::GameTexts();
  const LanguageProfileC2& c2 = LanguageManager::C2Texts();
  engine::GameObject* holder = engine::RectTransform::Create("SpotMenu", root)->gameObject();
  // Inactive while its parts are wired, so UIWidget is not shown with empty fields.
  holder->SetActive(false);
  auto* menu = holder->AddComponent<UIWidget>();
  campaign.spotMenu = menu;
  // The menu floats above its spot, leaving the spot itself free to press and drag.
  engine::GameObject* anchor = engine::RectTransform::Create("Anchor", holder)->gameObject();
  // A fixed point at the corner of the root, handed to UIWidget as the rectangle to move. The
  // visible panel is a child of it, so its offset above the spot holds wherever the anchor goes.
  engine::RectTransform::Of(anchor)->SetAnchors({0, 0}, {0, 0});
  engine::GameObject* floating = Panel(anchor, "Menu", {390, 112});
  // The panel is 112 high, so with a centred pivot its lower edge sits 95 - 56 = 39 units above
  // the anchor.
  engine::RectTransform::Of(floating)->SetAnchoredPosition({0, 95});
  menu->rect = anchor;
  menu->group = floating->AddComponent<engine::CanvasGroup>();
  menu->textName = Label(floating, "Name", "", {250, 30}, {-60, 36}, 22, kHighlight, engine::ETextAnchor::MiddleLeft);
  menu->textLevel = Label(floating, "Level", "", {40, 30}, {100, 36}, 20, kText, engine::ETextAnchor::MiddleRight);
  // Gives textName2 a real object to write to, while the name is shown just once, by textName.
  menu->textName2 = Label(floating, "Name2", "", {10, 10}, {0, 0}, 1);
  menu->textName2->gameObject()->SetActive(false);
  // The shop and upgrade windows are looked up by name under the root and used without a null
  // test. BuildCampaign2ShopWindows must have made both before this function runs, and renaming
  // either object breaks the lookup.
  ShopWindow* shop = root->transform().Find("Shop")->gameObject()->GetComponent<ShopWindow>();
  UpgradeWindow* upgrade = root->transform().Find("Upgrade")->gameObject()->GetComponent<UpgradeWindow>();
  menu->butAdd = MakeButton(floating, "Add", c2.butAdd, {90, 44}, {-144, -20}, kGreen, Call(shop, &ShopWindow::Open))->gameObject();
  menu->butUpgrade = MakeButton(floating, "Upgrade", game.butUpgrade, {96, 44}, {-48, -20}, kBlue,
                                Call(upgrade, &UpgradeWindow::Open2))->gameObject();
  menu->butReplace = MakeButton(floating, "Replace", c2.butReplace, {96, 44}, {52, -20}, kBlue,
                                Call(&inventory, &InventoryWindow2::Open))->gameObject();
  menu->butAim = MakeButton(floating, "Aim", c2.butAim, {80, 44}, {146, -20}, kOrange, Call(menu, &UIWidget::ButtonAimTurret))->gameObject();

  // Selling asks first, showing the refund.
  engine::GameObject* confirm = Panel(root, "SellTurret", {420, 190});
  At(confirm, {0.5f, 0.5f}, {0, 0});
  Label(confirm, "Title", game.titleSellTurret, {400, 40}, {0, 55}, 26);
  engine::Text* refund = Label(confirm, "Refund", "", {400, 34}, {0, 12}, 22, kHighlight);
  engine::Ref<engine::GameObject> confirmRef = confirm;
  engine::Ref<UIWidget> menuRef = menu;
  // The confirmation hides itself first and then calls ButtonAcceptSell, which is given no turret.
  // The panel holds only the refund text, so the menu must still have its spot selected when Yes
  // is pressed.
  MakeButton(confirm, "Yes", game.butYes, {150, 50}, {-90, -55}, kGreen, [confirmRef, menuRef] {
    if (engine::GameObject* own = confirmRef.Get()) own->SetActive(false);
    if (UIWidget* own = menuRef.Get()) own->ButtonAcceptSell();
  });
  MakeButton(confirm, "No", game.butNo, {150, 50}, {90, -55}, kGrey, [confirmRef] {
    if (engine::GameObject* own = confirmRef.Get()) own->SetActive(false);
  });
  confirm->SetActive(false);
  engine::Ref<engine::Text> refundRef = refund;
  // The refund is read from the selected turret at the moment of the click, so it reflects
  // upgrades made since the menu opened. Without a spot or a turret on it the click does nothing,
  // and the confirmation never opens with an old amount.
  engine::Button* sell = MakeButton(floating, "Sell", game.butSell, {70, 30}, {160, 36}, kRed, [confirmRef, menuRef, refundRef] {
    UIWidget* own = menuRef.Get();
    TurretSpot* spot = own ? own->SelectedSpot() : nullptr;
    UpgradeTurret* turret = spot ? spot->turret.Get() : nullptr;
    if (!turret) return;
    if (engine::Text* text = refundRef.Get())
      text->text = std::to_string(turret->RefundCredits()) + " credits, " + std::to_string(turret->RefundCrystals()) + " crystals";
    if (engine::GameObject* panel = confirmRef.Get()) panel->SetActive(true);
  }, 16);
  engine::Ref<engine::GameObject> sellRef = sell->gameObject();
  engine::Ref<engine::GameObject> upgradeRef = menu->butUpgrade;
  // The sell button goes with the upgrade button: both need a turret.
  struct SellFollows : engine::Component {
    ENGINE_COMPONENT(SellFollows)
   public:
    engine::Ref<engine::GameObject> sell, upgrade;
    // Runs in LateUpdate so it copies the state that this frame's updates gave the upgrade button.
    // The component sits on the menu panel and not on the sell button, because a component on a
    // hidden object could not run to show it again.
    void LateUpdate() override {
      engine::GameObject* a = sell.Get();
      engine::GameObject* b = upgrade.Get();
      if (a && b && a->activeSelf() != b->activeSelf()) a->SetActive(b->activeSelf());
    }
  };
  auto* follows = floating->AddComponent<SellFollows>();
  follows->sell = sellRef;
  follows->upgrade = upgradeRef;
  (void)hub;
}

// [SECTION] The priority editor

void BuildPriorityEditor(Campaign2& campaign, engine::GameObject* root) {
  const LanguageProfileC2& c2 = LanguageManager::C2Texts();
  const LanguageProfileGame& game = LanguageManager::GameTexts();
  engine::GameObject* panel = Panel(root, "AiPanel", {400, 500});
  panel->SetActive(false);
  At(panel, {1, 0.5f}, {-220, -60});
  auto* editor = panel->AddComponent<AiSettings>();
  campaign.aiSettings = editor;
  Label(panel, "Title", c2.titleAiPriorities, {250, 40}, {-55, 220}, 26, kHighlight, engine::ETextAnchor::MiddleLeft);
  editor->textName = Label(panel, "Name", "", {300, 32}, {-30, 185}, 22, kText, engine::ETextAnchor::MiddleLeft);
  editor->textLevel = Label(panel, "Level", "", {60, 32}, {160, 185}, 20, kText, engine::ETextAnchor::MiddleRight);
  // These two arrays go together by index, and the same index is what ButClick receives and where
  // the number label lands in classLabels. Reordering one of them alone would make a row change
  // another class's priority.
  const std::string* names[] = {&c2.textFighters, &c2.textFrigates, &c2.textCruisers, &c2.textCarriers,
                                &c2.textSuiciders, &c2.textWorms, &c2.textStructures};
  const char* keys[] = {"Fighters", "Frigates", "Cruisers", "Carriers", "Suiciders", "Worms", "Structures"};
  engine::Ref<AiSettings> ref = editor;
  for (int i = 0; i < 7; ++i) {
    // Rows are 45 units apart and 40 high: the first is at 142 and the seventh at 142 - 270 =
    // -128, just above the line that starts the apply buttons.
    float y = 142 - static_cast<float>(i) * 45;
    engine::Button* toggle = MakeButton(panel, keys[i], "", {340, 40}, {0, y}, kInner, [ref, i] {
      if (AiSettings* own = ref.Get()) own->ButClick(i);
    });
    Label(toggle->gameObject(), "Class", *names[i], {250, 40}, {-35, 0}, 21, kText, engine::ETextAnchor::MiddleLeft);
    Box(toggle->gameObject(), "Slot", {44, 36}, {140, 0}, engine::Color(0, 0, 0, 0.5f))->raycastTarget = false;
    // Must be pushed in row order, because the list has no other key to its class than the
    // position.
    editor->classLabels.push_back(Label(toggle->gameObject(), "Number", "", {44, 36}, {140, 0}, 24, kHighlight));
  }
  Label(panel, "ApplyTo", c2.textApplySettingsTo, {380, 30}, {0, -170}, 20);
  editor->buttonSameTurretTypes =
      MakeButton(panel, "SameTypes", c2.textSameTurretTypes, {185, 44}, {-95, -212}, kBlue, Call(editor, &AiSettings::ClickSameTurretTypes), 17);
  editor->buttonAllTurrets =
      MakeButton(panel, "AllTurrets", c2.textAllTurrets, {185, 44}, {95, -212}, kBlue, Call(editor, &AiSettings::ClickAllTurrets), 17);
  MakeButton(panel, "Close", game.butClose, {110, 36}, {135, 220}, kGrey, Call(editor, &AiSettings::Close), 17);
  // The floating title over the spot: the turret's name.
  engine::GameObject* title = engine::RectTransform::Create("AiTitle", root)->gameObject();
  // The title is a child of the root and not of the panel, because it floats over the turret spot
  // while the panel stays at the right edge. For the same reason it has its own active flag.
  engine::RectTransform::Of(title)->SetAnchors({0, 0}, {0, 0});
  engine::GameObject* plate = Panel(title, "Plate", {220, 40});
  engine::RectTransform::Of(plate)->SetAnchoredPosition({0, 50});
  editor->rectTitle = title;
  editor->textName2 = Label(plate, "Name", "", {210, 36}, {0, 0}, 20, kHighlight);
  // The plate floats over the ship, so it must let presses through to the spot below.
  plate->GetComponent<engine::Image>()->raycastTarget = false;
  title->SetActive(false);
  panel->SetActive(false);
}

// [SECTION] The module editor

void BuildModuleEditor(Campaign2& campaign, engine::GameObject* root, ScriptableModulesShop& shop) {
  const LanguageProfileC2& c2 = LanguageManager::C2Texts();
  const LanguageProfileGame& game = LanguageManager::GameTexts();
  engine::GameObject* holder = engine::RectTransform::Create("ModuleEditor", root)->gameObject();
  holder->SetActive(false);
  auto* whole = engine::RectTransform::Of(holder);
  // Stretched over the whole root with zero offsets, so the anchors of the shop strip, the
  // information panel and the add buttons refer to the screen's edges.
  whole->SetAnchors({0, 0}, {1, 1});
  whole->SetOffsetMin({0, 0});
  whole->SetOffsetMax({0, 0});
  auto* editor = holder->AddComponent<ModuleWidget>();
  campaign.moduleWidget = editor;
  editor->modulesProfile = &shop;
  // The add button at a joint.
  engine::Button* add = MakeButton(holder, "AddTemplate", "+", {56, 56}, {0, 0}, kGreen, [] {}, 34);
  // Removes the empty action that MakeButton subscribed, so the template carries no click handler
  // of its own. The shop entry below is treated the same way.
  add->onClick.Clear();
  auto* addButton = add->gameObject()->AddComponent<ButtonAddModule>();
  engine::RectTransform::Of(add->gameObject())->SetAnchors({0, 0}, {0, 0});
  editor->addButtonPrefab = addButton;
  // The shop: a strip of entries along the bottom.
  engine::GameObject* strip = Panel(holder, "Shop", {520, 104});
  At(strip, {0.5f, 0}, {-20, 200});
  Label(strip, "Title", c2.titleShipModules, {300, 26}, {-100, 36}, 19, kHighlight, engine::ETextAnchor::MiddleLeft);
  engine::GameObject* entries = engine::RectTransform::Create("Entries", strip)->gameObject();
  engine::Button* entry = MakeButton(entries, "EntryTemplate", "", {160, 56}, {0, -10}, kInner, [] {});
  entry->onClick.Clear();
  auto* entryButton = entry->gameObject()->AddComponent<ButtonModule>();
  entryButton->textName = Label(entry->gameObject(), "Name", "", {150, 30}, {0, 0}, 20);
  // A check marks a module the player owns.
  engine::Image* owned = Box(entry->gameObject(), "Purchased", {18, 18}, {66, 16}, engine::Color(1, 1, 1, 1));
  owned->sprite = "InlineSprites/ok";
  owned->raycastTarget = false;
  entryButton->imagePurchased = owned->gameObject();
  editor->buttonModulePrefab = entryButton;
  editor->shopContainer = strip;
  // The entries line up left to right as the shop fills them.
  struct StripLayout : engine::Component {
    ENGINE_COMPONENT(StripLayout)
   public:
    // Places the visible children 172 apart, which is the entry width of 160 and a gap of 12: x is
    // -170, then 2, then 174. Hidden children take no place. Positions are written again each
    // frame, so entries may be added, removed or hidden without telling the layout.
    void LateUpdate() override {
      float x = -170;
      for (int i = 0; i < transform()->childCount(); ++i) {
        engine::GameObject* child = transform()->GetChild(i)->gameObject();
        if (!child->activeSelf()) continue;
        engine::RectTransform::Of(child)->SetAnchoredPosition({x, -8});
        x += 172;
      }
    }
  };
  // The layout moves each visible child of its object, so it belongs on Entries. On the strip
  // itself it would push the title into the row as well.
  entries->AddComponent<StripLayout>();
  strip->SetActive(false);

  // The information panel with the module's figures and its buttons.
  engine::GameObject* info = Panel(holder, "Info", {380, 380});
  At(info, {1, 0.5f}, {-210, -10});
  Label(info, "Title", c2.titleModuleInfo, {360, 36}, {0, 165}, 26, kHighlight);
  // Each row carries a pointer to the editor's text field, so one loop can both create the label
  // and store it there. The captions are references into the language profile, which is fine for a
  // table that lives only inside this function.
  struct Row {
    const char* name;
    const std::string& caption;
    engine::Ref<engine::Text>* value;
    float y;
  };
  const Row rows[] = {{"Hull", c2.txtModuleHull, &editor->hullText, 120},
                      {"Turrets", c2.txtModuleTurrets, &editor->turretsText, 86},
                      {"Damage", c2.txtPowerDamage, &editor->damageText, 52},
                      {"Repair", c2.txtPowerRepair, &editor->repairText, 18},
                      {"Cooling", c2.txtPowerCooling, &editor->coolingText, -16},
                      {"Power", c2.txtPowerTotal, &editor->powerText, -50}};
  for (const Row& row : rows) {
    Label(info, std::string(row.name) + "Caption", row.caption, {170, 30}, {-90, row.y}, 20, kText, engine::ETextAnchor::MiddleLeft);
    *row.value = Label(info, row.name, "", {120, 30}, {60, row.y}, 20, kText, engine::ETextAnchor::MiddleRight);
  }
  editor->hullTextInc = Label(info, "HullInc", "", {80, 30}, {150, 120}, 18, kText, engine::ETextAnchor::MiddleLeft);
  engine::GameObject* price = engine::RectTransform::Create("Price", info)->gameObject();
  At(price, {0.5f, 0.5f}, {0, -88});
  // The parent of both price labels, so the editor can show or hide credits and crystals with one
  // switch.
  editor->hullIncGroup = price;
  editor->hullCredits = Label(price, "Credits", "", {150, 30}, {-80, 0}, 21, kHighlight);
  editor->hullCrystals = Label(price, "Crystals", "", {150, 30}, {80, 0}, 21, engine::Color(0.55f, 0.85f, 1, 1));
  engine::Button* buy = MakeButton(info, "Buy", game.butBuy + " / " + game.butUpgrade, {200, 46}, {-80, -130}, kGreen,
                                   Call(editor, &ModuleWidget::ButtonUpgrade), 18);
  editor->buttonBuy = buy;
  // A star marks a module that is new to the ship.
  engine::Image* mark = Box(buy->gameObject(), "New", {18, 18}, {-86, 12}, engine::Color(1, 1, 1, 1));
  mark->sprite = "InlineSprites/star";
  mark->raycastTarget = false;
  editor->imageBuy = mark->gameObject();
  MakeButton(info, "Cancel", game.butBack, {130, 46}, {110, -130}, kGrey, Call(editor, &ModuleWidget::ButtonCancel), 18);
  editor->moduleInfo = info;
  info->SetActive(false);
  // The buttons hang on the holder, below the information panel, and not inside it. That is why
  // they need the small follower component at the end of this function.
  engine::GameObject* actions = engine::RectTransform::Create("Actions", holder)->gameObject();
  At(actions, {1, 0.5f}, {-210, -222});
  editor->buttonReplace =
      MakeButton(actions, "Replace", c2.butReplace, {120, 44}, {-125, 0}, kBlue, Call(editor, &ModuleWidget::ButtonReplace), 18)->gameObject();
  editor->buttonSell =
      MakeButton(actions, "Sell", game.butSell, {120, 44}, {0, 0}, kRed, Call(editor, &ModuleWidget::ButtonSell), 18)->gameObject();
  engine::Button* fix = MakeButton(actions, "Fix", c2.butFix, {120, 44}, {125, 0}, kOrange, Call(editor, &ModuleWidget::ButtonFix), 16);
  editor->buttonFix = fix->gameObject();
  // This lookup must come before the price label is added, because it takes the first text under
  // the button. The caption moves 28 to the left to leave room for the price at 30 on the right.
  if (auto* caption = fix->gameObject()->GetComponentInChildren<engine::Text>(true)) {
    engine::RectTransform::Of(caption->gameObject())->SetAnchoredPosition({-28, 0});
    caption->text = c2.butFix;
  }
  editor->textFixCredits = Label(fix->gameObject(), "Price", "", {60, 30}, {30, 0}, 16, kHighlight);
  // The three buttons are hidden one by one, apart from their Actions parent, so each can be shown
  // according to the selected module while the parent follows the information panel.
  for (auto* button : {&editor->buttonReplace, &editor->buttonSell, &editor->buttonFix}) button->Get()->SetActive(false);
  // The selected module's frame.
  engine::GameObject* frame = Frame(holder, "Selection", 1, kHighlight);
  editor->rect = frame;
  frame->SetActive(false);
  holder->SetActive(false);
  // The reply buttons sit outside the information panel; they go with it.
  struct ActionsFollow : engine::Component {
    ENGINE_COMPONENT(ActionsFollow)
   public:
    engine::Ref<engine::GameObject> info, actions;
    // Sits on the holder, the common parent, so it runs while the editor is open even when both
    // followed objects are hidden. On the actions object it could not switch itself back on.
    void LateUpdate() override {
      engine::GameObject* a = actions.Get();
      engine::GameObject* b = info.Get();
      if (a && b && a->activeSelf() != b->activeSelf()) a->SetActive(b->activeSelf());
    }
  };
  auto* follow = holder->AddComponent<ActionsFollow>();
  follow->info = info;
  follow->actions = actions;
}

// [SECTION] The heat bars

void BuildHeat(Campaign2& campaign, engine::GameObject* hub, engine::GameObject* root) {
  engine::GameObject* holder = engine::RectTransform::Create("HeatBars", root)->gameObject();
  auto* widget = hub->AddComponent<HeatWidget>();
  (void)widget;
  engine::Image* back = engine::UIFactory::CreateImage(holder, "Item", {0.6f, 0.08f});
  back->color = engine::Color(0, 0, 0, 0.6f);
  back->raycastTarget = false;
  engine::RectTransform::Of(back->gameObject())->SetAnchors({0, 0}, {0, 0});
  engine::Image* fill = engine::UIFactory::CreateImage(back->gameObject(), "Fill", {0.6f, 0.08f});
  fill->color = engine::Color(1, 0.45f, 0.1f, 1);
  // A filled image shows part of itself by its fill amount, so the heat can change without
  // resizing the bar.
  fill->type = engine::EImageType::Filled;
  fill->fillMethod = engine::EFillMethod::Horizontal;
  fill->raycastTarget = false;
  auto* item = back->gameObject()->AddComponent<HeatWidgetItem>();
  item->imageHeat = fill;
  widget->itemPrefab = item;
  // The template is hidden once it is complete, so no empty bar is drawn before a turret has heat
  // to show.
  back->gameObject()->SetActive(false);
  campaign.heatWidget = widget;

  // The HUD heat bar of the hand-aimed turret.
  engine::Image* bar = engine::UIFactory::CreateImage(root, "TurretHeat", {360, 18});
  At(bar->gameObject(), {0.5f, 0}, {0, 60});
  bar->color = engine::Color(0, 0, 0, 0.55f);
  bar->raycastTarget = false;
  engine::Image* barFill = engine::UIFactory::CreateImage(bar->gameObject(), "Fill", {360, 18});
  barFill->color = engine::Color(1, 0.45f, 0.1f, 0.95f);
  barFill->type = engine::EImageType::Filled;
  barFill->fillMethod = engine::EFillMethod::Horizontal;
  // Starts empty, so the bar does not flash full before the first heat value arrives.
  barFill->SetFillAmount(0);
  barFill->raycastTarget = false;
  engine::Image* trail = engine::UIFactory::CreateImage(bar->gameObject(), "Trail", {10, 18});
  trail->color = engine::Color(1, 0.8f, 0.3f, 0.6f);
  trail->raycastTarget = false;
  auto* slider = bar->gameObject()->AddComponent<HeatSlider>();
  slider->fillImage = barFill;
  // HeatSlider gets the trail as a rectangle to move, apart from the image it fills.
  slider->handle = engine::RectTransform::Of(trail->gameObject());
  auto* updater = bar->gameObject()->AddComponent<HeatUpdater>();
  updater->heatSlider = slider;
  // The campaign keeps the updater and the bar's object separately: one to work with the heat, the
  // other to show or hide the whole bar.
  campaign.heatUpdater = updater;
  campaign.heatBars = bar->gameObject();
  bar->gameObject()->SetActive(false);
}

// [SECTION] Module health bars

void BuildModuleHealth(Campaign2& campaign, engine::GameObject* hub, engine::GameObject* root) {
  engine::GameObject* grid = engine::RectTransform::Create("ModulesHealth", root)->gameObject();
  // Under the battle's mode buttons (Turrets, AI, Power): five bars, the ship's most, end above
  // the screen's bottom.
  At(grid, {0, 1}, {150, -408});
  auto* bars = hub->AddComponent<UIModulesHealth>();
  campaign.modulesHealth = bars;
  bars->grid = grid;
  engine::GameObject* bar = Panel(grid, "Bar", {250, 46});
  bar->GetComponent<engine::Image>()->raycastTarget = false;
  auto* item = bar->AddComponent<UIModuleHealth>();
  // The module's icon at the list's edge, its health in points and percent, the bar beside them.
  engine::Image* icon = Box(bar, "Icon", {34, 34}, {-103, 0}, kText);
  icon->raycastTarget = false;
  // Module icons differ in shape; this fits them in the 34 by 34 box without stretching.
  icon->preserveAspect = true;
  item->imageMaskIcon = icon;
  item->textHull = Label(bar, "Hull", "", {90, 22}, {10, 10}, 16, kText, engine::ETextAnchor::MiddleRight);
  item->textPercent = Label(bar, "Percent", "", {60, 22}, {90, 10}, 16, kHighlight, engine::ETextAnchor::MiddleRight);
  engine::Image* track = Box(bar, "Track", {190, 10}, {20, -11}, engine::Color(0, 0, 0, 0.7f));
  track->raycastTarget = false;
  // The fill is a child of the track with the same size, so a full bar covers the track exactly.
  // Change both sizes together, and the track's height with the trail's.
  engine::Image* fill = Box(track->gameObject(), "Fill", {190, 10}, {0, 0}, engine::Color(0.3f, 0.85f, 0.4f, 1));
  fill->type = engine::EImageType::Filled;
  fill->fillMethod = engine::EFillMethod::Horizontal;
  fill->raycastTarget = false;
  engine::Image* trail = Box(track->gameObject(), "Trail", {10, 10}, {0, 0}, engine::Color(1, 0.3f, 0.2f, 0.8f));
  trail->raycastTarget = false;
  item->imageFill = fill;
  item->handle = engine::RectTransform::Of(trail->gameObject());
  bars->healthPrefab = item;
  grid->SetActive(false);
}

// [SECTION] Results, defeat, inventory and photo mode

void BuildResults(Campaign2& campaign, engine::GameObject* hub, engine::GameObject* root) {
  const LanguageProfileGame& game = LanguageManager::GameTexts();
  engine::GameObject* window = Panel(root, "C2Results", {620, 470});
  window->SetActive(false);
  At(window, {0.5f, 0.5f}, {0, 0});
  auto* results = window->AddComponent<C2ResultsWindow>();
  // The score component goes on the hub and not on the window, so it stays on an active object
  // while the window is hidden. The campaign and the window share this one instance.
  results->scores = hub->AddComponent<DreamloScores>();
  campaign.scores = results->scores;
  Label(window, "Title", game.titleVictory, {600, 46}, {0, 200}, 32, kHighlight);
  struct Row {
    const std::string& caption;
    engine::Ref<engine::Text>* value;
    float y;
  };
  // As in the module editor, each row points at the field that will receive its value label, so
  // adding a line to the window means adding one entry here with its own height.
  const Row rows[] = {{game.txtTotalScore, &results->textTotalScores, 150}, {game.txtRoundScore, &results->textRoundScores, 115},
                      {game.txtShipsDestroyed, &results->textKilled, 80},   {game.txtAccuracy, &results->textAccuracy, 45},
                      {game.txtTime, &results->textTime, 10},               {game.txtCredits, &results->textCredits, -25},
                      {game.txtCrystals, &results->textCrystals, -60}};
  // The counter goes up between the two names of a row, so the first row holds Caption0 and
  // Value1, the second Caption1 and Value2. Anything that looks these objects up by name must
  // count the same way.
  int n = 0;
  for (const Row& row : rows) {
    Label(window, "Caption" + std::to_string(n++), row.caption, {300, 32}, {-120, row.y}, 21, kText, engine::ETextAnchor::MiddleLeft);
    *row.value = Label(window, "Value" + std::to_string(n), "", {180, 32}, {170, row.y}, 21, kText, engine::ETextAnchor::MiddleRight);
  }
  // The added score sits beside the total, which keeps to the left of it.
  engine::RectTransform::Of(results->textTotalScores->gameObject())->SetSizeDelta({100, 32});
  engine::RectTransform::Of(results->textTotalScores->gameObject())->SetAnchoredPosition({130, 150});
  results->textAddedScores = Label(window, "Added", "", {100, 32}, {240, 150}, 20, engine::Color(0.3f, 1, 0.4f, 1), engine::ETextAnchor::MiddleLeft);
  Label(window, "BonusCaption", game.txtBonusReward, {560, 30}, {0, -100}, 19, kHighlight);
  results->textBonusCredits = Label(window, "BonusCredits", "", {200, 30}, {-90, -132}, 20);
  results->textBonusCrystals = Label(window, "BonusCrystals", "", {200, 30}, {110, -132}, 20, engine::Color(0.55f, 0.85f, 1, 1));
  MakeButton(window, "Claim", game.butCollect, {220, 56}, {-125, -190}, kGreen, Call(results, &C2ResultsWindow::ButtonClaim), 22);
  MakeButton(window, "ClaimDouble", game.butCollect + " x2", {220, 56}, {125, -190}, kOrange,
             Call(results, &C2ResultsWindow::ButtonAdsClaim), 22);
  window->SetActive(false);
  campaign.resultsWindow = results;
}

void BuildDefeat(Campaign2& campaign, engine::GameObject* root) {
  const LanguageProfileGame& game = LanguageManager::GameTexts();
  engine::GameObject* window = engine::RectTransform::Create("C2Defeat", root)->gameObject();
  window->SetActive(false);
  auto* defeat = window->AddComponent<tavro::DefeatWindow>();
  // A sheet much larger than the window, so it covers the screen at any aspect ratio. It is
  // created before the panel so that the panel is drawn over it.
  engine::Image* dim = Box(window, "Dim", {4000, 4000}, {0, 0}, engine::Color(0.15f, 0, 0, 0.35f));
  (void)dim;
  engine::GameObject* panel = Panel(window, "Panel", {520, 330});
  Label(panel, "Title", game.titleDefeat, {500, 46}, {0, 125}, 32, engine::Color(1, 0.4f, 0.3f, 1));
  Label(panel, "Lost", game.txtStationLost, {500, 30}, {0, 85}, 20);
  struct Row {
    const std::string& caption;
    engine::Ref<engine::Text>* value;
    float y;
  };
  const Row rows[] = {{game.txtShipsDestroyed, &defeat->textKilled, 40}, {game.txtAccuracy, &defeat->textAccuracy, 5},
                      {game.txtTime, &defeat->textTime, -30}};
  int n = 0;
  for (const Row& row : rows) {
    Label(panel, "Caption" + std::to_string(n++), row.caption, {280, 32}, {-90, row.y}, 21, kText, engine::ETextAnchor::MiddleLeft);
    *row.value = Label(panel, "Value" + std::to_string(n), "", {150, 32}, {150, row.y}, 21, kText, engine::ETextAnchor::MiddleRight);
  }
  MakeButton(panel, "Restart", game.butTryAgain, {240, 60}, {0, -115}, kRed, Call(defeat, &tavro::DefeatWindow::ButRestart), 24);
  // The component sits on the outer object while this field names the inner panel, so the dimmed
  // background and the panel can be shown at different times.
  defeat->window = panel;
  window->SetActive(false);
  campaign.defeatWindow = defeat;
}

void BuildPhotoMode(Campaign2& campaign, engine::GameObject* hub, engine::GameObject* root) {
  const LanguageProfileC2& c2 = LanguageManager::C2Texts();
  // On the hub, so photo mode can be switched on and off whichever of its two controls is hidden.
  // Both buttons reach it through a Ref that is tested at each click.
  auto* photo = hub->AddComponent<ScreenshotSaver>();
  engine::Ref<ScreenshotSaver> ref = photo;
  engine::Button* toggle = MakeButton(root, "Photo", c2.titlePhotoMode, {170, 50}, {0, 0}, kGrey, [ref] {
    if (ScreenshotSaver* own = ref.Get()) own->Activate(true);
  }, 18);
  At(toggle->gameObject(), {1, 0}, {-110, 90});
  campaign.buttonScreenshotMode = toggle->gameObject();
  engine::GameObject* panel = Panel(root, "PhotoPanel", {260, 60});
  At(panel, {0.5f, 0}, {0, 50});
  MakeButton(panel, "Back", c2.butShipView, {240, 46}, {0, 0}, kBlue, [ref] {
    if (ScreenshotSaver* own = ref.Get()) own->Activate(false);
  }, 18);
  photo->screenshotPanel = panel;
  panel->SetActive(false);
}

InventoryWindow2* BuildInventoryWindow2(engine::GameObject* root) {
  const LanguageProfileGame& game = LanguageManager::GameTexts();
  const LanguageProfileC2& c2 = LanguageManager::C2Texts();
  engine::GameObject* window = Panel(root, "Inventory2", {760, 470});
  window->SetActive(false);
  At(window, {0.5f, 0.5f}, {0, 0});
  auto* inventory = window->AddComponent<InventoryWindow2>();
  Label(window, "Title", c2.butReplace, {500, 44}, {-120, 200}, 28, kHighlight, engine::ETextAnchor::MiddleLeft);
  MakeButton(window, "Close", game.butClose, {140, 44}, {295, 200}, kGrey, Call(inventory, &InventoryWindow2::Close), 18);
  engine::GameObject* list = engine::RectTransform::Create("Items", window)->gameObject();
  At(list, {0.5f, 0.5f}, {-200, 0});
  // Builds the mounted row and the template of the stored rows alike, so both carry the same
  // labels and component. It captures the local list by reference and is used only inside this
  // function.
  auto makeRow = [&](const std::string& name, engine::Vector2 position, engine::Color face) {
    engine::Button* row = MakeButton(list, name, "", {320, 48}, position, face, [] {});
    row->onClick.Clear();
    auto* item = row->gameObject()->AddComponent<InventoryItem2>();
    item->txtTurretName = Label(row->gameObject(), "Name", "", {230, 40}, {-40, 0}, 20, kText, engine::ETextAnchor::MiddleLeft);
    item->txtTurretLevel = Label(row->gameObject(), "Level", "", {60, 40}, {120, 0}, 20, kHighlight, engine::ETextAnchor::MiddleRight);
    return item;
  };
  // RowLayout recognises this row by the name Mounted and leaves it at the top. Rename both
  // together, or the row will be stacked among the stored ones.
  inventory->mountedTurret = makeRow("Mounted", {0, 140}, kBlue);
  inventory->itemPrefab = makeRow("Stored", {0, 80}, kInner);
  // Stored rows stack under the mounted one.
  struct RowLayout : engine::Component {
    ENGINE_COMPONENT(RowLayout)
   public:
    // Stacks the visible stored rows downwards from 80 in steps of 56, the row height of 48 and a
    // gap of 8: 80, 24, -32 and so on. Hidden rows take no place, so the list closes up when an
    // item is taken away.
    void LateUpdate() override {
      float y = 80;
      for (int i = 0; i < transform()->childCount(); ++i) {
        engine::GameObject* child = transform()->GetChild(i)->gameObject();
        if (child->name == "Mounted" || !child->activeSelf()) continue;
        engine::RectTransform::Of(child)->SetAnchoredPosition({0, y});
        y -= 56;
      }
    }
  };
  list->AddComponent<RowLayout>();
  engine::GameObject* side = engine::RectTransform::Create("Details", window)->gameObject();
  At(side, {0.5f, 0.5f}, {190, 0});
  inventory->textTurretName = Label(side, "Name", "", {340, 36}, {0, 152}, 24, kHighlight);
  inventory->textBarrelsAmount = Label(side, "Barrels", "", {340, 26}, {0, 122}, 18);
  Label(side, "RefundCaption", game.butSell + ":", {120, 30}, {-110, -58}, 20, kText, engine::ETextAnchor::MiddleLeft);
  inventory->textCredits = Label(side, "Credits", "", {110, 30}, {20, -58}, 20, kHighlight);
  inventory->textCrystals = Label(side, "Crystals", "", {90, 30}, {130, -58}, 20, engine::Color(0.55f, 0.85f, 1, 1));
  inventory->butMount = MakeButton(side, "Mount", game.butMount, {150, 46}, {-80, -112}, kGreen, Call(inventory, &InventoryWindow2::ButtonMount), 19)->gameObject();
  inventory->butUnmount = MakeButton(side, "Unmount", c2.txtUnmount, {150, 46}, {80, -112}, kBlue, Call(inventory, &InventoryWindow2::ButtonUnmount), 19)->gameObject();
  inventory->butSell = MakeButton(side, "Sell", game.butSell, {150, 46}, {0, -170}, kRed, Call(inventory, &InventoryWindow2::ButtonConfirmSell), 19)->gameObject();
  // The preview: a hole in the window's backdrop, where a camera far from the battle films the
  // turning copy standing on its own spot.
  const engine::Vector2 windowSize{760, 470}, holeSize{300, 140}, holeAt{190, 35};
  engine::GameObject* cover = CutPreviewHole(window, windowSize, holeSize, holeAt, kPanel);
  engine::GameObject* frame = Frame(window, "PreviewFrame", 1, kGrey);
  // The frame was made 1 by 1; it takes the hole's size and place so that its bars run exactly
  // along the cut.
  engine::RectTransform::Of(frame)->SetSizeDelta(holeSize);
  engine::RectTransform::Of(frame)->SetAnchoredPosition(holeAt);
  inventory->preview = BuildPreview("Inventory2Preview", {900, -1600, 900}, engine::RectTransform::Of(frame), cover,
                                    inventory->previewSpot, {{2.2f, 1.6f, 3.2f}, {0, 0.45f, 0}, 32});
  window->SetActive(false);
  return inventory;
}

}  // namespace

// [SECTION] Building

void BuildCampaign2Windows(Campaign2& campaign, engine::GameObject* hudRoot, ScriptableModulesShop& shop,
                           const Campaign2Rig& rig) {
  // Components that must outlive the showing and hiding of their windows go on the campaign's own
  // object, while the windows themselves go under hudRoot. The order of the builders below is
  // fixed by the lookups some of them do.
  engine::GameObject* hub = campaign.gameObject();
  const LanguageProfileC2& c2 = LanguageManager::C2Texts();
  campaign.cameraPosition = rig.anchor;
  campaign.cameraRotation = rig.rotation;
  campaign.cameraDistance = rig.lens;
  campaign.shipCamera = rig.shipCamera;
  auto* pointer = hub->AddComponent<ShipPointer>();
  // The orbit camera asks this before it turns. The point it passes is not used: the answer is
  // what ShipPointer decided when the press began, so dragging a turret does not turn the camera
  // too.
  RotateCamera::IsDraggableAt = [](const engine::Vector3&) { return ShipPointer::pressDrags; };
  pointer->rotation = rig.rotation;
  pointer->lens = rig.lens;

  BuildHeat(campaign, hub, hudRoot);
  BuildModuleHealth(campaign, hub, hudRoot);
  BuildPhotoMode(campaign, hub, hudRoot);
  BuildResults(campaign, hub, hudRoot);
  BuildDefeat(campaign, hudRoot);
  // Comes before the spot menu, which finds the Shop and Upgrade windows under the root by name.
  BuildCampaign2ShopWindows(hudRoot);
  // Comes before the spot menu as well, because the menu's Replace button is bound to this window
  // when it is built.
  InventoryWindow2* inventory = BuildInventoryWindow2(hudRoot);
  BuildSpotMenu(campaign, hub, hudRoot, *inventory);
  BuildPriorityEditor(campaign, hudRoot);
  BuildModuleEditor(campaign, hudRoot, shop);

  // Back from the turret view.
  engine::Ref<Campaign2> hubRef = &campaign;
  engine::Button* back = MakeButton(hudRoot, "ShipView", c2.butShipView, {200, 56}, {0, 0}, kBlue, [hubRef] {
    if (Campaign2* own = hubRef.Get()) own->StopTurretCamera(true);
  }, 20);
  At(back->gameObject(), {1, 0}, {-130, 90});
  campaign.buttonSwitch = back->gameObject();
  // The click action is empty because a click arrives only on release. Firing follows the press
  // and the release, which C2FireButton handles on the same object.
  engine::Button* fire = MakeButton(hudRoot, "Fire", LanguageManager::GameTexts().butFire, {170, 170}, {0, 0},
                                    engine::Color(0.85f, 0.25f, 0.2f, 0.6f), [] {}, 26);
  At(fire->gameObject(), {1, 0}, {-130, 245});
  // On the button's own object, so showing the button starts the desktop controls' updates, and
  // hiding it ends them and stops the fire.
  fire->gameObject()->AddComponent<C2FireButton>();
  fire->gameObject()->SetActive(false);
  campaign.buttonFire = fire->gameObject();
  // Laid out for the left hand like the battle's: the turret view's fire and ship-view buttons
  // and the photo button under the left thumb, the module health list across on the right; the
  // settings mirror them.
  engine::Transform* health = hudRoot->transform().Find("ModulesHealth");
  engine::Transform* photo = hudRoot->transform().Find("Photo");
  BuildHandedControls(hudRoot,
                      {health ? health->gameObject() : nullptr, photo ? photo->gameObject() : nullptr, back->gameObject(),
                       fire->gameObject()},
                      true);
  engine::Image* cursor = engine::UIFactory::CreateImage(hudRoot, "AimCursor", {36, 36}, "InlineSprites/ring");
  // The ring sits in the middle of the view. As a raycast target it would make the pointer there
  // count as over the interface, and mouse turning and mouse fire would stop.
  cursor->raycastTarget = false;
  At(cursor->gameObject(), {0.5f, 0.5f}, {0, 0});
  cursor->gameObject()->SetActive(false);
  campaign.aimCursor = cursor->gameObject();
  // The enemies' frames and lead markers, under every other HUD widget; the markers show only
  // in the turret view.
  BuildTargetCursors(*hudRoot, *engine::RectTransform::Of(cursor->gameObject()));
  // The markers were created by the call just above. If the lookup finds nothing, predictArea
  // stays unset and the rest of the building goes on.
  if (engine::Transform* markers = hudRoot->transform().Find("Lead Markers")) {
    campaign.predictArea = markers;
    // Hidden by a zero scale and not by the active flag, so the markers' objects stay active while
    // they cannot be seen.
    markers->SetLocalScale(engine::Vector3(0, 0, 0));
  }
  IngameMenu* pause = BuildPauseMenu(true);
  // Leaving the second campaign shows its own tips.
  pause->menuTipGroup = 1;
  AddSaveWindow(*pause);
  // In the corner over the editing column, shown by Show FPS.
  BuildFrameCounter(hudRoot, {0, 1}, {90, -30});
}

// [SECTION] Script commands

namespace {

// Turns a spot's place in the world into a screen point. The result is false when there is no
// camera or when the spot is not in front of it, where the projected point means nothing. Callers
// must test the result before using screen, which is written in the second case too.
bool WindowPoint(TurretSpot& spot, engine::Vector2& screen) {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return false;
  engine::Vector3 point = camera->WorldToScreenPoint(spot.transform()->position());
  screen = {point.x, point.y};
  return point.z > 0;
}

// Looks up a spot by module and spot number, both counted from 0 as PrintCampaign2Editing lists
// them. A number out of range sets error and gives null. atoi reads text that is not a number as
// 0, so such an argument means the first module or spot.
TurretSpot* SpotArg(const std::string& moduleArg, const std::string& spotArg, std::string& error) {
  ModuleController* ship = ModuleController::Instance();
  if (!ship) return error = "the scene has no modular ship", nullptr;
  std::vector<ShipModule*> modules = ship->Modules();
  int m = std::atoi(moduleArg.c_str());
  int s = std::atoi(spotArg.c_str());
  if (m < 0 || m >= static_cast<int>(modules.size())) return error = "no module " + moduleArg, nullptr;
  ShipModule* module = modules[static_cast<size_t>(m)];
  if (s < 0 || s >= module->CountSpots()) return error = "no spot " + spotArg + " on module " + moduleArg, nullptr;
  return module->listSpots[static_cast<size_t>(s)].Get();
}

bool SpotTap(const ScriptLine& line, ScriptContext& context, std::string& error) {
  TurretSpot* spot = SpotArg(line.args[0], line.args[1], error);
  engine::Vector2 at;
  if (!spot) return false;
  if (!WindowPoint(*spot, at)) return error = "the spot is behind the camera", false;
  // The press and the release are injected with frames run between them, so ShipPointer sees a
  // Began in one update and an Ended in a later one. The two frames after the release let its
  // effects happen before the next command runs.
  engine::InputInjector::PointerDown(0, at);
  context.RunFrames(2);
  engine::InputInjector::PointerUp(0, at);
  context.RunFrames(2);
  return true;
}

bool SpotDrag(const ScriptLine& line, ScriptContext& context, std::string& error) {
  TurretSpot* from = SpotArg(line.args[0], line.args[1], error);
  // The second lookup runs only if the first succeeded, so the error message of a wrong first pair
  // is not replaced.
  TurretSpot* to = from ? SpotArg(line.args[2], line.args[3], error) : nullptr;
  if (!to) return false;
  engine::Vector2 a, b;
  // Both ends are projected before the press, so the finger keeps to this straight path even if
  // something on the ship moves during the drag.
  if (!WindowPoint(*from, a) || !WindowPoint(*to, b)) return error = "a spot is behind the camera", false;
  engine::InputInjector::PointerDown(0, a);
  context.RunFrames(2);
  constexpr int kSteps = 20;
  // Twenty steps of 0.03 s make 0.6 s, well over ShipPointer's drag delay of 0.12 s, so the ship
  // gets several drag steps and not just a start and an end. The last step has a share of 20/20
  // and lands exactly on the target.
  for (int i = 1; i <= kSteps; ++i) {
    engine::InputInjector::PointerMove(0, a + (b - a) * (static_cast<float>(i) / kSteps));
    context.RunSeconds(0.03);
  }
  context.RunFrames(2);
  engine::InputInjector::PointerUp(0, b);
  context.RunFrames(2);
  return true;
}

// The live enemy nearest the middle of the view that the aimed turret can see, reach and turn
// its barrel to, a larger ship before a fighter.
SmartShip* NearestInView(engine::Camera& lens) {
  SmartSpawner* director = SmartSpawner::Instance();
  if (!director) return nullptr;
  SmartShip* best = nullptr;
  float bestAngle = 0;
  engine::Vector3 forward = lens.transform()->forward();
  for (const engine::Ref<SmartShip>& entry : director->listActive) {
    SmartShip* ship = entry.Get();
    // Skips ships that are gone, hidden or marked Scared. TrackEnemy drops its current target on
    // the same three conditions, so a change here belongs there too.
    if (!ship || !ship->gameObject()->activeInHierarchy() || ship->Scared) continue;
    engine::Vector3 to = ship->transform()->position() - lens.transform()->position();
    float length = engine::Vec3::Magnitude(to);
    // A ship at the camera's own position has no direction, and the angle below divides by this
    // length.
    if (length < 1e-3f) continue;
    // Not one the player's own ship stands in front of.
    engine::Transform* barrel = PlayerController::ShooterTransform.Get();
    ModuleController* own = ModuleController::Instance();
    if (barrel && own) {
      engine::Vector3 line = ship->transform()->position() - barrel->position();
      engine::RaycastResult blocked;
      // The ray is as long as the line to the enemy and leaves out layer 2. An enemy is skipped
      // only if the first thing met belongs to the player's ship; another enemy or an obstacle in
      // the way does not rule it out.
      if (engine::Physics::Raycast(barrel->position(), engine::Vec3::Normalized(line), blocked, engine::Vec3::Magnitude(line),
                                   ~(1u << 2)) &&
          blocked.root() == own->transform())
        continue;
    }
    // Within the barrel's pitch range and the turret's reach.
    UpgradeTurret* turret = PlayerController::currentTurret.Get();
    ZTurretSystem* tracking = turret ? turret->TurretSystem() : nullptr;
    // Without a barrel or a turret system the range and pitch tests are left out, and the enemy is
    // judged by its angle alone.
    if (barrel && tracking) {
      engine::Vector3 fromBarrel = ship->transform()->position() - barrel->position();
      float distance = engine::Vec3::Magnitude(fromBarrel);
      engine::Vector3 up = turret->transform()->up();
      // The height along the turret's own up axis divided by the distance is the sine of the
      // elevation: an enemy 30 away and 15 up gives 0.5, or 30 degrees. The clamp keeps rounding
      // from pushing asin out of its range, and the lower limit on the distance avoids a division
      // by zero.
      float elevation = std::asin(std::fmax(-1.0f, std::fmin(1.0f, engine::Vec3::Dot(fromBarrel, up) / std::fmax(distance, 1e-3f))));
      // Leaves a margin on both limits, so a target does not go out of reach just after it is
      // chosen: 3 degrees short of the pitch limit and 80 percent of the reach. With a reach of
      // 100, enemies beyond 80 are skipped.
      if (std::fabs(elevation) * 57.29578f > tracking->maxRotAngleX - 3 || distance > SmartBot::WeaponReach(turret->Weapon()) * 0.8f)
        continue;
    }
    // The angle between the view's middle and the enemy, in radians, so nearest here means nearest
    // to the centre of the view and not the shortest distance.
    float angle = std::acos(std::fmax(-1.0f, std::fmin(1.0f, engine::Vec3::Dot(to, forward) / length)));
    // Fighters dodge: the larger ships come first.
    if (ship->shipType == EOwner::Fighter) angle += 10;
    if (!best || angle < bestAngle) best = ship, bestAngle = angle;
  }
  return best;
}

// c2track <seconds> [fire]: in the turret view, a finger drags the view so that the aim stays on
// the nearest enemy's lead marker, as a player would steer, while (with "fire") a second finger
// holds the fire button.
bool TrackEnemy(const ScriptLine& line, ScriptContext& context, std::string& error) {
  Campaign2* campaign = Campaign2::Instance();
  engine::Camera* lens = engine::Camera::main();
  if (!campaign || campaign->CameraMode != ECameraMode::Turret) return error = "no turret is aimed by hand", false;
  if (!lens) return error = "the scene has no camera", false;
  float seconds = std::strtof(line.args[0].c_str(), nullptr);
  bool fire = line.args.size() > 1 && line.args[1] == "fire";
  if (line.args.size() > 1 && !fire) return error = "usage: c2track <seconds> [fire]", false;
  ShipPointer* pointer = campaign->gameObject()->GetComponent<ShipPointer>();
  // The same figure ShipPointer uses to turn a drag into degrees, so the steps worked out below
  // fit the real turn.
  float turnSpeed = pointer ? pointer->turnSpeed : 0.2f;
  // The finger needs a start on the play area, left of the middle, because ShipPointer ignores a
  // whole press that begins on a widget.
  engine::Vector2 finger(engine::Screen::width * 0.3f, engine::Screen::height * 0.5f);
  engine::InputInjector::PointerDown(0, finger);
  // One frame with the finger at rest lets ShipPointer take the press as a turn before the first
  // movement arrives.
  context.RunFrames(1);
  std::optional<engine::Vector2> button = engine::UITest::ScreenCenter("Hud/Controls/Fire");
  if (fire) {
    // The first finger is already down at this point, so it is lifted before the command fails.
    // Otherwise the press would last into the commands that follow.
    if (!button) return engine::InputInjector::PointerUp(0, finger), error = "the scene has no fire button", false;
    // The button gets pointer 1, because ShipPointer follows only the first touch and that one is
    // steering.
    engine::InputInjector::PointerDown(1, *button);
    context.RunFrames(1);
  }
  engine::Ref<SmartShip> target;
  // Counts 60 frames to the second, so 2.5 gives 150. Zero, a negative number or text that is not
  // a number still runs one frame.
  int frames = std::max(1, static_cast<int>(std::lround(seconds * 60)));
  for (int i = 0; i < frames; ++i) {
    // Held through a Ref between frames, so a ship that is destroyed during tracking reads as null
    // and a new target is looked for at once. Otherwise the choice is renewed at each 30th frame.
    SmartShip* ship = target.Get();
    // A player looks for a better target now and then, and at once when the last one is gone.
    if (!ship || !ship->gameObject()->activeInHierarchy() || ship->Scared || i % 30 == 0) target = ship = NearestInView(*lens);
    if (ship) {
      engine::Vector3 at = lens->WorldToScreenPoint(ship->transform()->position());
      // Steers at the lead point when the enemy has a marker and is on the screen, and at the ship
      // itself otherwise.
      if (auto* cursor = ship->GetComponent<ObjectCursor>())
        if (PredictCursorUI* marker = cursor->cursorPredict.Get(); marker && cursor->OnScreen())
          at = lens->WorldToScreenPoint(cursor->predictPos);
      // A point behind the camera projects to a misleading place, so the finger rests until the
      // target is in front again.
      if (at.z > 0) {
        engine::Vector2 off(at.x - engine::Screen::width * 0.5f, at.y - engine::Screen::height * 0.5f);
        // The field of view spread over the window's height: 60 degrees over 1080 pixels is about
        // 0.056 degrees a pixel.
        float degreesPerPixel = lens->fieldOfView / static_cast<float>(engine::Screen::height);
        // Corrects half the error in each frame, which closes in on the target without swinging
        // past it. With 60 degrees over 1080 pixels and turnSpeed 0.2, an error of 100 pixels is
        // 5.6 degrees; half of it divided by 0.2 moves the finger about 14 pixels. The cap of 40
        // pixels limits the turn to 8 degrees a frame.
        engine::Vector2 step = engine::Vec2::ClampMagnitude(off * (0.5f * degreesPerPixel / turnSpeed), 40);
        finger += step;
      }
    }
    // Sent even when the finger has not moved, so it counts as held through each frame.
    engine::InputInjector::PointerMove(0, finger);
    context.RunFrames(1);
  }
  // button has a value here, because with fire set the command has already returned if the lookup
  // failed. Both pointers are lifted before the last frame, so no press is left over for the next
  // command.
  if (fire) engine::InputInjector::PointerUp(1, *button);
  engine::InputInjector::PointerUp(0, finger);
  context.RunFrames(1);
  return true;
}

bool PrintAimed(const ScriptLine&, ScriptContext& context, std::string&) {
  Campaign2* campaign = Campaign2::Instance();
  UpgradeTurret* turret = PlayerController::currentTurret.Get();
  // The hand-aimed shots are counted apart from the other turrets. Without these figures the line
  // prints zeros and does not fail, so the command also works in the ship view.
  const PlayerStats* hand = campaign ? campaign->HandStats() : nullptr;
  ZWeapon* weapon = turret ? turret->Weapon() : nullptr;
  context.Out() << "aimed: " << (turret ? turret->gameObject()->name : std::string("none"))
                << (campaign && campaign->FirstPersonView() ? ", first person" : ", third person")
                << (SettingsFlat::FPS ? " (first person set)" : "") << ", firing "
                << (weapon && weapon->IsShooting() ? "yes" : "no") << ", shots " << (hand ? hand->shots : 0) << ", hits "
                << std::fixed << std::setprecision(1) << (hand ? static_cast<float>(hand->ammoHits) + hand->laserHits : 0.0f)
                << "\n";
  // The stream is shared with other commands, so the fixed notation set above is taken off again.
  context.Out().unsetf(std::ios::floatfield);
  return true;
}

}  // namespace

void PrintCampaign2Editing(std::ostream& out) {
  ModuleController* ship = ModuleController::Instance();
  Campaign2* campaign = Campaign2::Instance();
  // Prints nothing at all in a scene without a modular ship or a campaign, so it can be called
  // from any scene.
  if (!ship || !campaign) return;
  std::vector<ShipModule*> modules = ship->Modules();
  out << "modules:";
  for (ShipModule* module : modules) out << " " << module->gameObject()->name << (module->isTemplate ? "(preview)" : "");
  out << "; inventory " << campaign->GetInventory().size() << "; view "
      << (campaign->CameraMode == ECameraMode::Turret ? "turret" : "ship") << "\n";
  for (size_t m = 0; m < modules.size(); ++m)
    for (size_t s = 0; s < modules[m]->listSpots.size(); ++s) {
      TurretSpot* spot = modules[m]->listSpots[s].Get();
      // An empty entry is skipped without closing the numbering, so the printed pair is still the
      // one that spottap and spotdrag take.
      if (!spot) continue;
      engine::Vector2 at{0, 0};
      bool front = WindowPoint(*spot, at);
      UpgradeTurret* turret = spot->turret.Get();
      out << "spot " << m << "." << s << ": " << (turret ? turret->gameObject()->name : std::string("empty"));
      // Only turrets with a BotPriority get the bracket. The values are printed with no space
      // between them, so the list 3, 1, 2 shows as [312].
      if (BotPriority* priority = turret ? turret->GetComponent<BotPriority>() : nullptr) {
        out << " [";
        for (int value : priority->GetPriorityList()) out << value;
        out << "]";
      }
      // A spot behind the camera has no usable point, so its line ends after the turret. The
      // height is turned around for printing: with a window height of 1080, a screen y of 300 is
      // printed as 780.
      if (front)
        out << " at window " << std::lround(at.x) << " " << std::lround(engine::Screen::height - at.y);
      out << "\n";
    }
}

namespace {
// The two numbers at the start of each entry are the least and the most arguments the command
// takes. SpotTap, SpotDrag and TrackEnemy index their arguments without a test of their own, so
// these limits must match what they read.
void RegisterEditingCommands() {
  ScriptRunner::Register("editing", {0, 0, "editing", [](const ScriptLine&, ScriptContext& c, std::string&) {
                                      PrintCampaign2Editing(c.Out());
                                      return true;
                                    }});
  ScriptRunner::Register("spottap", {2, 2, "spottap <module> <spot>", SpotTap});
  ScriptRunner::Register("c2track", {1, 2, "c2track <seconds> [fire]", TrackEnemy});
  ScriptRunner::Register("aimed", {0, 0, "aimed", PrintAimed});
  // Where the view looks: the camera's heading and pitch in the world, in degrees.
  ScriptRunner::Register("view", {0, 0, "view", [](const ScriptLine&, ScriptContext& c, std::string& error) {
                                   engine::Camera* lens = engine::Camera::main();
                                   if (!lens) return error = "the scene has no camera", false;
                                   engine::Vector3 forward = lens->transform()->forward();
                                   // The heading is measured from the world's z axis towards x:
                                   // looking along z gives 0 and along x gives 90. The pitch is
                                   // positive when the view points up. The factor 57.29578 turns
                                   // radians into degrees.
                                   float heading = std::atan2(forward.x, forward.z) * 57.29578f;
                                   float pitch = std::asin(std::fmax(-1.0f, std::fmin(1.0f, forward.y))) * 57.29578f;
                                   c.Out() << std::fixed << std::setprecision(1) << "view: heading " << heading << ", pitch "
                                           << pitch << "\n";
                                   c.Out().unsetf(std::ios::floatfield);
                                   return true;
                                 }});
  ScriptRunner::Register("spotdrag", {4, 4, "spotdrag <module> <spot> <module> <spot>", SpotDrag});
}
// The comma expression runs the registration while this constant is initialised, before main, and
// then gives it the value true. At that time globals of other source files may not be built yet,
// so the registering function must not depend on them.
const bool kRegistered = (RegisterEditingCommands(), true);
}  // namespace

}  // namespace spacetd
