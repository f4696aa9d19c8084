// The least a program can do to show a window: SDL's video, a 540 x 960 window (the player's
// default), a renderer (GPU first, as the player's window tries), one cleared frame presented,
// quit. bench_startup times the game's start against this one; it links SDL alone. Prints
// "first frame presented" on standard output as soon as the frame is presented.
#include <SDL.h>

#include "bench/support/BareFrame.h"

int main(int, char**) {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = bench::OpenBareWindow("bare_sdl_window", 540, 960, window);
    if (!renderer) return 1;
    SDL_SetRenderDrawColor(renderer, 23, 22, 29, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    bench::SayFirstFramePresented();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
