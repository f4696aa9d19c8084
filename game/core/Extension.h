#pragma once
// Static helpers: reading the save store's text values as flags and numbers, short texts of large
// numbers, and binding handlers to pointer events of UI elements.
#include <functional>
#include <string>
#include <string_view>

#include "engine/ui/EventSystem.h"

namespace engine { class Component; }

namespace quelt {

class Extension {
public:
    // "True" in any case, blanks around allowed. Everything else (empty included) is false.
    static bool ToCBool(std::string_view value);
    // A 32-bit integer equal to 1 ("1", "01", " +1 ").
    static bool ToPBool(std::string_view value);
    // Decimal 32-bit integer with optional blanks and sign; 0 when empty, not a number or out of range.
    static int ToInt(std::string_view value);
    // Decimal number as the game writes it; 0 when empty, not a number or out of range.
    static float ToFloat(std::string_view value);
    // 123456 -> "123K", 1500 -> "1.5K", 0.5 -> "0.5".
    static std::string ToText(float value);
    static std::string ToText(int value);

    // Binds `callback` to a pointer event of the element `obj` (adding its event trigger when it
    // has none). Bindings accumulate: the same handler bound twice runs twice.
    static void AddListener(engine::Component* obj, engine::EventTriggerType kind,
                            std::function<void(engine::PointerEventData&)> callback);
    // Drops every binding made on the element.
    static void RemoveAllListener(engine::Component* obj);
};

// The shortest decimal text that reads back to the same float ("1", "0.5", "0.1").
std::string FloatToString(float value);

}  // namespace quelt
