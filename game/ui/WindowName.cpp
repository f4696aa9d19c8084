/*
 * Maps each window value to the text used as its template name, log name and event name. A value
 * outside the enum falls past the switch and gives an empty string.
 */
#include "game/ui/WindowName.h"

namespace quelt {

const char* WindowNameText(WindowName name) {
    switch (name) {
        case WindowName::Window_Start: return "Window_Start";
        case WindowName::Window_Game: return "Window_Game";
        case WindowName::Window_Result: return "Window_Result";
        case WindowName::Window_Setting: return "Window_Setting";
        case WindowName::Window_CW: return "Window_CW";
        case WindowName::Window_Hint: return "Window_Hint";
        case WindowName::Window_Achieve: return "Window_Achieve";
    }
    return "";
}

}  // namespace quelt
