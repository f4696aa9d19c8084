/*
 * Translates between key codes and printable names in both directions through one table indexed by
 * the enum's value. The table is filled on first use from ranges and a hand-written list, and both
 * lookups read it, so a name handed out can be parsed back to the same key.
 */
#include "engine/input/KeyCode.h"

#include <array>
#include <cctype>
#include <string>

#include "engine/core/Log.h"

namespace engine {

namespace {
// Indexed by distance from UpArrow, so the order must match the enum's: Space is 4 past UpArrow
// and reads entry 4.
constexpr std::array<const char*, size_t(KeyCode::Count) - size_t(KeyCode::UpArrow)> kOtherNames = {
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "Space", "Escape", "Return", "Backspace",
    "Tab", "Delete", "Home", "End", "PageUp", "PageDown", "LeftShift", "RightShift", "LeftControl",
    "RightControl", "LeftAlt", "RightAlt", "BackQuote", "Minus", "Equals",
};
// Entries left out of the list would be null, so a key added without a name fails here; a wrong
// order does not.
static_assert(kOtherNames.back() != nullptr, "every key after the F-keys needs a name");

std::string Name(KeyCode key) {
    int k = int(key);
    if (key == KeyCode::None || key == KeyCode::Count) return "None";
    if (k >= int(KeyCode::A) && k <= int(KeyCode::Z)) return std::string(1, char('A' + k - int(KeyCode::A)));
    if (k >= int(KeyCode::Alpha0) && k <= int(KeyCode::Alpha9)) return Str("Alpha", k - int(KeyCode::Alpha0));
    if (k >= int(KeyCode::F1) && k <= int(KeyCode::F12)) return Str("F", k - int(KeyCode::F1) + 1);
    return kOtherNames[size_t(k - int(KeyCode::UpArrow))];
}

// Names are built once so KeyCodeName can hand out stable C strings.
const std::array<std::string, size_t(KeyCode::Count)>& Names() {
    static const auto names = [] {
        std::array<std::string, size_t(KeyCode::Count)> n;
        for (size_t i = 0; i < n.size(); ++i) n[i] = Name(KeyCode(i));
        return n;
    }();
    return names;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}
}  // namespace

const char* KeyCodeName(KeyCode key) {
    size_t i = size_t(key);
    // A negative value wraps to a huge size_t and also falls back to "None".
    return i < Names().size() ? Names()[i].c_str() : "None";
}

KeyCode KeyCodeFromName(std::string_view name) {
    const auto& names = Names();
    for (size_t i = 1; i < names.size(); ++i)
        if (EqualNoCase(names[i], name)) return KeyCode(i);
    return KeyCode::None;
}

}  // namespace engine
