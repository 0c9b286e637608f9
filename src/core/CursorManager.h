// CursorManager: the scene's pools of cursor widgets and lead markers, and the search for the
// lead marker nearest the player's aim cursor.
#pragma once
#include <memory>
#include <vector>

#include "core/ZPoolerObjects.h"
#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"
#include "platform/ui/RectTransform.h"

namespace spacetd {

class PredictCursorUI;

class CursorManager : public engine::Component {
  ENGINE_COMPONENT(CursorManager)
 public:
  static constexpr int kPooledCursors = 10;

  /// The scene's manager, found and initialised on first use.
  static CursorManager* GetInstance();

  // [SECTION] Designer data
  engine::Ref<engine::RectTransform> playerCursor;  ///< the aim cursor: its width sets the capture radius
  engine::Ref<engine::Transform> cursorLayer;
  engine::Ref<engine::Transform> cursorPredictLayer;
  engine::Ref<engine::GameObject> cursorPrefab;
  engine::Ref<engine::GameObject> predictPrefab;
  std::string rightArrow;

  // [SECTION] Run-time
  float minSqrDist = 0;  ///< the capture radius, squared
  bool initiated = false;
  engine::Vector3 offScreenPos{-100, -100, 0};
  std::vector<engine::Ref<PredictCursorUI>> listPredict;
  std::vector<engine::Ref<PredictCursorUI>> poolPredict;
  engine::Ref<PredictCursorUI> aimedPredict;
  engine::Color colorPredict = engine::Color::white;

  // [SECTION] The screen rectangle, pixels
  static engine::Vector2 minBorder;
  static engine::Vector2 maxBorder;
  static engine::Vector3 halfScreen;
  static engine::Vector3 screenBounds;
  static void SetScreenBorders();

  void Init();
  engine::GameObject* GetNewCursor();
  PredictCursorUI* GetNewPredict();
  void ReleasePredict(PredictCursorUI* marker);
  void ClearPredictSelection();
  /// The marker in use nearest the screen point, strictly within the capture radius; on equal
  /// distances the earlier marker. The found marker is highlighted.
  bool FindNearestPredict(const engine::Vector3& screenPoint, PredictCursorUI*& marker);
  /// Parks the markers of off-screen objects.
  void UpdatePredicts();

  void Awake() override;
  void Update() override { SetScreenBorders(); }
  void OnDestroy() override;

 private:
  std::shared_ptr<ZPoolerObjects> poolCursors_;
  static engine::Ref<CursorManager> instance_;
};

}  // namespace spacetd
