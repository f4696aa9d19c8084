/*
 * Converts bytes to Base64 text and back. Both directions work on groups of three bytes and four
 * characters, packed into the low 24 bits of an integer. The decoder is strict, so each accepted
 * text, apart from outer white space, is exactly what the encoder would produce.
 */
#include "game/data/Base64.h"

#include <cstdint>

namespace quelt {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

std::string Base64Encode(std::string_view in) {
    std::string out;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((in.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        // The uint8_t casts stop a negative char from being sign-extended over the other bytes.
        uint32_t v = uint32_t(uint8_t(in[i])) << 16 | uint32_t(uint8_t(in[i + 1])) << 8 | uint8_t(in[i + 2]);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (size_t rest = in.size() - i) {
        // One or two bytes are left, and the absent ones count as zero: "M" (77) splits into 19
        // and 16, giving "TQ==".
        uint32_t v = uint32_t(uint8_t(in[i])) << 16 | (rest == 2 ? uint32_t(uint8_t(in[i + 1])) << 8 : 0);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    // Empty text passes this test and decodes to an empty string, not to nullopt.
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int a = Value(text[i]), b = Value(text[i + 1]);
        char c3 = text[i + 2], c4 = text[i + 3];
        if (a < 0 || b < 0) return std::nullopt;
        if (c3 == '=' || c4 == '=') {
            // Padding may only close the text, so two encoded texts joined together fail if the
            // first is padded.
            if (!last) return std::nullopt;
            if (c3 == '=' && c4 != '=') return std::nullopt;
        }
        // Value gives -1 for '=', so padding is replaced by 0 before the check for foreign
        // characters.
        int c = c3 == '=' ? 0 : Value(c3), d = c4 == '=' ? 0 : Value(c4);
        if (c < 0 || d < 0) return std::nullopt;
        uint32_t v = uint32_t(a) << 18 | uint32_t(b) << 12 | uint32_t(c) << 6 | uint32_t(d);
        out += char(v >> 16);
        if (c3 != '=') out += char((v >> 8) & 0xff);
        if (c4 != '=') out += char(v & 0xff);
        // Canonical form only: bits below the padding must be zero.
        if (c3 == '=' && (b & 15)) return std::nullopt;
        // "TWE=" passes because E is 4, while "TWF=" fails because F is 5, though both carry the
        // bytes "Ma".
        if (c3 != '=' && c4 == '=' && (c & 3)) return std::nullopt;
    }
    return out;
}

}  // namespace quelt
