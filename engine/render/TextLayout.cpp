/*
 * Turns UTF-8 text into a list of display lines, relying on a caller-supplied function for widths.
 * BreakLines cuts the text at newlines and hands each paragraph to WrapParagraph, which decodes it
 * once, asks BreakOpportunities for the offsets where a line may end, and then fills lines
 * greedily. The character tests decide where those offsets fall. Positions are byte offsets into
 * the paragraph, and nothing is kept between calls.
 */
#include "engine/render/TextLayout.h"

namespace engine::textlayout {

// The caller must ensure i < s.size(), since the lead byte is read before any bounds check.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
    constexpr uint32_t kBad = 0xFFFD;
    auto byte = [&](size_t k) { return uint8_t(s[k]); };
    uint8_t b0 = byte(i);
    int len;
    uint32_t cp;
    if (b0 < 0x80) { ++i; return b0; }
    if ((b0 & 0xE0) == 0xC0) len = 2, cp = b0 & 0x1F;
    else if ((b0 & 0xF0) == 0xE0) len = 3, cp = b0 & 0x0F;
    else if ((b0 & 0xF8) == 0xF0) len = 4, cp = b0 & 0x07;
    else { ++i; return kBad; }
    if (i + size_t(len) > s.size()) { ++i; return kBad; }
    for (int k = 1; k < len; ++k) {
        uint8_t b = byte(i + size_t(k));
        // Only the lead byte is consumed, so the byte that broke the sequence is decoded afresh:
        // C3 41 gives U+FFFD and then 'A'.
        if ((b & 0xC0) != 0x80) { ++i; return kBad; }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Smallest value allowed for each length, indexed by len. It rejects overlong forms: C0 80
    // decodes to 0, below 0x80, and so yields U+FFFD for each of its two bytes.
    static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { ++i; return kBad; }
    i += size_t(len);
    return cp;
}

bool IsHangul(uint32_t cp) {
    return (cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x3130 && cp <= 0x318F) || (cp >= 0xA960 && cp <= 0xA97F) ||
           (cp >= 0xAC00 && cp <= 0xD7FF);
}

bool IsCjk(uint32_t cp) {
    // Hangul must be excluded here because 0x3130-0x318F lies inside this range.
    return (cp >= 0x2E80 && cp <= 0x9FFF && !IsHangul(cp))  // radicals, CJK punctuation, kana, Han
        || (cp >= 0xF900 && cp <= 0xFAFF)      // compatibility ideographs
        || (cp >= 0xFE30 && cp <= 0xFE4F)      // compatibility forms
        || (cp >= 0xFF00 && cp <= 0xFFEF)      // full-width and half-width forms
        || (cp >= 0x20000 && cp <= 0x3FFFF);   // Han extensions
}

// Consulted only for breaks that have no space beside them; a break after a space ignores it.
bool NoBreakBefore(uint32_t cp) {
    switch (cp) {
        case ',': case '.': case '!': case '?': case ';': case ':': case ')': case ']': case '}': case '%':
        case 0x2019: case 0x201D: case 0x2026: case 0x2025:                     // ’ ” … ‥
        case 0x3001: case 0x3002: case 0x3005: case 0x3009: case 0x300B: case 0x300D: case 0x300F:
        case 0x3011: case 0x3015: case 0x3017: case 0x301F:                     // 、。々 closing brackets
        case 0x3041: case 0x3043: case 0x3045: case 0x3047: case 0x3049: case 0x3063: case 0x3083:
        case 0x3085: case 0x3087: case 0x308E:                                  // small hiragana
        case 0x309D: case 0x309E: case 0x30FC: case 0x30FD: case 0x30FE:        // ゝゞーヽヾ
        case 0x30A1: case 0x30A3: case 0x30A5: case 0x30A7: case 0x30A9: case 0x30C3: case 0x30E3:
        case 0x30E5: case 0x30E7: case 0x30EE: case 0x30F5: case 0x30F6:        // small katakana
        case 0x30FB:                                                            // ・
        case 0xFF01: case 0xFF09: case 0xFF0C: case 0xFF0E: case 0xFF1A: case 0xFF1B: case 0xFF1F:
        case 0xFF3D: case 0xFF5D:                                               // full-width ！），．：；？］｝
            return true;
        default: return false;
    }
}

bool NoBreakAfter(uint32_t cp) {
    switch (cp) {
        case '(': case '[': case '{':
        case 0x2018: case 0x201C:                                               // ‘ “
        case 0x3008: case 0x300A: case 0x300C: case 0x300E: case 0x3010: case 0x3014: case 0x3016:
        case 0x301D:                                                            // opening brackets
        case 0xFF08: case 0xFF3B: case 0xFF5B:                                  // full-width （［｛
            return true;
        default: return false;
    }
}

namespace {

// Half-open byte range [begin, end) within the paragraph, with its decoded value.
struct CodePoint {
    size_t begin, end;
    uint32_t cp;
};

// Byte offsets (ascending, ending with the paragraph's size) where a line may end.
std::vector<size_t> BreakOpportunities(const std::vector<CodePoint>& cps, size_t size) {
    std::vector<size_t> out;
    for (size_t k = 1; k < cps.size(); ++k) {
        uint32_t a = cps[k - 1].cp, b = cps[k].cp;
        // A run of spaces gives one break, at the character after it: "a  b" breaks at 3.
        bool afterSpace = a == ' ' && b != ' ';
        // One CJK neighbour is enough, so a Latin letter followed by a Han character may be split.
        bool cjk = (IsCjk(a) || IsCjk(b)) && a != ' ' && b != ' ' && !NoBreakBefore(b) && !NoBreakAfter(a);
        if (afterSpace || cjk) out.push_back(cps[k].begin);
    }
    // The end is always listed, so the last line has a break to reach and the list is never empty.
    out.push_back(size);
    return out;
}

std::string_view TrimTrailingSpaces(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

void WrapParagraph(std::string_view para, int wrapWidth, const MeasureFn& measure, std::vector<std::string>& lines) {
    std::vector<CodePoint> cps;
    for (size_t i = 0; i < para.size();) {
        size_t b = i;
        uint32_t cp = NextCodePoint(para, i);
        cps.push_back({b, i, cp});
    }
    std::vector<size_t> breaks = BreakOpportunities(cps, para.size());
    auto skipSpaces = [&](size_t p) {
        while (p < para.size() && para[p] == ' ') ++p;
        return p;
    };
    size_t start = 0;
    // Breaks ascend and start only grows, so passed entries never need another look.
    size_t firstBreak = 0;  // index into `breaks`, moves forward only
    bool emitted = false;
    while (start < para.size()) {
        while (firstBreak < breaks.size() && breaks[firstBreak] <= start) ++firstBreak;
        size_t best = std::string_view::npos;
        for (size_t k = firstBreak; k < breaks.size(); ++k) {
            // The whole line is measured without its trailing spaces, so a space past the limit
            // doesn't push a word down. With one unit per byte and width 5, "aa bb cc" has breaks
            // 3, 6 and 8; "aa bb" fits, the full text doesn't, so best is 6.
            std::string_view candidate = TrimTrailingSpaces(para.substr(start, breaks[k] - start));
            if (measure(candidate) > wrapWidth) break;
            best = breaks[k];
        }
        if (best == std::string_view::npos) {
            // The first unbreakable piece is wider than the line: cut it between characters,
            // keeping at least one so that a narrow wrap width still makes progress.
            size_t end = firstBreak < breaks.size() ? breaks[firstBreak] : para.size();
            size_t cut = start;
            for (const CodePoint& c : cps) {
                if (c.begin < start) continue;
                if (c.end > end) break;
                // The cut > start test lets the first character through unmeasured; without it,
                // start might never advance.
                if (cut > start && measure(para.substr(start, c.end - start)) > wrapWidth) break;
                cut = c.end;
            }
            lines.emplace_back(TrimTrailingSpaces(para.substr(start, cut - start)));
            // The cut can fall just before spaces, which would otherwise open the next line.
            start = skipSpaces(cut);
        } else {
            lines.emplace_back(TrimTrailingSpaces(para.substr(start, best - start)));
            start = skipSpaces(best);
        }
        emitted = true;
    }
    // Reached without output only for an empty paragraph, which must still appear as a blank line.
    if (!emitted) lines.emplace_back();
}

}  // namespace

std::vector<std::string> BreakLines(std::string_view text, int wrapWidth, const MeasureFn& measure) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        // Without a positive width or a measure function, paragraphs are copied whole, trailing
        // spaces included.
        if (wrapWidth > 0 && measure) {
            WrapParagraph(para, wrapWidth, measure, lines);
        } else {
            lines.emplace_back(para);
        }
        // Tested after the paragraph is added, so text ending in a newline gets a final empty
        // line; start may then equal text.size(), which substr accepts.
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

}  // namespace engine::textlayout
