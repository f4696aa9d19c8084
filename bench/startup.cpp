// The game's start, as a player sees it: the built `quelt` program from exec to its first
// presented frame of the start window (`--exit-after-first-frame`, which prints "first frame
// presented" on standard output as it shows), beside two bare SDL programs that print the same:
// bench_bare_sdl_window (a window, one cleared frame presented) and bench_bare_sdl_first_frame (a
// window showing the start window's first frame, recorded from the game before timing, from raw
// pixels: the least any program showing that picture does). Every start is a new process; times
// are the wall clock from fork to the line, and to the process's end, and the children's CPU
// (user + system, getrusage RUSAGE_CHILDREN) is counted apart, since the work of loader threads
// hides in the wall time on a many-core machine.
//
// Each runs under SDL's offscreen driver, and under X too when DISPLAY is set (run it under
// `xvfb-run -a` for a virtual one). Every iteration starts the three in turn, the bare ones first;
// the table at the end compares the game's start with theirs under the same driver, in the same run.
#include <benchmark/benchmark.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/RatioTable.h"
#include "bench/support/BareOps.h"
#include "bench/support/HeadlessGame.h"
#include "engine/core/Log.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Canvas.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBuild = QUELT_BUILD_DIR;
const fs::path kGame = kBuild / "app" / "quelt";
const fs::path kBare = kBuild / "bench" / "bench_bare_sdl_window";
const fs::path kBareFrame = kBuild / "bench" / "bench_bare_sdl_first_frame";
constexpr const char* kExitOption = "--exit-after-first-frame";

fs::path g_DataDir;    // the game's saves for the run: the first (untimed) start writes them
fs::path g_FramePath;  // the start window's first frame, for the bare program that shows it
std::string g_NoFrame;  // why there is none

double CpuSeconds(const rusage& u) {
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}
double Since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct Start {
    double presented = -1;  // seconds from fork to the "first frame presented" line; -1: none came
    double exited = 0;      // seconds from fork to the end of the process
    double cpu = 0;         // its user + system seconds
    int rc = -1;
    std::string out;        // its standard output
};

// Runs `args` with SDL_VIDEODRIVER=driver, standard output read through a pipe, errors dropped.
Start RunChild(const std::vector<std::string>& args, const char* driver) {
    Start s;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return s;
    rusage before{}, after{};
    getrusage(RUSAGE_CHILDREN, &before);
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        setenv("SDL_VIDEODRIVER", driver, 1);
        setenv("QUELT_DATA_DIR", g_DataDir.c_str(), 1);
        dup2(pipeFds[1], STDOUT_FILENO);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDERR_FILENO);
        close(pipeFds[0]), close(pipeFds[1]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        return s;
    }
    char buf[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
        if (n < 0) continue;
        s.out.append(buf, size_t(n));
        if (s.presented < 0 && s.out.find(bench::kFirstFramePresented) != std::string::npos) s.presented = Since(t0);
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    s.exited = Since(t0);
    getrusage(RUSAGE_CHILDREN, &after);
    s.cpu = CpuSeconds(after) - CpuSeconds(before);
    s.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return s;
}

// Whether the built player has the option that ends it after its first presented frame.
bool GameHasExitOption(std::string& why) {
    if (!fs::exists(kGame)) {
        why = "no " + kGame.string() + ": build the `quelt` target";
        return false;
    }
    if (RunChild({kGame.string(), "--help"}, "offscreen").out.find(kExitOption) == std::string::npos) {
        why = kGame.string() + " has no " + kExitOption + " option (see quelt --help): the game's start cannot be timed";
        return false;
    }
    return true;
}

// The headless game, in a child process (this one stays single-threaded for the starts it forks),
// plays to the frame its window would present first, and writes that frame for the bare program.
bool RecordFirstFrame(const fs::path& path, std::string& why) {
    int pipeFds[2];  // the child's reason, when it has one
    if (pipe(pipeFds) != 0) {
        why = "no pipe for the recording";
        return false;
    }
    constexpr int kWidth = 540, kHeight = 960;  // the desktop player's screen
    pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        engine::Log::SetEcho(false);
        std::string error;
        bool ok = false;
        if (auto player = bench::StartHeadlessGame(g_DataDir / "record", kWidth, kHeight, error)) {
            engine::DrawList list;
            engine::Canvas::BuildAllDrawLists(list, {float(kWidth), float(kHeight)});
            ok = bench::SaveBareFrame(path, bench::BareFrameOf(list, kWidth, kHeight), error);
        }
        if (!ok && write(pipeFds[1], error.data(), error.size()) < 0) error.clear();
        _exit(ok ? 0 : 3);
    }
    close(pipeFds[1]);
    std::string reason;
    char buf[512];
    for (ssize_t n; pid > 0 && (n = read(pipeFds[0], buf, sizeof buf)) > 0;) reason.append(buf, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        why = "the game's first frame could not be recorded" + (reason.empty() ? std::string() : ": " + reason);
        return false;
    }
    return true;
}

