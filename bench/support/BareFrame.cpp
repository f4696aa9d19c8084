/*
 * Shows a recorded frame with plain SDL calls and moves such frames to and from disk. A caller
 * opens the window, uploads the frame's textures, then passes the resulting vector to the drawing
 * step with the same frame. An op names its texture by position, so the frame's list and the
 * uploaded one must stay in the same order. Saving and loading go through one small file wrapper
 * and must visit the same fields, in the same order and with the same types, because nothing in
 * the file labels them.
 */
#include "bench/support/BareFrame.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace bench {

// On success the caller owns both the window and the renderer, and SDL stays initialised. On
// failure `window` is null as well, so there is nothing left to destroy.
SDL_Renderer* OpenBareWindow(const char* program, int width, int height, SDL_Window*& window) {
    window = nullptr;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "%s: %s\n", program, SDL_GetError());
        return nullptr;
    }
    window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        // The reason is printed before the clean-up, whose own SDL calls could replace the
        // message.
        std::fprintf(stderr, "%s: %s\n", program, SDL_GetError());
        if (window) SDL_DestroyWindow(window);
        window = nullptr;
        SDL_Quit();
    }
    return renderer;
}

void SayFirstFramePresented() {
    std::fputs(kFirstFramePresented, stdout);
    // Standard output into a pipe is fully buffered, so the newline alone sends nothing. Without
    // the flush the line could wait until the process ends, and a parent timing its arrival would
    // measure the exit instead.
    std::fflush(stdout);
}

std::vector<SDL_Texture*> UploadBareTextures(SDL_Renderer* renderer, const BareFrame& frame) {
    std::vector<SDL_Texture*> out;
    out.reserve(frame.textures.size());
    for (const BareTexture& t : frame.textures) {
        SDL_Texture* tex = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, t.width, t.height);
        if (tex) {
            // The pitch is in bytes, four per ARGB pixel: a texture 540 wide has rows of 2160.
            SDL_UpdateTexture(tex, nullptr, t.argb.data(), t.width * 4);
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(tex, t.point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        }
        // A null is kept in its place, since skipping it would shift every later index.
        out.push_back(tex);
    }
    return out;
}

void DrawBareOps(SDL_Renderer* renderer, const BareFrame& frame, const std::vector<SDL_Texture*>& textures) {
    // Matches the state `clipped` starts from below; a clip left by an earlier call would
    // otherwise cut the leading unclipped ops.
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 23, 22, 29, 255);
    SDL_RenderClear(renderer);
    // This mode governs fills and untextured triangles; the textures got theirs at upload.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    bool clipped = false;
    SDL_Rect clip{};
    for (const BareOp& op : frame.ops) {
        // SDL is called only when the clip changes: three ops in a row under one rectangle set it
        // once. Between two unclipped ops the stored rectangles are not compared.
        if (op.clipped != clipped || (op.clipped && !SDL_RectEquals(&op.clip, &clip))) {
            clipped = op.clipped, clip = op.clip;
            SDL_RenderSetClipRect(renderer, clipped ? &clip : nullptr);
        }
        SDL_Texture* tex = op.texture >= 0 && size_t(op.texture) < textures.size() ? textures[size_t(op.texture)] : nullptr;
        switch (op.kind) {
            case BareOp::Copy:
                SDL_SetTextureColorMod(tex, op.tint.r, op.tint.g, op.tint.b);
                SDL_SetTextureAlphaMod(tex, op.tint.a);
                SDL_RenderCopyF(renderer, tex, &op.src, &op.dst);
                break;
            case BareOp::CopyTurned:
                SDL_SetTextureColorMod(tex, op.tint.r, op.tint.g, op.tint.b);
                SDL_SetTextureAlphaMod(tex, op.tint.a);
                // The null centre turns the copy about the middle of `dst`, so `dst` must be the
                // unturned rectangle around the picture's centre.
                SDL_RenderCopyExF(renderer, tex, &op.src, &op.dst, op.angle, nullptr, op.flip);
                break;
            case BareOp::Fill:
                SDL_SetRenderDrawColor(renderer, op.tint.r, op.tint.g, op.tint.b, op.tint.a);
                SDL_RenderFillRectF(renderer, &op.dst);
                break;
            case BareOp::Geometry:
                // Each vertex brings its own colour, so op.tint is not used here, and the tint an
                // earlier copy left on this texture goes back to white.
                if (tex) SDL_SetTextureColorMod(tex, 255, 255, 255), SDL_SetTextureAlphaMod(tex, 255);
                SDL_RenderGeometry(renderer, tex, op.triangles.data(), int(op.triangles.size()), nullptr, 0);
                break;
        }
    }
}

