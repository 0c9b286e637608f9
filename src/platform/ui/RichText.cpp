// RichText: the tag parser.
#include "platform/ui/RichText.h"

#include <charconv>
#include <optional>

namespace engine {

namespace {

// Turns marked-up text into a flat list of runs, each with one style. One left-to-right pass
// collects plain characters in a buffer while a stack holds the tags now open. Whenever a tag is
// about to change the style, the buffer is first flushed into a run whose style is computed afresh
// from the base style and the stack. Tags that are not accepted fall back into the buffer as
// ordinary characters, so parsing has no failure result. Each parse uses its own parser, because
// the finished runs are moved out of it.
enum class ETag { Color, Bold, Italic, Size };

// One entry of the open-tag stack. The colour is read only for Color entries and the size only for
// Size entries; the other kinds carry fillers.
struct OpenTag {
  ETag kind;
  Color color;
  float size = 0.0f;
};

struct NamedColor {
  std::string_view name;
  std::string_view hex;
};

// The web colour names designers type most.
constexpr NamedColor kNamedColors[] = {
    {"black", "000000"},  {"white", "FFFFFF"},  {"red", "FF0000"},     {"green", "008000"}, {"lime", "00FF00"},
    {"blue", "0000FF"},   {"yellow", "FFFF00"}, {"cyan", "00FFFF"},    {"aqua", "00FFFF"},  {"magenta", "FF00FF"},
    {"grey", "808080"},   {"gray", "808080"},   {"orange", "FFA500"},  {"purple", "800080"}, {"brown", "A52A2A"},
    {"silver", "C0C0C0"}, {"navy", "000080"},   {"maroon", "800000"},  {"olive", "808000"}, {"teal", "008080"},
};

// Strips one pair of matching quotes, so "red" and 'red' both give red. A lone or mismatched quote
// stays in the value, which then fails to parse further on.
std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// A value starting with # is decided by the hex parser alone and never falls through to the names.
// Names are compared exactly, so Red does not match red.
std::optional<Color> ParseColor(std::string_view value) {
  value = Unquote(value);
  Color out;
  if (!value.empty() && value.front() == '#') return Color::FromHex(value, out) ? std::optional<Color>(out) : std::nullopt;
  for (const NamedColor& named : kNamedColors)
    if (named.name == value && Color::FromHex(named.hex, out)) return out;
  return std::nullopt;
}

// The whole value must be consumed: 20 is accepted, while 20px stops early at p and is refused, as
// is -5. An empty result makes the caller show the tag as written.
std::optional<float> ParseNumber(std::string_view value) {
  value = Unquote(value);
  float number = 0.0f;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc() || end != value.data() + value.size() || number < 0.0f) return std::nullopt;
  return number;
}

// Negative indices are refused because a run uses a negative sprite number to mean text. There is
// no upper limit here, since the parser does not know how many sprites exist.
std::optional<int> ParseIndex(std::string_view value) {
  value = Unquote(value);
  int index = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), index);
  if (error != std::errc() || end != value.data() + value.size() || index < 0) return std::nullopt;
  return index;
}

constexpr std::string_view kNoParse = "<noparse>";
constexpr std::string_view kNoParseEnd = "</noparse>";

class Parser {
 public:
  explicit Parser(const TextStyle& base) : base_(base) {}

  // Good for one call per parser: the runs are moved out at the end, and the stack is not reset.
  std::vector<TextRun> Run(std::string_view markup) {
    size_t i = 0;
    while (i < markup.size()) {
      // Tested before ordinary tags, so that markup inside the block never reaches the tag
      // handler. A closing noparse with no opening one is not recognised there and stays visible.
      if (markup.substr(i, kNoParse.size()) == kNoParse) {
        // Everything up to the closing tag is shown as written.
        size_t start = i + kNoParse.size();
        size_t end = markup.find(kNoParseEnd, start);
        text_ += markup.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Without a closing tag the rest of the markup is taken literally and the loop ends.
        i = end == std::string_view::npos ? markup.size() : end + kNoParseEnd.size();
        continue;
      }
      if (markup[i] == '<') {
        size_t close = markup.find('>', i + 1);
        if (close != std::string_view::npos && Tag(markup.substr(i + 1, close - i - 1))) {
          i = close + 1;
          continue;
        }
      }
      // Only one character is consumed after a refused tag, so the scan resumes just behind the <.
      // In "1 < 2 <b>x</b>" the first candidate is " 2 <b", which is refused, yet the real <b> is
      // still found later.
      text_ += markup[i++];
    }
    Flush();
    return std::move(runs_);
  }