struct Sum {
    double presented = 0, exited = 0, cpu = 0;
    void Add(const Start& s) { presented += s.presented, exited += s.exited, cpu += s.cpu; }
};

// Each iteration starts the bare programs, then the game right after them, so that all meet the
// same load (the machine is shared); the iteration's time is the game's, to its first frame.
void TimeStarts(benchmark::State& state, const char* driver) {
    const std::vector<std::string> game{kGame.string(), kExitOption}, bare{kBare.string()},
        bareFrame{kBareFrame.string(), g_FramePath.string()};
    std::vector<const std::vector<std::string>*> runs{&bare, &game};
    if (g_NoFrame.empty()) runs.insert(runs.begin() + 1, &bareFrame);
    // One start of each before timing: the files are in the page cache and the saves exist, as
    // on a player's second start.
    for (const auto* a : runs)
        if (Start s = RunChild(*a, driver); s.rc != 0 || s.presented < 0) {
            state.SkipWithError(((*a)[0] + " exited with " + std::to_string(s.rc) + (s.presented < 0 ? " before presenting" : "") +
                                 " under SDL_VIDEODRIVER=" + driver).c_str());
            return;
        }
    Sum gameSum, bareSum, frameSum;
    for (auto _ : state) {
        Start b = RunChild(bare, driver), f, g;
        if (g_NoFrame.empty()) f = RunChild(bareFrame, driver);
        g = RunChild(game, driver);
        if (b.rc != 0 || g.rc != 0 || b.presented < 0 || g.presented < 0 || (g_NoFrame.empty() && (f.rc != 0 || f.presented < 0))) {
            state.SkipWithError("a start failed while timing");
            return;
        }
        state.SetIterationTime(g.presented);
        gameSum.Add(g), bareSum.Add(b), frameSum.Add(f);
    }
    using C = benchmark::Counter;
    auto avg = [](double seconds) { return C(seconds * 1e3, C::kAvgIterations); };
    state.counters["bare_ms"] = avg(bareSum.presented);
    state.counters["bare_exit_ms"] = avg(bareSum.exited);
    state.counters["bare_cpu_ms"] = avg(bareSum.cpu);
    if (g_NoFrame.empty()) {
        state.counters["frame_ms"] = avg(frameSum.presented);
        state.counters["frame_cpu_ms"] = avg(frameSum.cpu);
    }
    state.counters["exit_ms"] = avg(gameSum.exited);
    state.counters["cpu_ms"] = avg(gameSum.cpu);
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
    g_FramePath = g_DataDir / "start_window.frame";
    std::string why;
    bool haveGame = GameHasExitOption(why);
    if (!haveGame) std::fprintf(stderr, "bench_startup: %s\n", why.c_str());
    if (haveGame && !RecordFirstFrame(g_FramePath, g_NoFrame))
        std::fprintf(stderr, "bench_startup: %s; timing without the bare first frame\n", g_NoFrame.c_str());
    if (!std::getenv("DISPLAY")) std::fprintf(stderr, "bench_startup: DISPLAY is not set, so no X runs (try xvfb-run -a)\n");

    for (const char* driver : Drivers()) {
        std::string d = driver;
        benchmark::RegisterBenchmark(("GameStart/" + d).c_str(), [driver, haveGame, why](benchmark::State& s) {
            if (!haveGame) return s.SkipWithError(why.c_str());
            TimeStarts(s, driver);
        })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
    }
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    bench::PrintRatioHeader("The game's start against bare SDL programs' (ms):");
    for (const char* driver : Drivers()) {
        std::string name = std::string("GameStart/") + driver, d = driver;
        auto counter = [&](const char* key) { return reporter.Counter(name, key); };
        bench::PrintRatio("first frame vs a bare window, " + d, counter("bare_ms"), reporter.Ms(name));
        bench::PrintRatio("first frame vs bare SDL drawing it, " + d, counter("frame_ms"), reporter.Ms(name));
        bench::PrintRatio("to the exit vs a bare window, " + d, counter("bare_exit_ms"), counter("exit_ms"));
        bench::PrintRatio("children's CPU vs a bare window, " + d, counter("bare_cpu_ms"), counter("cpu_ms"));
        bench::PrintRatio("children's CPU vs bare SDL drawing it, " + d, counter("frame_cpu_ms"), counter("cpu_ms"));
    }
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(g_DataDir, ec);
    return 0;
}
