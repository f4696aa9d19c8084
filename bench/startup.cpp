// The game's start, as a player sees it: the built `quelt` program from exec to its first
// presented frame of the start window (`--exit-after-first-frame`), beside the bare SDL program
// (bench_bare_sdl_window: a window, one cleared frame presented). Both are child processes, so
// every start is a new process; the time is the wall clock from fork to exit, and the children's
// CPU (user + system, getrusage RUSAGE_CHILDREN) is counted apart, since the work of loader
// threads hides in the wall time on a many-core machine.
//
// Each runs under SDL's offscreen driver, and under X too when DISPLAY is set (run it under
// `xvfb-run -a` for a virtual one). Every iteration starts both, the bare program first; the table
// at the end is the game's start against the bare program's under the same driver, in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/RatioTable.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBuild = QUELT_BUILD_DIR;
const fs::path kGame = kBuild / "app" / "quelt";
const fs::path kBare = kBuild / "bench" / "bench_bare_sdl_window";
constexpr const char* kExitOption = "--exit-after-first-frame";

fs::path g_DataDir;  // the game's saves for the run: the first (untimed) start writes them

double CpuSeconds(const rusage& u) {
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Runs `args` with SDL_VIDEODRIVER=driver, output to /dev/null (or to `out`); its exit code, or -1.
int RunChild(const std::vector<std::string>& args, const char* driver, const fs::path* out = nullptr) {
    pid_t pid = fork();
    if (pid == 0) {
        setenv("SDL_VIDEODRIVER", driver, 1);
        setenv("QUELT_DATA_DIR", g_DataDir.c_str(), 1);
        int sink = open(out ? out->c_str() : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int null = open("/dev/null", O_WRONLY);
        if (sink >= 0) dup2(sink, STDOUT_FILENO);
        if (null >= 0) dup2(null, STDERR_FILENO);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whether the built player has the option that ends it after its first presented frame.
bool GameHasExitOption(std::string& why) {
    if (!fs::exists(kGame)) {
        why = "no " + kGame.string() + ": build the `quelt` target";
        return false;
    }
    fs::path help = fs::temp_directory_path() / ("quelt-bench-help-" + std::to_string(::getpid()));
    RunChild({kGame.string(), "--help"}, "offscreen", &help);
    std::string text;
    if (FILE* f = std::fopen(help.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
    }
    fs::remove(help);
    if (text.find(kExitOption) == std::string::npos) {
        why = kGame.string() + " has no " + kExitOption + " option (see quelt --help): the game's start cannot be timed";
        return false;
    }
    return true;
}

struct Start {
    double wall = 0, cpu = 0;  // seconds
    int rc = 0;
};

Start StartOnce(const std::vector<std::string>& args, const char* driver) {
    rusage before{}, after{};
    getrusage(RUSAGE_CHILDREN, &before);
    auto t0 = std::chrono::steady_clock::now();
    Start s;
    s.rc = RunChild(args, driver);
    auto t1 = std::chrono::steady_clock::now();
    getrusage(RUSAGE_CHILDREN, &after);
    s.wall = std::chrono::duration<double>(t1 - t0).count();
    s.cpu = CpuSeconds(after) - CpuSeconds(before);
    return s;
}

// Each iteration starts the bare program, then `args` right after it, so that both meet the same
// load (the machine is shared); the iteration's time is the second start's.
void TimeStarts(benchmark::State& state, const std::vector<std::string>& args, const char* driver) {
    const std::vector<std::string> bare{kBare.string()};
    // One start of each before timing: the files are in the page cache and the saves exist, as
    // on a player's second start.
    for (const auto* a : {&bare, &args})
        if (int rc = RunChild(*a, driver); rc != 0) {
            state.SkipWithError(((*a)[0] + " exited with " + std::to_string(rc) + " under SDL_VIDEODRIVER=" + driver).c_str());
            return;
        }
    Start sum, bareSum;
    for (auto _ : state) {
        Start b = StartOnce(bare, driver), s = StartOnce(args, driver);
        if (b.rc != 0 || s.rc != 0) {
            state.SkipWithError("a start failed while timing");
            return;
        }
        state.SetIterationTime(s.wall);
        sum.wall += s.wall, sum.cpu += s.cpu, bareSum.wall += b.wall, bareSum.cpu += b.cpu;
    }
    using C = benchmark::Counter;
    state.counters["bare_ms"] = C(bareSum.wall * 1e3, C::kAvgIterations);
    state.counters["bare_cpu_ms"] = C(bareSum.cpu * 1e3, C::kAvgIterations);
    state.counters["cpu_ms"] = C(sum.cpu * 1e3, C::kAvgIterations);
    state.counters["x_bare"] = sum.wall / bareSum.wall;
    state.counters["x_bare_cpu"] = sum.cpu / bareSum.cpu;
}

std::vector<const char*> Drivers() {
    std::vector<const char*> d{"offscreen"};
    if (const char* display = std::getenv("DISPLAY"); display && *display) d.push_back("x11");
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    g_DataDir = fs::temp_directory_path() / ("quelt-bench-startup-" + std::to_string(::getpid()));
    fs::create_directories(g_DataDir);
    std::string why;
    bool haveGame = GameHasExitOption(why);
    if (!haveGame) std::fprintf(stderr, "bench_startup: %s\n", why.c_str());
    if (!std::getenv("DISPLAY")) std::fprintf(stderr, "bench_startup: DISPLAY is not set, so no X runs (try xvfb-run -a)\n");

    for (const char* driver : Drivers()) {
        std::string d = driver;
        benchmark::RegisterBenchmark(("GameStart/" + d).c_str(), [driver, haveGame, why](benchmark::State& s) {
            if (!haveGame) return s.SkipWithError(why.c_str());
            TimeStarts(s, {kGame.string(), kExitOption}, driver);
        })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
    }
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    bench::PrintRatioHeader("The game's start to its first presented frame, against a bare SDL window's:");
    for (const char* driver : Drivers()) {
        std::string name = std::string("GameStart/") + driver;
        if (reporter.Ms(name) < 0 && reporter.Counter(name, "bare_ms") < 0) {
            bench::PrintRatio(std::string("wall time, ") + driver, -1, -1);
            continue;
        }
        bench::PrintRatio(std::string("wall time, ") + driver, reporter.Counter(name, "bare_ms"), reporter.Ms(name));
        bench::PrintRatio(std::string("children's CPU, ") + driver, reporter.Counter(name, "bare_cpu_ms"),
                          reporter.Counter(name, "cpu_ms"));
    }
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(g_DataDir, ec);
    return 0;
}