 private:
  // True when `tag` (the text between < and >) is a tag we act on.
  bool Tag(std::string_view tag) {
    if (tag == "b") return Open({ETag::Bold, {}, 0.0f});
    if (tag == "i") return Open({ETag::Italic, {}, 0.0f});
    if (tag == "/b") return Close(ETag::Bold);
    if (tag == "/i") return Close(ETag::Italic);
    if (tag == "/color") return Close(ETag::Color);
    if (tag == "/size") return Close(ETag::Size);
    size_t equals = tag.find('=');
    if (equals == std::string_view::npos) return false;
    std::string_view name = tag.substr(0, equals);
    std::string_view value = tag.substr(equals + 1);
    if (name == "color") {
      auto color = ParseColor(value);
      // A bad colour returns false before Open is reached, so the stack and the pending text stay
      // untouched.
      return color && Open({ETag::Color, *color, 0.0f});
    }
    if (name == "size") {
      auto size = ParseNumber(value);
      return size && Open({ETag::Size, {}, *size});
    }
    if (name == "sprite") {
      auto index = ParseIndex(value);
      if (!index) return false;
      // Text before the sprite must become its own run first, or it would end up after the sprite
      // in the list.
      Flush();
      TextRun run = StyleRun();
      run.sprite = *index;
      runs_.push_back(run);
      return true;
    }
    return false;
  }

  // The pending text was written under the old style, so it has to be flushed before the tag joins
  // the stack. The constant true lets Tag return the call directly.
  bool Open(const OpenTag& tag) {
    Flush();
    stack_.push_back(tag);
    return true;
  }

  // Searches from the top of the stack and removes just the match, so tags need not close in
  // order: in "<b><i>x</b>y" the y remains italic. With no match nothing is flushed and the tag is
  // shown as text.
  bool Close(ETag kind) {
    for (size_t i = stack_.size(); i-- > 0;) {
      if (stack_[i].kind != kind) continue;
      Flush();
      stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
    return false;
  }

  // Replays the stack from oldest to newest, so the innermost colour or size wins, and removing an
  // entry brings the outer value back without any saved state.
  TextRun StyleRun() const {
    TextRun run;
    run.color = base_.color;
    run.size = base_.size;
    run.bold = base_.bold;
    run.italic = base_.italic;
    for (const OpenTag& tag : stack_) {
      switch (tag.kind) {
        case ETag::Color:
          // The alpha is multiplied with the base, not with the enclosing tag's result, so nested
          // colours do not compound: a tag alpha of 0.5 over a base of 0.5 gives 0.25 at any
          // depth.
          run.color = {tag.color.r, tag.color.g, tag.color.b, tag.color.a * base_.color.a};
          break;
        case ETag::Bold:
          run.bold = true;
          break;
        case ETag::Italic:
          run.italic = true;
          break;
        case ETag::Size:
          run.size = tag.size;
          break;
      }
    }
    return run;
  }

  // Ends the current stretch of text in the style of the stack as it stands, so callers must flush
  // before they change the stack. Empty text adds no run.
  void Flush() {
    if (text_.empty()) return;
    TextRun run = StyleRun();
    run.text = std::move(text_);
    // A moved-from string has no guaranteed content, so it is cleared explicitly before reuse.
    text_.clear();
    // Tags that change nothing leave one run.
    if (!runs_.empty() && runs_.back().sprite < 0) {
      TextRun& last = runs_.back();
      // For "a<b></b>b" both letters have the same style and end up as the single run "ab". A
      // sprite run in between prevents joining, which keeps the order of text and sprites.
      if (last.color == run.color && last.size == run.size && last.bold == run.bold && last.italic == run.italic) {
        last.text += run.text;
        return;
      }
    }
    runs_.push_back(std::move(run));
  }

  TextStyle base_;
  std::vector<OpenTag> stack_;
  std::vector<TextRun> runs_;
  std::string text_;
};

}  // namespace

std::vector<TextRun> RichText::Parse(std::string_view markup, const TextStyle& base) { return Parser(base).Run(markup); }

std::vector<TextRun> RichText::Plain(std::string_view text, const TextStyle& base) {
  if (text.empty()) return {};
  // The values follow the field order of TextRun; the final -1 marks the run as text.
  return {TextRun{std::string(text), base.color, base.size, base.bold, base.italic, -1}};
}

std::string RichText::Join(const std::vector<TextRun>& runs) {
  std::string out;
  for (const TextRun& run : runs) out += run.text;
  return out;
}

// Wrapping each < on its own is enough, because no tag can start without one. It also holds when
// the text itself contains a closing noparse, whose < gets wrapped like any other.
std::string RichText::Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '<')
      out += "<noparse><</noparse>";
    else
      out += c;
  }
  return out;
}

}  // namespace engine
