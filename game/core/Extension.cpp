/*
 * Turns stored text into flags and numbers, numbers into short display text, and attaches pointer
 * handlers to UI elements. The integer readers share ParseInt, which trims blanks and demands that
 * the whole text be a number; ToFloat follows the same steps for floats. Both ToText overloads end
 * in Units, which picks a suffix by size. Nothing here keeps state between calls.
 */
#include "game/core/Extension.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/EventTrigger.h"

namespace quelt {

namespace {
// The result is a view into the caller's characters, so it is valid only as long as they are.
std::string_view Trim(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

bool ParseInt(std::string_view s, int& out) {
    s = Trim(s);
    // std::from_chars takes a leading minus but not a plus.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // Requiring the end of the text rejects "12a", which from_chars alone would read as 12;
    // overflow shows up in ec.
    return ec == std::errc() && p == s.data() + s.size();
}

// Paired with kUnits by index and sorted from largest to smallest, since Units stops at the first
// quotient that reaches 1.
const float kDivisors[10] = {1e27f, 1e24f, 1e21f, 1e18f, 1e15f, 1e12f, 1e9f, 1e6f, 1e3f, 1.f};
const char* const kUnits[10] = {"B", "Y", "Z", "E", "P", "T", "G", "M", "K", ""};

std::string Units(float value) {
    for (int i = 0; i < 10; ++i) {
        float q = value / kDivisors[i];
        // Zero, negatives and fractions below 1 fail at every divisor and are written without a
        // unit after the loop.
        if (q < 1) continue;
        if (q >= 100) {
            // Beyond what an int holds the whole digits are still written out.
            char buf[64];
            // Truncated, not rounded: 999999 gives 999.999 and so "999K".
            auto [p, ec] = std::to_chars(buf, buf + sizeof buf, std::trunc(q), std::chars_format::fixed, 0);
            return std::string(buf, ec == std::errc() ? p : buf) + kUnits[i];
        }
        // Here q is from 1 to below 100, and four characters cut it without rounding: 12345 gives
        // 12.345 and so "12.3K".
        return FloatToString(q).substr(0, 4) + kUnits[i];
    }
    return FloatToString(value);
}
}  // namespace

std::string FloatToString(float value) {
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

bool Extension::ToCBool(std::string_view value) {
    value = Trim(value);
    // The length check also keeps the loop below within both strings.
    if (value.size() != 4) return false;
    const char* t = "true";
    for (size_t i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(value[i])) != t[i]) return false;
    return true;
}

bool Extension::ToPBool(std::string_view value) {
    // v is set only when parsing succeeds, so it must be tested after ParseInt, never before.
    int v;
    return ParseInt(value, v) && v == 1;
}

int Extension::ToInt(std::string_view value) {
    int v;
    return ParseInt(value, v) ? v : 0;
}

float Extension::ToFloat(std::string_view value) {
    std::string_view s = Trim(value);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return 0;
    float v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars also accepts words such as "inf" and "nan"; the finite check turns those into 0.
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return 0;
    return v;
}

std::string Extension::ToText(float value) {
    // Only positive infinity exceeds the largest float, and it triggers the next message as well.
    if (value > std::numeric_limits<float>::max()) engine::Log::Error("超越单精度浮点数最大值！");
    if (value > 1e30f) engine::Log::Error("超越最大单位！");
    // NaN fails both comparisons and so reaches the last choice.
    if (!std::isfinite(value)) return value > 0 ? "Infinity" : (value < 0 ? "-Infinity" : "NaN");
    return Units(value);
}

// Above 2^24 the float may differ from the int in its last digits, which the shortened text drops
// anyway.
std::string Extension::ToText(int value) { return Units(float(value)); }

void Extension::AddListener(engine::Component* obj, engine::EventTriggerType kind,
                            std::function<void(engine::PointerEventData&)> callback) {
    if (!obj || !callback) {
        engine::Log::Error("Extension.AddListener: no element or no handler");
        return;
    }
    engine::GameObject* go = obj->GetGameObject();
    auto* trigger = go->GetComponent<engine::EventTrigger>();
    if (!trigger) trigger = go->AddComponent<engine::EventTrigger>();
    trigger->AddListener(kind, std::move(callback));
}

void Extension::RemoveAllListener(engine::Component* obj) {
    if (!obj) return;
    // The trigger component stays on the object, ready for later bindings.
    if (auto* trigger = obj->GetGameObject()->GetComponent<engine::EventTrigger>()) trigger->RemoveAllListeners();
}

}  // namespace quelt
