/*
 * Checks text layout with whatever default font the machine offers: glyph coverage, line breaking
 * and alignment, plus UTF-8 decoding on its own. The fixture fetches the font before each test,
 * and its helper sends text through decodeUtf8 and layoutText at one fixed pixel size. The tests
 * then judge the quads, line count and size that come back, so the widths and tolerances below are
 * in pixels at that size.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/render/Bounds.h"
#include "platform/render/Font.h"
#include "platform/render/TextLayout.h"

namespace Corvane::Velomir::Testing {
using namespace Platform;

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = Font::defaultFont();
        // A skip raised in SetUp also keeps the test body from running, so the bodies may
        // dereference font without checking it.
        if (!font)
            GTEST_SKIP() << "no system font";
    }
    TextLayout lay(std::string_view utf8, glm::vec2 rect, TextAnchor anchor = TextAnchor::UpperLeft,
                   bool wrap = true) {
        TextSettings s;
        // The expected line counts lean on this size: a Chinese character is taken to be 20 pixels
        // wide.
        s.pixelSize = 20;
        s.rectSize = rect;
        s.alignment = anchor;
        s.wrap = wrap;
        TextLayout out;
        layoutText(*font, decodeUtf8(utf8), s, out);
        return out;
    }
    static Bounds extent(const TextLayout& l) {
        Bounds b;
        // Both corners of each quad go in, so the result spans the drawn glyphs, not the rectangle
        // they were laid out in.
        for (const auto& q : l.quads) {
            b.encapsulate(glm::vec3(q.min, 0));
            b.encapsulate(glm::vec3(q.max, 0));
        }
        return b;
    }
    FontPtr font;
};

TEST_F(FontTest, TheDefaultFontCoversChineseAndEnglish) {
    for (char32_t c : {U'V', U'e', U'7', U'飞', U'行', U'，'})
        EXPECT_TRUE(font->hasGlyph(c)) << static_cast<unsigned>(c);
    EXPECT_EQ(lay("Velomir 飞行", {400, 40}).quads.size(), 9u)
        << "one quad per visible glyph, none for the space";
}

TEST_F(FontTest, MissingCodePointsAreLeftOutAndReportedOnce) {
    LogCapture log;
    const std::string missing = "\xF4\x8F\xBF\xBD"; // U+10FFFD, private use, in no font
    TextLayout a = lay("ab" + missing + "c", {400, 40});
    // With this layout the same code point has turned up three times, yet the log must hold a
    // single warning.
    TextLayout b = lay(missing + missing, {400, 40});
    EXPECT_EQ(a.quads.size(), 3u) << "no empty box in its place";
    EXPECT_EQ(a.missingGlyphs, 1);
    EXPECT_TRUE(b.quads.empty());
    EXPECT_EQ(log.count(LogLevel::Warning, "U+10FFFD"), 1);
}

TEST_F(FontTest, WrapsAtSpacesAndBetweenChineseCharacters) {
    TextLayout one = lay("alpha beta gamma", {1000, 200});
    EXPECT_EQ(one.lineCount, 1);
    TextLayout words = lay("alpha beta gamma", {70, 200});
    EXPECT_EQ(words.lineCount, 3);
    EXPECT_LE(words.size.x, 70.0f);
    // 45 pixels hold two characters (40) but not three (60), so eight characters take four lines.
    TextLayout chinese = lay("飞行飞行飞行飞行", {45, 200});
    EXPECT_EQ(chinese.lineCount, 4) << "two 20-pixel characters to a line";
    TextLayout noWrap = lay("alpha beta gamma", {70, 200}, TextAnchor::UpperLeft, false);
    EXPECT_EQ(noWrap.lineCount, 1);
    // Three newlines make four lines; the empty one before the last counts as well.
    EXPECT_EQ(lay("a\nb\n\nc", {100, 200}).lineCount, 4);
}

// Closing punctuation never starts a line and an opening bracket never ends one: the character
// beside it goes along. Lines are read back from the quads (one per glyph here, no spaces): a new
// line starts where a glyph begins left of the end of the one before.
TEST_F(FontTest, PunctuationStaysWithTheCharacterItBelongsTo) {
    auto lines = [&](std::string_view utf8, float width) {
        const std::u32string text = decodeUtf8(utf8);
        TextLayout l = lay(utf8, {width, 400});
        std::vector<std::u32string> out;
        // The loop pairs quad k with character k, which is right only when the counts match. A
        // mismatch is reported here, and the loop then stops at the shorter of the two.
        EXPECT_EQ(l.quads.size(), text.size()) << "every character drawn";
        for (std::size_t k = 0; k < l.quads.size() && k < text.size(); ++k) {
            // Two pixels of slack let neighbouring glyphs overlap slightly without being read as a
            // new line.
            if (k == 0 || l.quads[k].min.x < l.quads[k - 1].max.x - 2.0f)
                out.emplace_back();
            out.back() += text[k];
        }
        EXPECT_EQ(static_cast<int>(out.size()), l.lineCount);
        return out;
    };
    const struct {
        const char* text;
        float width; // in 20-pixel characters
    } cases[] = {
        {"飞行，飞行", 2.2f},
        {"飞行。飞行", 2.2f},
        {"飞行、飞行", 2.2f},
        {"飞行！飞行", 2.2f},
        {"飞行？飞行", 2.2f},
        {"飞行：飞行", 2.2f},
        {"飞行；飞行", 2.2f},
        {"飞（行）飞行", 2.2f},
        {"飞「行」飞", 2.2f},
        {"飞『行』飞", 2.2f},
        {"飞行，，飞行", 2.2f},
        {"向左，向右。再向上，向下！", 3.2f},
        {"向左，向右。再向上，向下！", 4.2f},
        {"按住←或→，左右移动。", 5.2f},
    };
    const std::u32string noStart = U"，。、！？：；）」』", noEnd = U"（「『";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width) + " characters");
        const auto got = lines(c.text, c.width * 20.0f);
        // A text that fitted on one line would prove nothing about where lines break.
        ASSERT_GT(got.size(), 1u) << "the case breaks";
        std::u32string joined;
        // front() and back() are valid below because the lambda adds a character to every line it
        // creates.
        for (const auto& line : got) {
            joined += line;
            EXPECT_EQ(noStart.find(line.front()), std::u32string::npos) << "a line starts with punctuation";
            EXPECT_EQ(noEnd.find(line.back()), std::u32string::npos) << "a line ends with an opening bracket";
        }
        EXPECT_EQ(joined, decodeUtf8(c.text)) << "nothing lost or moved";
    }
    // The character before the comma goes down with it, however narrow the line.
    EXPECT_EQ(lines("飞行，飞行", 2.2f * 20.0f), (std::vector<std::u32string>{U"飞", U"行，", U"飞行"}));
}

TEST_F(FontTest, AlignmentPlacesTheTextInItsRectangle) {
    const glm::vec2 rect{300, 100};
    Bounds upperLeft = extent(lay("Velomir", rect, TextAnchor::UpperLeft));
    Bounds centre = extent(lay("Velomir", rect, TextAnchor::MiddleCenter));
    Bounds lowerRight = extent(lay("Velomir", rect, TextAnchor::LowerRight));
    EXPECT_LT(upperLeft.min.x, 3.0f);
    // y runs upwards: text at the top ends near 100, the rectangle's height, and text at the
    // bottom starts near 0.
    EXPECT_GT(upperLeft.max.y, 85.0f);
    EXPECT_NEAR(centre.center().x, 150.0f, 3.0f);
    EXPECT_NEAR(centre.center().y, 50.0f, 6.0f);
    EXPECT_GT(lowerRight.max.x, 296.0f);
    EXPECT_LT(lowerRight.min.y, 10.0f);
}

TEST(Utf8Test, DecodesAndReplacesMalformedBytes) {
    EXPECT_EQ(decodeUtf8("a\xC3\xA9\xE9\xA3\x9E"), U"aé飞");
    // The literal is split because a hex escape takes in every hex digit that follows, and b is
    // one.
    EXPECT_EQ(decodeUtf8("\xFF"
                         "b"),
              U"\uFFFDb");
    // The first two bytes of a three-byte character give one replacement, not one for each byte.
    EXPECT_EQ(decodeUtf8("\xE9\xA3"), U"\uFFFD");
}

} // namespace Corvane::Velomir::Testing
