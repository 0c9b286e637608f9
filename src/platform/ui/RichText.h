// RichText: the markup of interface texts, parsed into runs of one style each.
//
// Tags: <color=#RRGGBB> or <color=#RRGGBBAA> (or a colour name such as red) ... </color>,
// <b> ... </b>, <i> ... </i>, <size=N> ... </size> and <sprite=N> (inline sprite N of the
// text's sprite sheet). A tag colour replaces the text colour's red, green and blue; its alpha
// multiplies the text's, so fading a text fades its coloured words too. Tags nest; a closing
// tag ends the innermost open tag of its kind, and tags left open run to the end. Whatever
// stands between <noparse> and </noparse> is shown as written. Anything that
// is not a well-formed known tag (an unknown name, a bad colour, a closing tag with nothing
// open) is shown as written.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"

namespace engine {

struct TextStyle {
  Color color = Color::white;
  float size = 14.0f;
  bool bold = false;
  bool italic = false;
};

struct TextRun {
  std::string text;  ///< UTF-8; empty for a sprite
  Color color = Color::white;
  float size = 14.0f;
  bool bold = false;
  bool italic = false;
  int sprite = -1;   ///< an inline sprite's index, or -1 for text

  bool operator==(const TextRun&) const = default;
};

class RichText {
 public:
  static std::vector<TextRun> Parse(std::string_view markup, const TextStyle& base);
  /// The whole text as one run, tags and all (rich text off).
  static std::vector<TextRun> Plain(std::string_view text, const TextStyle& base);
  /// The text of the runs, joined (inline sprites leave nothing).
  static std::string Join(const std::vector<TextRun>& runs);
  /// Outside text (a player's name) made safe to put into markup: it shows as written.
  static std::string Escape(std::string_view text);
};

}  // namespace engine