// The file: "QBF1", the frame's size, its textures (size, sampling, pixels), then its ops, each
// field as it lies in memory (the file is written and read by the same build, on one machine).
namespace {

constexpr char kMagic[4] = {'Q', 'B', 'F', '1'};
// The loader checks sizes and counts against these before it allocates, so a damaged header cannot
// ask for an arbitrary amount; 1u << 20 is 1,048,576 entries.
constexpr int kMaxSide = 8192;
constexpr uint32_t kMaxCount = 1u << 20;

// Owns the open file and closes it on every return. `ok` stays false after the first failure and
// the later calls then touch nothing, so callers can handle several fields and check once.
struct File {
    std::unique_ptr<FILE, int (*)(FILE*)> f;
    bool ok = true;
    template <class T>
    void Put(const T& v) { ok = ok && std::fwrite(&v, sizeof v, 1, f.get()) == 1; }
    // Zero bytes count as success; fwrite returns 0 for them, which would otherwise look like a
    // failure for an op with no triangles.
    void PutBytes(const void* p, size_t n) { ok = ok && (n == 0 || std::fwrite(p, n, 1, f.get()) == 1); }
    // Gives a zeroed value once reading has failed, so check `ok` before trusting it. T is filled
    // byte by byte and must be trivially copyable.
    template <class T>
    T Get() {
        T v{};
        ok = ok && std::fread(&v, sizeof v, 1, f.get()) == 1;
        return v;
    }
    void GetBytes(void* p, size_t n) { ok = ok && (n == 0 || std::fread(p, n, 1, f.get()) == 1); }
};

}  // namespace

bool SaveBareFrame(const std::filesystem::path& path, const BareFrame& frame, std::string& error) {
    File out{{std::fopen(path.c_str(), "wb"), &std::fclose}};
    if (!out.f) {
        error = "cannot write " + path.string();
        return false;
    }
    out.PutBytes(kMagic, 4);
    // The casts fix each field's width in the file; the loader's Get calls name the same types.
    out.Put(int32_t(frame.width)), out.Put(int32_t(frame.height));
    out.Put(uint32_t(frame.textures.size()));
    for (const BareTexture& t : frame.textures) {
        out.Put(int32_t(t.width)), out.Put(int32_t(t.height)), out.Put(uint8_t(t.point));
        out.PutBytes(t.argb.data(), t.argb.size() * 4);
    }
    out.Put(uint32_t(frame.ops.size()));
    for (const BareOp& op : frame.ops) {
        out.Put(op.kind), out.Put(int32_t(op.texture)), out.Put(op.src), out.Put(op.dst), out.Put(op.angle);
        out.Put(int32_t(op.flip)), out.Put(op.tint), out.Put(uint8_t(op.clipped)), out.Put(op.clip);
        out.Put(uint32_t(op.triangles.size()));
        out.PutBytes(op.triangles.data(), op.triangles.size() * sizeof(SDL_Vertex));
    }
    // Buffered bytes may first meet a full disk here. The close in the destructor reports to
    // nobody, so the flush has to come first.
    if (!out.ok || std::fflush(out.f.get()) != 0) {
        error = "writing " + path.string() + " failed";
        return false;
    }
    return true;
}

std::optional<BareFrame> LoadBareFrame(const std::filesystem::path& path, std::string& error) {
    File in{{std::fopen(path.c_str(), "rb"), &std::fclose}};
    if (!in.f) {
        error = "cannot read " + path.string();
        return std::nullopt;
    }
    auto bad = [&](const char* what) {
        error = path.string() + ": " + what;
        return std::nullopt;
    };
    char magic[4] = {};
    in.GetBytes(magic, 4);
    if (!in.ok || std::memcmp(magic, kMagic, 4) != 0) return bad("not a recorded frame");
    BareFrame frame;
    frame.width = in.Get<int32_t>(), frame.height = in.Get<int32_t>();
    if (!in.ok || frame.width <= 0 || frame.height <= 0 || frame.width > kMaxSide || frame.height > kMaxSide)
        return bad("bad frame size");
    uint32_t textures = in.Get<uint32_t>();
    if (!in.ok || textures > kMaxCount) return bad("bad texture count");
    frame.textures.resize(textures);
    for (BareTexture& t : frame.textures) {
        t.width = in.Get<int32_t>(), t.height = in.Get<int32_t>(), t.point = in.Get<uint8_t>() != 0;
        // Both sides are checked before they are multiplied: at the limit, 8192 * 8192 is
        // 67,108,864 pixels.
        if (!in.ok || t.width <= 0 || t.height <= 0 || t.width > kMaxSide || t.height > kMaxSide) return bad("bad texture size");
        t.argb.resize(size_t(t.width) * size_t(t.height));
        in.GetBytes(t.argb.data(), t.argb.size() * 4);
    }
    // Also catches the last texture's pixels being cut short, as no further texture check follows
    // them.
    uint32_t ops = in.ok ? in.Get<uint32_t>() : 0;
    if (!in.ok || ops > kMaxCount) return bad("bad op count");
    frame.ops.resize(ops);
    for (BareOp& op : frame.ops) {
        op.kind = in.Get<BareOp::Kind>(), op.texture = in.Get<int32_t>(), op.src = in.Get<SDL_Rect>();
        op.dst = in.Get<SDL_FRect>(), op.angle = in.Get<double>(), op.flip = SDL_RendererFlip(in.Get<int32_t>());
        op.tint = in.Get<SDL_Color>(), op.clipped = in.Get<uint8_t>() != 0, op.clip = in.Get<SDL_Rect>();
        uint32_t n = in.Get<uint32_t>();
        // -1 passes as "no texture"; any other index must fall inside the list just read, and the
        // kind must be one the drawing switch knows.
        if (!in.ok || op.kind > BareOp::Geometry || op.texture < -1 || op.texture >= int(textures) || n > kMaxCount)
            return bad("bad op");
        op.triangles.resize(n);
        in.GetBytes(op.triangles.data(), n * sizeof(SDL_Vertex));
    }
    // The last op's triangles have no later check, so a short read there shows up only here.
    if (!in.ok) return bad("cut short");
    return frame;
}

}  // namespace bench
