/*
 * Turns script text into a list of commands, refusing the whole script at the first line that does
 * not fit. ParseScript cuts each line into words, looks the first one up in the table from Shapes,
 * and has Fits test each argument against one letter of that row. The number readers at the bottom
 * of that chain all go through ReadWhole, so trailing characters are refused everywhere. Arguments
 * stay text in the Command; the numbers read here serve only as a check. After an error the
 * commands before it are still in the Script, so ok() has to be tested first.
 */
#include "tools/scenario/ScenarioScript.h"

#include <charconv>
#include <cmath>
#include <map>
#include <sstream>

namespace scenario {

namespace {

// The whole text as one T; from_chars refuses what T cannot hold but takes "inf" and "nan".
template <class T>
bool ReadWhole(const std::string& s, T& v) {
    // p is the first character not read, so "12px" converts but fails the end test. Empty text
    // fails through ec.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
}

bool IsNumber(const std::string& s) {
    float v;
    return ParseNumber(s, v);
}

bool IsInt(const std::string& s) {
    int v;
    return ParseCount(s, v);
}

// Argument shapes: n number, i non-negative integer, s any word, d duration, f field=value.
struct Shape {
    // One letter per argument, in order. Optional arguments are positional too: drag with "snn"
    // and "di" takes three to five arguments, and its pointer can only be given after the seconds.
    const char* required;
    const char* optional;
    // Lifts the upper limit on the argument count; everything past the required ones must then
    // look like field=value.
    bool variadicFields;
    const char* usage;
};

const std::map<std::string, Shape>& Shapes() {
    static const std::map<std::string, Shape> shapes = {
        {"size", {"ii", "", false, "size <width> <height>"}},
        {"language", {"s", "", false, "language <name>"}},
        {"network", {"s", "", false, "network on|off"}},
        {"seed", {"i", "", false, "seed <number>"}},
        {"prepare-save", {"ss", "", false, "prepare-save <key> <value>"}},
        {"wait", {"d", "", false, "wait <seconds>|<seconds>s|<frames>f"}},
        {"wait-until", {"sssn", "d", false, "wait-until <path> x|y below|above <value> [timeout]"}},
        {"press", {"inn", "", false, "press <pointer> <x> <y>"}},
        {"move", {"inn", "", false, "move <pointer> <x> <y>"}},
        {"release", {"i", "", false, "release <pointer>"}},
        {"tap", {"s", "", false, "tap <path>"}},
        {"press-on", {"s", "i", false, "press-on <path> [pointer]"}},
        {"press-at", {"snn", "i", false, "press-at <path> <dx> <dy> [pointer]"}},
        {"drag", {"snn", "di", false, "drag <path> <dx> <dy> [seconds] [pointer]"}},
        {"drag-to", {"ss", "di", false, "drag-to <path> <target path> [seconds] [pointer]"}},
        {"move-by", {"inn", "d", false, "move-by <pointer> <dx> <dy> [seconds]"}},
        {"accel", {"s", "nn", false, "accel <x> <y> <z> | accel off"}},
        {"shake", {"", "d", false, "shake [seconds]"}},
        {"screenshot", {"s", "", false, "screenshot <file.png>"}},
        {"mark", {"", "", false, "mark"}},
        {"expect", {"s", "", true, "expect <kind> [field=value ...]"}},
        {"expect-not", {"s", "", true, "expect-not <kind> [field=value ...]"}},
        {"expect-save", {"ss", "", false, "expect-save <key> <value>"}},
        {"expect-no-save", {"s", "", false, "expect-no-save <key>"}},
        {"expect-active", {"s", "", false, "expect-active <path>"}},
        {"expect-inactive", {"s", "", false, "expect-inactive <path>"}},
        {"expect-file", {"s", "", false, "expect-file <name>"}},
        {"restart", {"", "", false, "restart"}},
        {"open-level", {"i", "s", false, "open-level <index> [template]"}},
        {"quit", {"", "", false, "quit"}},
    };
    return shapes;
}

// s and f only receive ParseDuration's results and are dropped.
bool Fits(char shape, const std::string& arg) {
    double s;
    int f;
    switch (shape) {
        case 'n': return IsNumber(arg);
        case 'i': return IsInt(arg);
        case 'd': return ParseDuration(arg, s, f);
        default: return !arg.empty();
    }
}

}  // namespace

bool ParseNumber(const std::string& text, float& value) {
    // Read into a local so that a refused text leaves the caller's value as it was.
    float v;
    if (!ReadWhole(text, v) || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool ParseCount(const std::string& text, int& value) {
    int v;
    if (!ReadWhole(text, v) || v < 0) return false;
    value = v;
    return true;
}

bool ParseDuration(const std::string& text, double& seconds, int& frames) {
    // Both start at -1, so after success the one that is not negative tells which form was
    // written, and after a failure both are -1.
    seconds = -1;
    frames = -1;
    if (text.empty()) return false;
    // "inf" also lands here because of its last letter, and is refused since "in" is no count.
    // "1.5f" fails too: frames are whole.
    if (text.back() == 'f') {
        int n;
        if (!ParseCount(text.substr(0, text.size() - 1), n) || n > kMaxDurationFrames) return false;
        frames = n;
        return true;
    }
    double s;
    // Only one trailing s is dropped: "1.5s" reads as 1.5, while "5ss" leaves "5s" and is refused,
    // as is a lone "s".
    if (!ReadWhole(text.back() == 's' ? text.substr(0, text.size() - 1) : text, s)) return false;
    // Also refuses nan, negatives and infinity.
    if (!(s == 0 || (s >= kMinDurationSeconds && s <= kMaxDurationSeconds))) return false;
    seconds = s;
    return true;
}

Script ParseScript(const std::string& text) {
    Script script;
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(lines, line)) {
        // Counted before anything is skipped, so that error messages match the line numbers in the
        // file, blank and comment lines included.
        ++lineNo;
        // The cut is made at the first '#' wherever it stands, so no argument can contain one.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        Command c;
        c.line = lineNo;
        if (!(words >> c.verb)) continue;
        for (std::string w; words >> w;) c.args.push_back(w);
        auto it = Shapes().find(c.verb);
        if (it == Shapes().end()) {
            script.error = "line " + std::to_string(lineNo) + ": unknown command \"" + c.verb + "\"";
            return script;
        }
        const Shape& shape = it->second;
        std::string req = shape.required, opt = shape.optional;
        bool ok = c.args.size() >= req.size();
        if (c.verb == "accel" && ok) {
            // The row's letters alone would let "accel off 1" through, so the two legal forms are
            // spelled out here.
            ok = (c.args.size() == 1 && c.args[0] == "off") ||
                 (c.args.size() == 3 && IsNumber(c.args[0]) && IsNumber(c.args[1]) && IsNumber(c.args[2]));
        } else {
            if (!shape.variadicFields && c.args.size() > req.size() + opt.size()) ok = false;
            for (size_t i = 0; ok && i < c.args.size(); ++i) {
                if (i < req.size()) ok = Fits(req[i], c.args[i]);
                else if (shape.variadicFields) ok = c.args[i].find('=') != std::string::npos && c.args[i].front() != '=';
                else ok = Fits(opt[i - req.size()], c.args[i]);
            }
            // The count was checked above, so args[0] exists whenever ok still holds.
            if (ok && c.verb == "network") ok = c.args[0] == "on" || c.args[0] == "off";
        }
        if (!ok) {
            script.error = "line " + std::to_string(lineNo) + ": " + c.verb + " needs " + shape.usage;
            return script;
        }
        script.commands.push_back(std::move(c));
    }
    return script;
}

}  // namespace scenario
