// The least a program can do to show the game's first picture: SDL's video, a window of the
// recorded frame's size, a renderer (GPU first, as the player's window tries), the frame's
// textures from raw pixels, its copies drawn, presented; then quit. bench_startup records the
// start window's first frame (bench/support/BareFrame.h) and times the game's start against this.
//   bench_bare_sdl_first_frame FRAME_FILE
// Prints "first frame presented" on standard output as soon as the frame is presented.
#include <SDL.h>

#include <cstdio>

#include "bench/support/BareFrame.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_bare_sdl_first_frame FRAME_FILE\n");
        return 2;
    }
    std::string error;
    auto frame = bench::LoadBareFrame(argv[1], error);
    if (!frame) {
        std::fprintf(stderr, "bench_bare_sdl_first_frame: %s\n", error.c_str());
        return 1;
    }
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = bench::OpenBareWindow("bench_bare_sdl_first_frame", frame->width, frame->height, window);
    if (!renderer) return 1;
    std::vector<SDL_Texture*> textures = bench::UploadBareTextures(renderer, *frame);
    bench::DrawBareOps(renderer, *frame, textures);
    SDL_RenderPresent(renderer);
    bench::SayFirstFramePresented();
    for (SDL_Texture* t : textures)
        if (t) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
