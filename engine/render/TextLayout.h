#pragma once
// Line breaking for text blocks, apart from any font so that it can be checked on its own.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::textlayout {

// Decodes the code point starting at byte `i` and moves `i` past it. A malformed sequence gives
// U+FFFD and moves one byte, so scanning always makes progress.
uint32_t NextCodePoint(std::string_view s, size_t& i);

// Scripts written without spaces between words (Han, kana, full-width forms): a line may break
// between any two of their characters. Korean puts spaces between words and breaks there, as
// Latin does; a Korean word wider than the line is still cut between syllables.
bool IsCjk(uint32_t cp);
bool IsHangul(uint32_t cp);
// Closing punctuation and small kana that must not start a line; opening punctuation that must
// not end one.
bool NoBreakBefore(uint32_t cp);
bool NoBreakAfter(uint32_t cp);

using MeasureFn = std::function<int(std::string_view)>;

// Splits `text` at "\n", then, when wrapWidth > 0, greedily fills each line up to wrapWidth as
// given by `measure`: breaking after spaces (which are dropped at the break) and between CJK
// characters (Han, kana). A word wider than the line is broken between characters. Lines always end on
// code-point boundaries. Empty text gives no lines; "a\n" gives "a" and "".
std::vector<std::string> BreakLines(std::string_view text, int wrapWidth, const MeasureFn& measure);

}  // namespace engine::textlayout
