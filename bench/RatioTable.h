#pragma once
// The console reporter, keeping each benchmark's time per iteration as it goes, so that a
// program can end with a table of ratios against baselines measured in the same run (and so under
// the same load: the machine these run on is usually busy).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, as the library's own reporter does by default.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            Result& out = m_Results[r.benchmark_name()];
            out.ms = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e3;
            for (const auto& [key, counter] : r.counters) out.counters[key] = counter.value;
        }
    }

    // Time per iteration in milliseconds; < 0 when the benchmark did not run (or was skipped).
    // `name` is the registered name: what Google Benchmark appends ("/iterations:10", "/real_time")
    // is ignored.
    double Ms(const std::string& name) const {
        const Result* r = Find(name);
        return r ? r->ms : -1;
    }
    // A counter's reported value; < 0 when there is none.
    double Counter(const std::string& name, const std::string& key) const {
        const Result* r = Find(name);
        if (!r) return -1;
        auto c = r->counters.find(key);
        return c == r->counters.end() ? -1 : c->second;
    }

private:
    struct Result {
        double ms = -1;
        std::map<std::string, double> counters;
    };
    const Result* Find(const std::string& name) const {
        for (auto it = m_Results.lower_bound(name); it != m_Results.end() && it->first.compare(0, name.size(), name) == 0; ++it)
            if (it->first.size() == name.size() || it->first[name.size()] == '/') return &it->second;
        return nullptr;
    }
    std::map<std::string, Result> m_Results;
};

// One line of the final table: what was measured, against its baseline, as a ratio.
inline void PrintRatioHeader(const char* title) {
    std::printf("\n%s\n%-46s %14s %14s %8s\n", title, "", "baseline", "measured", "ratio");
}
inline void PrintRatio(const std::string& label, double baseline, double measured, const char* unit = "ms") {
    if (baseline <= 0 || measured < 0) {
        std::printf("%-46s %14s %14s %8s\n", label.c_str(), "-", "-", "skipped");
        return;
    }
    std::printf("%-46s %11.3f %-2s %11.3f %-2s %7.2fx\n", label.c_str(), baseline, unit, measured, unit, measured / baseline);
}

}  // namespace bench
