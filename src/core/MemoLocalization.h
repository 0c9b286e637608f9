// MemoLocalization and TurretLocalization: a text of one piece of content (a task, a wiki entry,
// a turret's or mode's name) written in the four languages the content carries. The current
// language picks the field, even an empty one.
#pragma once
#include <string>

#include "platform/storage/JsonReader.h"

namespace spacetd {

/// A long text: task descriptions, wiki entries, lock notes, event-log lines.
struct MemoLocalization {
  std::string english, russian, deutch, italian;
  const std::string& GetText() const;
  /// Fields "english", "russian", "deutch", "italian"; missing ones are empty.
  static MemoLocalization Read(const engine::JsonReader& reader);
};

/// A short text: turret, mode and commander names, titles.
struct TurretLocalization {
  std::string english, russian, deutch, italian;
  const std::string& GetText() const;
  static TurretLocalization Read(const engine::JsonReader& reader);
};

}  // namespace spacetd
