#pragma once
// The keys the engine reads: enough for debug tools, the tilt stand-in and desktop shortcuts.
#include <string_view>

namespace engine {

enum class KeyCode {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    Space, Escape, Return, Backspace, Tab, Delete, Home, End, PageUp, PageDown,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    BackQuote, Minus, Equals,
    Count,
};

const char* KeyCodeName(KeyCode key);           // "Space", "F5", "Alpha3"
KeyCode KeyCodeFromName(std::string_view name);  // case-insensitive; None when unknown

}  // namespace engine
