#pragma once

namespace quelt {

// The seven windows; each member's name is also its object template's name.
enum class WindowName { Window_Start = 0, Window_Game = 1, Window_Result = 2, Window_Setting = 3, Window_CW = 4, Window_Hint = 5, Window_Achieve = 6 };
constexpr int kWindowCount = 7;
const char* WindowNameText(WindowName name);

// The window layers; the value indexes the screen root's window panels.
enum class Depth { Down = 0, Mid = 1, Top = 2 };

}  // namespace quelt
