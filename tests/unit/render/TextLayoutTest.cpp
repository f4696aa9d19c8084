/*
 * Checks how UTF-8 text is decoded and cut into lines, without needing a font. A fake measuring
 * function gives each code point the same width, so a wrap width translates directly into
 * characters per line. Two table tests pin exact results, and a third runs mixed scripts through
 * several widths and checks properties that must hold wherever the breaks fall. NextCodePoint
 * moves the index it is given, so the loops over strings have no step of their own.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/render/TextLayout.h"

using namespace engine::textlayout;

namespace {

// Ten pixels per code point: widths in the cases below are easy to count.
int TenPerCodePoint(std::string_view s) {
    int n = 0;
    // A byte that cannot be decoded counts as a code point too, so the cut-off sequence "\xE4\xB8"
    // measures 20.
    for (size_t i = 0; i < s.size();) NextCodePoint(s, i), ++n;
    return n * 10;
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(TextLayout, DecodesUtf8AndStepsOverBadBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        // An undecodable byte gives one U+FFFD and moves on by a single byte: the truncated pair
        // gives two, the three-byte surrogate three. Good text right after a bad byte is still
        // read.
        std::vector<uint32_t> expected;
    } cases[] = {
        {"ascii", "Az", {'A', 'z'}},
        {"two bytes", "\xC3\xA9", {0xE9}},
        {"three bytes", "\xE4\xB8\xAD", {0x4E2D}},
        {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
        {"truncated", "\xE4\xB8", {0xFFFD, 0xFFFD}},
        {"overlong", "\xC0\xAF", {0xFFFD, 0xFFFD}},
        {"surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"stray continuation", "\x80" "a", {0xFFFD, 'a'}},
        {"bad lead", "\xFF" "b", {0xFFFD, 'b'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> got;
        for (size_t i = 0; i < c.bytes.size();) got.push_back(NextCodePoint(c.bytes, i));
        EXPECT_EQ(got, c.expected);
    }
}

TEST(TextLayout, BreaksLinesAtNewlinesSpacesAndBetweenCjkCharacters) {
    struct Case {
        const char* name;
        std::string text;
        // Width in pixels, with 0 for no wrapping. At 100, "hello world" needs 110 and does not
        // fit, so the line breaks after "hello"; "world foo" needs 90 and stays whole.
        int wrap;
        Lines expected;
    } cases[] = {
        {"empty", "", 0, {}},
        {"newlines only split", "ab\ncd", 0, {"ab", "cd"}},
        {"trailing newline keeps an empty line", "a\n", 0, {"a", ""}},
        {"blank line kept when wrapping", "a\n\nb", 50, {"a", "", "b"}},
        {"crlf", "a\r\nb", 0, {"a", "b"}},
        {"no wrap needed", "hello world", 200, {"hello world"}},
        {"wrap at the last space that fits", "hello world foo", 100, {"hello", "world foo"}},
        {"exact fit", "hello world", 110, {"hello world"}},
        {"runs of spaces dropped at the break", "ab    cd", 30, {"ab", "cd"}},
        {"word wider than the line is cut", "abcdefghij", 40, {"abcd", "efgh", "ij"}},
        {"long word after a short one", "a abcdefgh", 40, {"a", "abcd", "efgh"}},
        {"chinese breaks anywhere", "你好世界和平", 40, {"你好世界", "和平"}},
        {"japanese kana too", "ありがとう", 20, {"あり", "がと", "う"}},
        {"closing punctuation never starts a line", "你好。世界", 20, {"你", "好。", "世界"}},
        {"opening bracket never ends a line", "世「界」", 30, {"世", "「界」"}},
        {"korean breaks at spaces", "안녕 하세요 여러분", 60, {"안녕 하세요", "여러분"}},
        {"korean word wider than the line is cut", "안녕하세요", 30, {"안녕하", "세요"}},
        {"latin then cjk", "Hi 世界", 30, {"Hi", "世界"}},
        {"latin glued to cjk breaks at the script change", "OK世界", 25, {"OK", "世界"}},
        {"wrap narrower than one character", "你好", 5, {"你", "好"}},
        {"only spaces", "   ", 20, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BreakLines(c.text, c.wrap, TenPerCodePoint), c.expected);
    }
}

TEST(TextLayout, WrappedLinesFitAndNeverSplitACharacter) {
    const std::string texts[] = {
        "The quick brown fox jumps over the lazy dog again and again",
        "敏捷的棕色狐狸跳过了懒狗，一次又一次地跳过去。",
        "素早い茶色の狐がのろまな犬を飛び越えた。",
        "빠른 갈색 여우가 게으른 개를 뛰어넘었습니다",
        "Mixed 中文 and English ワード with 한국어 words",
        "bad \xFF\xFE bytes \xE4\xB8 inside",
    };
    for (const std::string& text : texts) {
        // Width 1 is narrower than any code point and forces one per line, while 25 has room for
        // two with some left over.
        for (int wrap : {1, 25, 40, 75, 130}) {
            SCOPED_TRACE(text + " @" + std::to_string(wrap));
            Lines lines = BreakLines(text, wrap, TenPerCodePoint);
            std::set<size_t> boundaries;  // byte offsets between code points of the whole text
            // The offset goes in before NextCodePoint moves i, or offset 0 would be missing from
            // the set.
            for (size_t i = 0; i < text.size();) boundaries.insert(i), NextCodePoint(text, i);
            boundaries.insert(text.size());
            std::string joined;
            size_t pos = 0;
            for (const std::string& line : lines) {
                // A line over the width holds exactly one code point (nothing narrower exists).
                if (TenPerCodePoint(line) > wrap) {
                    EXPECT_EQ(TenPerCodePoint(line), 10) << line;
                }
                EXPECT_TRUE(line.empty() || line.back() != ' ') << "trailing space in '" << line << "'";
                // Searching from the end of the previous line keeps the lines in order and steps
                // over the spaces dropped at a break.
                size_t at = text.find(line, pos);
                ASSERT_NE(at, std::string::npos) << line;
                EXPECT_TRUE(boundaries.count(at) && boundaries.count(at + line.size())) << "cut sequence: " << line;
                pos = at + line.size();
                joined += line;
            }
            // Nothing but spaces is lost.
            std::string noSpaces;
            for (char ch : text)
                if (ch != ' ') noSpaces += ch;
            // Spaces are taken out of both sides because a break may swallow them; everything
            // else, bad bytes included, must come back unchanged and in order.
            std::string joinedNoSpaces;
            for (char ch : joined)
                if (ch != ' ') joinedNoSpaces += ch;
            EXPECT_EQ(joinedNoSpaces, noSpaces);
        }
    }
}
