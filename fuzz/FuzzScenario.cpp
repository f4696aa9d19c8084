// The scenario script parser on arbitrary text. The runner converts the numbers of a script the
// parser accepted on trust, so the converters, fed every word of every accepted command, must only
// ever hand out values in the ranges ScenarioScript.h promises.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/scenario/ScenarioScript.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    scenario::Script script = scenario::ParseScript(text);
    if (!script.ok()) {
        Check(script.error.rfind("line ", 0) == 0);  // every refusal names its line
        return 0;
    }
    int line = 0;
    for (const scenario::Command& c : script.commands) {
        Check(c.line > line && !c.verb.empty());
        line = c.line;
        for (const std::string& a : c.args) {
            float x;
            if (scenario::ParseNumber(a, x)) Check(std::isfinite(x));
            int n;
            if (scenario::ParseCount(a, n)) Check(n >= 0);
            double s;
            int f;
            if (scenario::ParseDuration(a, s, f))
                Check(f < 0 ? (s == 0 || (s >= scenario::kMinDurationSeconds && s <= scenario::kMaxDurationSeconds))
                            : (s == -1 && f <= scenario::kMaxDurationFrames));
        }
    }
    return 0;
}
