// Start-up of the desktop player to its first presented frame, beside a bare SDL program that
// opens a window and presents one frame. Both run as child processes so that each start is cold;
// the window is real (run under Xvfb or a desktop) or SDL's offscreen driver when there is none.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/runtime/Player.h"

namespace {

std::string g_Self;

// The child modes: "bare" (SDL window, clear, present, quit) and "engine" (Player to first frame).
int RunChild(const char* mode) {
    if (std::strcmp(mode, "bare") == 0) {
        SDL_Init(SDL_INIT_VIDEO);
        SDL_Window* w = SDL_CreateWindow("bare", 0, 0, 540, 960, SDL_WINDOW_SHOWN);
        SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, 0) : nullptr;
        if (r) {
            SDL_SetRenderDrawColor(r, 23, 22, 29, 255);
            SDL_RenderClear(r);
            SDL_RenderPresent(r);
        }
        SDL_Quit();
        return r ? 0 : 1;
    }
    engine::PlayerOptions o;
    engine::Player player(o);
    if (!player.GetRenderer()) return 1;
    player.Frame();  // one frame: events, update, draw, present
    return 0;
}

void Spawn(benchmark::State& state, const char* mode) {
    for (auto _ : state) {
        pid_t pid = fork();
        if (pid == 0) {
            execl(g_Self.c_str(), g_Self.c_str(), "--child", mode, nullptr);
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the child could not open a window");
            break;
        }
    }
}

void BM_BareSdlFirstFrame(benchmark::State& state) { Spawn(state, "bare"); }
void BM_PlayerFirstFrame(benchmark::State& state) { Spawn(state, "engine"); }
BENCHMARK(BM_BareSdlFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PlayerFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) return RunChild(argv[2]);
    g_Self = argv[0];
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
