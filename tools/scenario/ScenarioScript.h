#pragma once
// The scenario script: one command per line, '#' starts a comment. Screen points are pixels from
// the top-left corner, as in screenshots. Object paths name objects from a scene root
// ("UIRoot/Mid/Window_Start/Btn_Start"); a path may also start at any object whose name is unique.
//
//   size 1080 1920                 screen size (only before the first frame)
//   language Japanese              the system language the game sees
//   network on|off                 internet reachability
//   seed 42                        the game's random source
//   prepare-save <key> <value>     before the first frame: the save file holds this (position 0)
//   wait 1.5 | wait 1.5s | wait 30f
//   press <pointer> <x> <y>        pointer 0 is the mouse/first finger; 1, 2 more fingers
//   move <pointer> <x> <y>
//   release <pointer>
//   tap <path>                     press and release at the element's centre
//   press-on <path> [pointer]
//   press-at <path> <dx> <dy> [pointer]   press that far (pixels, y down) from the element's centre
//   drag <path> <dx> <dy> [seconds] [pointer]     press on it, move by dx, dy (y down), release
//   drag-to <path> <target path> [seconds] [pointer]
//   move-by <pointer> <dx> <dy> [seconds]
//   accel <x> <y> <z> | accel off  device acceleration in g
//   shake [seconds]
//   screenshot <file.png>
//   mark                           later expects look only at events after this point
//   expect <kind> [field=value ...]       some event since the mark matches
//   expect-not <kind> [field=value ...]   none does
//   expect-save <key> <value>      the save file on disk holds this value (position 0)
//   expect-no-save <key>
//   expect-active <path> | expect-inactive <path>
//   expect-file <name>             a file in the persistent-data folder
//   open-level <index> [template]  host that level in the game window at once (no start window),
//                                  optionally from another template (a level being written)
//   restart                        end the program and start it again on the same data folder
//   quit
//
// Numbers are read as the type the command uses, and a number that type cannot hold is a parse
// error naming the line, so nothing runs: <x> <y> <dx> <dy> and accelerations are finite floats;
// pointers, sizes, indices and seeds are integers 0..2147483647; a duration is 0 or from 1e-6 to
// 3600 seconds, or 0 to 216000 frames (an hour at 60 frames a second). Shorter nonzero durations,
// subnormal ones included, are refused: far shorter than any frame, they can only be typos. Longer
// ones are refused too: no scripted check needs more than an hour of game time per command, and
// the frame count of a longer one could overflow. "inf", "nan" and hexadecimal are not numbers.
#include <string>
#include <vector>

namespace scenario {

struct Command {
    int line = 0;
    std::string verb;
    std::vector<std::string> args;
};

struct Script {
    std::vector<Command> commands;
    std::string error;  // "line 4: press needs <pointer> <x> <y>"
    bool ok() const { return error.empty(); }
};

Script ParseScript(const std::string& text);

// "1.5", "1.5s" -> seconds (frames -1); "30f" -> frames (seconds -1). False when it is neither or
// out of the range above.
bool ParseDuration(const std::string& text, double& seconds, int& frames);
// A finite float (coordinates, offsets, accelerations). False otherwise, `value` untouched.
bool ParseNumber(const std::string& text, float& value);
// An integer 0..2147483647 (pointers, sizes, indices, seeds). False otherwise, `value` untouched.
bool ParseCount(const std::string& text, int& value);

inline constexpr double kMinDurationSeconds = 1e-6;
inline constexpr double kMaxDurationSeconds = 3600;
inline constexpr int kMaxDurationFrames = 216000;

}  // namespace scenario
