// Texts: rich-text parsing, line breaking, best fit and installed font metrics.
#include "UIFixture.h"
#include "platform/ui/RichText.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UIDrawList.h"

namespace uitest {

// [SECTION] Rich text

/// A run in short: its text (or "[N]" for sprite N), colour as hex with alpha, and flags.
std::string Describe(const std::vector<TextRun>& runs) {
  // Sprite runs print as their index and text runs as their text, so a sprite 6 between two texts
  // reads "#1  #FFFFFFFF | [6] #FFFFFFFF | ...". The double space there is the run's own trailing
  // space plus the one before the colour.
  std::string out;
  for (const TextRun& r : runs) {
    if (!out.empty()) out += " | ";
    out += r.sprite >= 0 ? "[" + std::to_string(r.sprite) + "]" : r.text;
    out += " #" + Color::ToHexRGBA(r.color);
    if (r.bold) out += " b";
    if (r.italic) out += " i";
    // The size shows up only when it differs from 14, so a run that keeps the style's default size
    // stays short. The layout tests below parse at size 10, which is why their runs end in "s10".
    if (r.size != 14.0f) out += " s" + std::to_string(static_cast<int>(r.size));
  }
  return out;
}

// The name becomes the suffix of the generated test, so it must be unique within the table and
// made of letters and digits.
struct MarkupCase {
  const char* name;
  const char* markup;
  const char* runs;
};

class MarkupCases : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(MarkupCases, Runs) {
  // Only the colour is set, so unstyled text prints as #FFFFFFFF and any other colour or flag in
  // the result must come from a tag.
  TextStyle base;
  base.color = Color::white;
  EXPECT_EQ(Describe(RichText::Parse(GetParam().markup, base)), GetParam().runs);
}

// Closing tags match by name, not by nesting: in ClosedOutOfOrder, </b> ends the bold while the
// italic goes on to y. A tag that is unknown, malformed or closes nothing stays in the text as
// typed. Neighbouring text with equal style ends up in one run, so the empty <b></b> leaves a
// single "ab".
INSTANTIATE_TEST_SUITE_P(
    RichText, MarkupCases,
    ::testing::Values(
        MarkupCase{"Plain", "plain text", "plain text #FFFFFFFF"},
        MarkupCase{"Colour", "a<color=#FF0000>b</color>c", "a #FFFFFFFF | b #FF0000FF | c #FFFFFFFF"},
        MarkupCase{"ColourWithAlpha", "<color=#00FF0080>x</color>", "x #00FF0080"},
        MarkupCase{"NamedColour", "<color=yellow>!</color>", "! #FFFF00FF"},
        MarkupCase{"Nested", "<b>a<color=#0000FF>b</color></b>c", "a #FFFFFFFF b | b #0000FFFF b | c #FFFFFFFF"},
        MarkupCase{"ClosedOutOfOrder", "<b><i>x</b>y</i>", "x #FFFFFFFF b i | y #FFFFFFFF i"},
        MarkupCase{"InlineSprite", "#1 <sprite=6>87%", "#1  #FFFFFFFF | [6] #FFFFFFFF | 87% #FFFFFFFF"},
        MarkupCase{"SpriteTakesTheColour", "<color=#00FF00><sprite=7></color>", "[7] #00FF00FF"},
        MarkupCase{"Size", "<size=20>big</size>small", "big #FFFFFFFF s20 | small #FFFFFFFF"},
        MarkupCase{"UnknownTagIsText", "<u>x</u>", "<u>x</u> #FFFFFFFF"},
        MarkupCase{"UnclosedRunsToTheEnd", "a<color=#FF0000>b c", "a #FFFFFFFF | b c #FF0000FF"},
        MarkupCase{"StrayClosingTagIsText", "a</b>c", "a</b>c #FFFFFFFF"},
        MarkupCase{"BadColourIsText", "<color=#zz>x", "<color=#zz>x #FFFFFFFF"},
        MarkupCase{"BadSpriteIsText", "<sprite=-1>", "<sprite=-1> #FFFFFFFF"},
        MarkupCase{"AngleBracketsInProse", "1 < 2 > 0", "1 < 2 > 0 #FFFFFFFF"},
        MarkupCase{"TagsThatChangeNothingMerge", "a<b></b>b", "ab #FFFFFFFF"}),
    [](const auto& info) { return info.param.name; });

// The tag's 80 is 128/255 = 0.502, and 0.5 x 0.502 = 0.251. The tolerance of 0.002 covers that
// difference from 0.25.
TEST(RichText, TagAlphaMultipliesTheTextAlpha) {
  TextStyle base;
  base.color = Color::white.WithAlpha(0.5f);
  auto runs = RichText::Parse("<color=#FF000080>x</color>", base);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NEAR(runs[0].color.a, 0.25f, 0.002f);
}

// [SECTION] Line breaking

std::vector<std::string> LineTexts(const TextLayoutResult& r) {
  std::vector<std::string> out;
  // Joining the runs drops their styles, so comparing these strings checks where the lines break
  // and nothing else.
  for (const TextLine& line : r.lines) out.push_back(RichText::Join(line.runs));
  return out;
}

TextLayoutResult Lay(std::string_view text, float width, float height, bool wrap = true, bool truncate = true) {
  TextStyle style;
  // The size goes into both the parsed runs and the settings, so the two agree.
  style.size = 10;  // 6 units a character, 11.7 a line
  TextSettings s;
  s.fontSize = 10;
  s.wrap = wrap;
  s.truncate = truncate;
  // The tests that call this are plain TESTs without the fixture's SetUp. They get the default
  // metrics because UITestBase::TearDown puts them back after a test that installed its own.
  return TextLayout::Build(RichText::Parse(text, style), s, {0, 0, width, height}, FontMetrics::Current());
}

TEST(TextLayout, WrapsAtSpacesAndSplitsOverlongWords) {
  // 60 units hold 10 characters. "aaa bbb" takes 7 and adding " ccc" would make 11. The space at
  // the break counts for neither line, so the first is 7 x 6 = 42 wide.
  TextLayoutResult r = Lay("aaa bbb ccc", 60, 100);
  EXPECT_EQ(LineTexts(r), (std::vector<std::string>{"aaa bbb", "ccc"}));
  EXPECT_FLOAT_EQ(r.lines[0].width, 42);
  EXPECT_FALSE(r.brokeWord);
  // A word of 12 characters cannot fit on any line, so it is cut after the tenth and brokeWord
  // reports it.
  r = Lay("abcdefghijkl", 60, 100);
  EXPECT_EQ(LineTexts(r), (std::vector<std::string>{"abcdefghij", "kl"}));
  EXPECT_TRUE(r.brokeWord);
  // Two newlines in a row keep an empty line between them.
  r = Lay("one\n\ntwo", 60, 100);
  EXPECT_EQ(LineTexts(r), (std::vector<std::string>{"one", "", "two"}));
}

TEST(TextLayout, RunsSplitAcrossLinesKeepTheirStyle) {
  // 36 units hold 6 characters, so the break falls inside the coloured run and its second half
  // must carry the colour to the next line. The space before "dd" belongs to the uncoloured run,
  // hence the two spaces after the separator.
  TextLayoutResult r = Lay("aa <color=#FF0000>bb cc</color> dd", 36, 100);
  ASSERT_EQ(LineTexts(r), (std::vector<std::string>{"aa bb", "cc dd"}));
  EXPECT_EQ(Describe(r.lines[1].runs), "cc #FF0000FF s10 |  dd #FFFFFFFF s10");
}

TEST(TextLayout, TruncationAndOverflow) {
  // 30 units hold 5 characters, so each word gets a line. Two lines take 23.4 of the 25 units of
  // height and a third would need 35.1, so it is dropped.
  TextLayoutResult cut = Lay("aaa bbb ccc", 30, 25);
  EXPECT_EQ(LineTexts(cut), (std::vector<std::string>{"aaa", "bbb"}));
  EXPECT_TRUE(cut.truncated);
  TextLayoutResult all = Lay("aaa bbb ccc", 30, 25, true, false);
  EXPECT_EQ(all.lines.size(), 3u);
  // Without wrapping the line is 66 units wide in a box of 30, yet it stays whole even with
  // truncate on: truncation removes lines that do not fit the height.
  TextLayoutResult oneLine = Lay("aaa bbb ccc", 30, 25, false);
  EXPECT_EQ(LineTexts(oneLine), std::vector<std::string>{"aaa bbb ccc"});
}

TEST(TextLayout, AlignmentPlacesLines) {
  TextStyle style;
  style.size = 10;
  TextSettings s;
  s.fontSize = 10;
  s.alignment = ETextAnchor::MiddleCenter;
  auto r = TextLayout::Build(RichText::Parse("ab", style), s, {0, 0, 100, 50}, FontMetrics::Current());
  ASSERT_EQ(r.lines.size(), 1u);
  // "ab" is 12 wide, so it starts at (100 - 12) / 2 = 44.
  EXPECT_FLOAT_EQ(r.lines[0].origin.x, 44);
  // Y grows upwards: from the middle at 25, half a line up to the line's top, then 9.3 down to its
  // origin.
  EXPECT_FLOAT_EQ(r.lines[0].origin.y, 25 + 11.7f / 2 - 9.3f);
}

// [SECTION] Text components

class TextTest : public UITestBase {};

TEST_F(TextTest, BestFitPicksTheLargestSizeThatFits) {
  Text* text = UIFactory::CreateText(root(), "Title", "Hello", {100, 20});
  text->resizeTextForBestFit = true;
  text->resizeTextMinSize = 5;
  text->resizeTextMaxSize = 40;
  // Height allows 20 / 1.17 = 17.09, width 100 / (5 x 0.6) = 33.3.
  EXPECT_EQ(text->fontSizeUsed(), 17);
  text->text = "Hello there";  // two words, 11 letters: wrapping onto two lines needs 8 or less
  // On one line, 11 characters at size 15 take 11 x 0.6 x 15 = 99 of the 100 units, while 16 would
  // need 105.6. That beats the two-line layout, so the search must not settle for the wrapped
  // size.
  EXPECT_EQ(text->fontSizeUsed(), 15);
  // Size 15 would still fit, but the maximum caps the result.
  text->resizeTextMaxSize = 12;
  EXPECT_EQ(text->fontSizeUsed(), 12);
}

TEST_F(TextTest, DrawnTextScalesWithTheCanvas) {
  // The text is set up in canvas units. The draw list holds screen pixels, so sizes and widths
  // below come out doubled.
  canvas->GetComponent<CanvasScaler>()->scaleFactor = 2;
  Text* text = UIFactory::CreateText(root(), "Score", "<color=#00FF00>+50</color> gold", {200, 30});
  text->fontSize = 12;
  UIDrawList list = UIDrawList::Build();
  ASSERT_EQ(list.items.size(), 1u);
  const UIText& drawn = list.items[0].text;
  EXPECT_EQ(drawn.text, "+50 gold");
  EXPECT_FLOAT_EQ(drawn.fontSize, 24);
  ASSERT_EQ(drawn.lines.size(), 1u);
  // The tags are gone from the text, but the colour change still splits it into "+50" and " gold".
  EXPECT_EQ(drawn.lines[0].runs.size(), 2u);
  EXPECT_FLOAT_EQ(drawn.lines[0].runs[0].size, 24);
  EXPECT_FLOAT_EQ(drawn.lines[0].width, 8 * 0.6f * 12 * 2);
  EXPECT_EQ(drawn.lines[0].runs[0].color, Color::green);
}

// A font twice as wide as the default estimate.
class WideMetrics : public FontMetrics {
 public:
  // Character and boldness are ignored, so at size 10 each character takes 12 units.
  float Advance(std::string_view, float size, char32_t, bool) const override { return 1.2f * size; }
};

TEST_F(TextTest, InstalledMetricsChangeTheLayout) {
  Text* text = UIFactory::CreateText(root(), "Label", "aaa bbb", {50, 100});
  text->fontSize = 10;
  // With the default metrics the 7 characters take 42 of the 50 units.
  EXPECT_EQ(text->layout().lines.size(), 1u);
  // Nothing on the text itself changes here, so a layout kept from the call above must not be
  // reused. At 84 units the text no longer fits one line, while preferredWidth still reports the
  // unwrapped 7 x 12.
  FontMetrics::SetCurrent(std::make_shared<WideMetrics>());
  EXPECT_EQ(text->layout().lines.size(), 2u);
  EXPECT_FLOAT_EQ(text->preferredWidth(), 84);
}

TEST_F(TextTest, RichTextOffShowsTheTags) {
  Text* text = UIFactory::CreateText(root(), "Nick", "<b>Bob</b>");
  // The flag decides how the same stored string is read, so switching it back on needs no new
  // text.
  text->supportRichText = false;
  EXPECT_EQ(text->plainText(), "<b>Bob</b>");
  text->supportRichText = true;
  EXPECT_EQ(text->plainText(), "Bob");
}

}  // namespace uitest
