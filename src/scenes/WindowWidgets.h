// WindowWidgets: the look of the front end's windows (panels, captions, buttons, sliders and
// check boxes), shared by the settings window and the pause menu.
#pragma once
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextAnchor.h"
#include "platform/ui/Toggle.h"

namespace spacetd::widgets {

inline const engine::Color kWindow(0.05f, 0.08f, 0.14f, 1);
inline const engine::Color kFace(0.16f, 0.26f, 0.42f, 1);
inline const engine::Color kText(0.9f, 0.95f, 1.0f, 1);
inline const engine::Color kHighlight(1, 235.0f / 255.0f, 4.0f / 255.0f, 1);

void PlaceAt(engine::GameObject* object, engine::Vector2 position, engine::Vector2 anchor = {0.5f, 0.5f});
/// A window centred on the canvas, built inactive.
engine::GameObject* Window(engine::GameObject* canvas, const std::string& name, engine::Vector2 size);
engine::Text* Caption(engine::GameObject* parent, const std::string& name, const std::string& text, engine::Vector2 size,
                      engine::Vector2 position, int fontSize = 26,
                      engine::ETextAnchor align = engine::ETextAnchor::MiddleCenter);
engine::Button* WindowButton(engine::GameObject* parent, const std::string& name, const std::string& caption,
                             engine::Vector2 size, engine::Vector2 position);
engine::Text* ButtonText(engine::Button* button);
engine::Slider* WindowSlider(engine::GameObject* parent, const std::string& name, engine::Vector2 size,
                             engine::Vector2 position, float min, float max, bool wholeNumbers);
/// A check box with its caption on the right; an empty caption draws the box alone.
engine::Toggle* CheckBox(engine::GameObject* parent, const std::string& name, const std::string& caption,
                         engine::Vector2 position, float width = 380);

/// A scrolling list of rows stacked from the top under `parent`, on a dark face; the rows go under
/// its content, which grows with them.
engine::ScrollRect* RowList(engine::GameObject* parent, const std::string& name, engine::Vector2 size);

}  // namespace spacetd::widgets
