// LocalizationMemoText: a label whose text is written into the scene itself in the four
// languages (a hint, a note beside a button), shown in the current one and following its changes.
#pragma once
#include "core/MemoLocalization.h"
#include "frontend/LocalizedLabel.h"

namespace spacetd {

class LocalizationMemoText : public LocalizedLabel {
  ENGINE_COMPONENT(LocalizationMemoText)
 public:
  MemoLocalization memo;

 protected:
  void Fill(engine::Text& text, const LanguageItem&) override { text.text = memo.GetText(); }
  bool TitleFont() const override { return false; }
};

}  // namespace spacetd
