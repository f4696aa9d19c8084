#pragma once
// A frame as a bare SDL program draws it: its textures, and the copies, fills and triangles that
// show them, with no engine. bench_render draws real levels' frames this way beside the engine's;
// bench_startup records the game's first frame of its start window as one, which
// bench_bare_sdl_first_frame shows from a cold start, as the least any program showing that
// picture must do.
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bench {

struct BareTexture {
    int width = 0, height = 0;
    bool point = false;          // nearest-texel sampling, else linear
    std::vector<uint32_t> argb;  // SDL_PIXELFORMAT_ARGB8888, width * height
};

struct BareOp {
    enum Kind : uint8_t { Copy, CopyTurned, Fill, Geometry } kind = Copy;
    int texture = -1;  // into the frame's textures; -1 for none
    SDL_Rect src{};
    SDL_FRect dst{};
    double angle = 0;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    SDL_Color tint{255, 255, 255, 255};
    bool clipped = false;
    SDL_Rect clip{};
    std::vector<SDL_Vertex> triangles;  // Geometry: what is not a rectangle (gradients, foreshortened)
};

struct BareFrame {
    int width = 0, height = 0;
    std::vector<BareTexture> textures;
    std::vector<BareOp> ops;
};

// What both bare programs start with: SDL's video, a shown window of the given size and its
// renderer, GPU first (as the player's window tries), else SDL's software one. Null, with SDL's
// reason printed after `program`, when there is none; SDL is then shut again.
SDL_Renderer* OpenBareWindow(const char* program, int width, int height, SDL_Window*& window);
// Signals the moment the frame shows: this line on standard output, as the player prints it with
// --exit-after-first-frame (bench_startup waits for it).
constexpr const char* kFirstFramePresented = "first frame presented\n";
void SayFirstFramePresented();

// One SDL texture per frame texture, in order (null where SDL refused one).
std::vector<SDL_Texture*> UploadBareTextures(SDL_Renderer* renderer, const BareFrame& frame);
// Clears to the game's far wall and draws every op; presents nothing.
void DrawBareOps(SDL_Renderer* renderer, const BareFrame& frame, const std::vector<SDL_Texture*>& textures);

bool SaveBareFrame(const std::filesystem::path& path, const BareFrame& frame, std::string& error);
std::optional<BareFrame> LoadBareFrame(const std::filesystem::path& path, std::string& error);

}  // namespace bench
