/*
 * Fills the numbered placeholders of a key pattern with text.
 */
#include "game/core/AppConst.h"

namespace quelt {

namespace {
void ReplaceAll(std::string& s, const std::string& what, const std::string& with) {
    // The search resumes after the inserted text, so an argument that itself contains the
    // placeholder is not expanded again and the loop ends.
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size())) s.replace(at, what.size(), with);
}
}  // namespace

std::string FormatKey(const std::string& pattern, const std::string& arg0) {
    std::string s = pattern;
    ReplaceAll(s, "{0}", arg0);
    return s;
}

std::string FormatKey(const std::string& pattern, const std::string& arg0, const std::string& arg1) {
    std::string s = FormatKey(pattern, arg0);
    ReplaceAll(s, "{1}", arg1);
    return s;
}

}  // namespace quelt
