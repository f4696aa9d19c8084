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

// "1.5", "1.5s" -> seconds; "30f" -> frames. False when it is neither.
bool ParseDuration(const std::string& text, double& seconds, int& frames);

}  // namespace scenario
