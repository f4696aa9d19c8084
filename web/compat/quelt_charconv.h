// Emscripten 3.1.6's C++ library has std::to_chars and std::from_chars for integers only. The
// browser build force-includes this, which gives the floating-point forms the code uses the same
// results through the C library: shortest round-trip output (the shorter of fixed and scientific,
// fixed on a tie), fixed with a precision, and general parsing without leading spaces or '+'.
#pragma once
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace std {
namespace quelt_compat {

// Copies all of the text or nothing; a result that exactly fills the range fits, as no terminating
// zero is written. A negative n is snprintf reporting failure.
template <class T>
inline to_chars_result Put(char* first, char* last, const char* text, int n) {
    if (n < 0 || n > last - first) return {last, errc::value_too_large};
    std::memcpy(first, text, size_t(n));
    return {first + n, errc()};
}

// Floats go through strtof so that they are rounded once, straight to float. Shortest relies on
// this for its read-back test.
template <class T>
inline T Read(const char* s) {
    if constexpr (sizeof(T) == sizeof(float)) return std::strtof(s, nullptr);
    else return std::strtod(s, nullptr);
}

// Finds the fewest digits that read back as the same value, then writes them in the shorter
// notation. 0.1f needs one digit: "1e-01" has 5 characters and "0.1" has 3, so fixed wins. 100000
// gives "1e+05" against 6 characters, so scientific wins; 10000 ties at 5 and stays fixed.
template <class T>
inline to_chars_result Shortest(char* first, char* last, T value) {
    char buf[64];
    // NaN and infinity must leave first: they print without an 'e', and the strchr below would
    // return null.
    if (std::isnan(value)) return Put<T>(first, last, std::signbit(value) ? "-nan" : "nan", std::signbit(value) ? 4 : 3);
    if (std::isinf(value)) return Put<T>(first, last, value < 0 ? "-inf" : "inf", value < 0 ? 4 : 3);
    if (value == 0) return Put<T>(first, last, std::signbit(value) ? "-0" : "0", std::signbit(value) ? 2 : 1);
    // 9 digits for float and 17 for double are enough to round-trip any value, so the last count
    // needs no test; the loop simply ends on it.
    constexpr int kMax = sizeof(T) == sizeof(float) ? 9 : 17;
    int digits = 1;
    for (; digits < kMax; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*e", digits - 1, double(value));
        if (Read<T>(buf) == value) break;
    }
    char sci[64];
    int ns = std::snprintf(sci, sizeof sci, "%.*e", digits - 1, double(value));
    // Taken from the printed text, so a carry from rounding is already in it.
    int exponent = std::atoi(std::strchr(sci, 'e') + 1);
    // Room for the longest cases: the largest double has 309 digits before the point, the smallest
    // needs 324 after it.
    char fixed[400];
    // Keeps the same significant digits: 1.25 has 3 digits and exponent 0, giving 2 decimals; 1500
    // has 2 and exponent 3, giving 0.
    int decimals = std::max(0, digits - 1 - exponent);
    int nf = std::snprintf(fixed, sizeof fixed, "%.*f", decimals, double(value));
    if (nf > 0 && nf <= ns) return Put<T>(first, last, fixed, nf);
    return Put<T>(first, last, sci, ns);
}

template <class T>
inline from_chars_result Parse(const char* first, const char* last, T& value) {
    if (first == last || *first == '+' || std::isspace(static_cast<unsigned char>(*first)))
        return {first, errc::invalid_argument};
    // strtof and strtod need a terminating zero, which the caller's range may not have.
    std::string text(first, last);
    if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.resize(1);  // no hex in general
    // "-0x10" becomes "-0", so the result is negative zero and reading stops at the x.
    if (text.size() > 2 && text[0] == '-' && text[1] == '0' && (text[2] == 'x' || text[2] == 'X')) text.resize(2);
    char* end = nullptr;
    // The C functions set errno only on failure, so an old ERANGE would otherwise be taken for
    // this call's.
    errno = 0;
    T v;
    if constexpr (sizeof(T) == sizeof(float)) v = std::strtof(text.c_str(), &end);
    else v = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    // Carries the stopping place in the copy over to the caller's own range.
    const char* stop = first + (end - text.c_str());
    // A subnormal result may also raise ERANGE but is kept; only overflow to infinity or underflow
    // to zero is refused, with value untouched. The text "inf" raises no ERANGE and passes.
    if (errno == ERANGE && (std::isinf(v) || v == 0)) return {stop, errc::result_out_of_range};
    value = v;
    return {stop, errc()};
}

}  // namespace quelt_compat

// Float has its own overload so that the search stops at float precision: 0.1f gives "0.1", where
// the same value as a double would need 0.10000000149011612.
inline to_chars_result to_chars(char* first, char* last, float value) { return quelt_compat::Shortest(first, last, value); }
inline to_chars_result to_chars(char* first, char* last, double value) { return quelt_compat::Shortest(first, last, value); }
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format, int precision) {
    char buf[400];
    int n = std::snprintf(buf, sizeof buf, format == chars_format::fixed ? "%.*f" : format == chars_format::scientific ? "%.*e" : "%.*g",
                          precision, value);
    return quelt_compat::Put<double>(first, last, buf, n);
}
// Every float converts to double exactly, so the printed digits are those of the float.
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format, int precision) {
    return to_chars(first, last, double(value), format, precision);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value, chars_format = chars_format::general) {
    return quelt_compat::Parse(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value, chars_format = chars_format::general) {
    return quelt_compat::Parse(first, last, value);
}

}  // namespace std
