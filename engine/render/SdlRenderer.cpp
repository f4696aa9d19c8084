// Every backend draws through SDL_Renderer; they differ only in what the renderer draws into.
#include <SDL2/SDL.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

// Texture2D holds RGBA bytes; SDL's renderers blend fastest from their native 32-bit format.
constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_ARGB8888;

// Sets a hint above the environment for the duration of one SDL call, then puts it back, so that
// choosing a backend never changes what later code in the process gets.
class ScopedHint {
public:
    ScopedHint(const char* name, const char* value) : m_Name(name) {
        if (const char* old = SDL_GetHint(name)) m_Old = old, m_HadOld = true;
        SDL_SetHintWithPriority(name, value, SDL_HINT_OVERRIDE);
    }
    ~ScopedHint() {
        SDL_ResetHint(m_Name);
        if (m_HadOld && !SDL_GetHint(m_Name)) SDL_SetHint(m_Name, m_Old.c_str());
    }
    ScopedHint(const ScopedHint&) = delete;
    ScopedHint& operator=(const ScopedHint&) = delete;

private:
    const char* m_Name;
    std::string m_Old;
    bool m_HadOld = false;
};

struct CachedTexture {
    std::weak_ptr<LifeToken> life;  // identifies the Texture2D even if its address is reused
    SDL_Texture* texture = nullptr;
    uint64_t version = 0;
    uint64_t uploadFrame = 0;
    FilterMode filter = FilterMode::Bilinear;
    int width = 0, height = 0;
};

bool Near(float a, float b, float eps) { return std::fabs(a - b) <= eps; }

// Pictures go when what showed them goes; the allocator keeps what is freed for reuse (the player
// sets it so that frames reuse their scratch without handing it back each time). Free pages go
// back to the system here, once the textures of a screen that went are gone.
void ReturnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

class SdlRenderer final : public Renderer {
public:
    SdlRenderer(RendererKind kind, SDL_Renderer* renderer, SDL_Window* window, SDL_Surface* surface, bool ownsVideo)
        : m_Kind(kind), m_Renderer(renderer), m_Window(window), m_Surface(surface), m_OwnsVideo(ownsVideo) {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(m_Renderer, &info) == 0 && info.name) {
            m_Name = info.name;
            m_IsSoftware = (info.flags & SDL_RENDERER_SOFTWARE) != 0 || m_Name == "software";
            // A GPU backend that takes the pictures' own byte order is handed them as they are,
            // with no conversion pass; the software one blits its own order fastest.
            for (Uint32 i = 0; !m_IsSoftware && i < info.num_texture_formats; ++i)
                if (info.texture_formats[i] == SDL_PIXELFORMAT_RGBA32) m_PictureFormat = SDL_PIXELFORMAT_RGBA32;
        }
        SDL_SetRenderDrawBlendMode(m_Renderer, SDL_BLENDMODE_BLEND);
        UpdateOutputSize();
    }

    ~SdlRenderer() override {
        ClearTextureCache();
        if (m_ClipScratch) SDL_DestroyTexture(m_ClipScratch);
        if (m_Target) SDL_DestroyTexture(m_Target);
        SDL_DestroyRenderer(m_Renderer);
        if (m_Window) SDL_DestroyWindow(m_Window);
        if (m_Surface) SDL_FreeSurface(m_Surface);
        if (m_OwnsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    RendererKind Kind() const override { return m_Kind; }
    std::string BackendName() const override { return m_Name; }
    int OutputWidth() const override { return m_Width; }
    int OutputHeight() const override { return m_Height; }
    size_t CachedTextureCount() const override { return m_Cache.size(); }
    size_t CachedTextureBytes() const override {
        size_t bytes = size_t(m_ClipScratchW) * size_t(m_ClipScratchH) * 4;
        for (const auto& [key, entry] : m_Cache) bytes += size_t(entry.width) * size_t(entry.height) * 4;
        return bytes;
    }
    void SetQuadFastPath(bool enabled) override { m_FastPath = enabled; }
    const RenderStats& LastFrameStats() const override { return m_Stats; }

    void BeginFrame(Color clear) override {
        ++m_Frame;
        m_Stats = {};
        if (m_Target) SDL_SetRenderTarget(m_Renderer, m_Target);
        UpdateOutputSize();
        SweepDeadTextures();
        SDL_RenderSetClipRect(m_Renderer, nullptr);
        Color32 c = Color32::From(clear);
        SDL_SetRenderDrawColor(m_Renderer, c.r, c.g, c.b, c.a);
        SDL_RenderClear(m_Renderer);
    }

    void EndFrame() override {
        RunBeforePresentCallbacks();
        if (m_Target) PresentScaled();
        SDL_RenderPresent(m_Renderer);
    }

    void Finish() override {
        SDL_RenderFlush(m_Renderer);
        Uint32 pixel = 0;
        SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(m_Renderer, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    }

    bool ReadPixels(std::vector<Color32>& out) override {
        if (m_Target && SDL_GetRenderTarget(m_Renderer) != m_Target) SDL_SetRenderTarget(m_Renderer, m_Target);
        UpdateOutputSize();
        out.resize(size_t(m_Width) * size_t(m_Height));
        if (out.empty()) return false;
        if (SDL_RenderReadPixels(m_Renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out.data(), m_Width * 4) != 0) {
            Log::Error(Str("Renderer: reading pixels failed: ", SDL_GetError()));
            out.clear();
            return false;
        }
        return true;
    }

    void ClearTextureCache() override {
        for (auto& [key, entry] : m_Cache) SDL_DestroyTexture(entry.texture);
        m_Cache.clear();
    }

    void Draw(const DrawList& list) override;
    bool Resize(int width, int height) override;
    bool SetWindowSize(int width, int height) override;
    Vector2 WindowPointToOutput(Vector2 point) const override;

    // Window backend: frames are drawn into a texture of the drawing size, then scaled into the
    // window. False (drawing straight to the window) when the renderer has no target textures.
    bool MakeTarget(int width, int height);

private:
    void UpdateOutputSize() {
        int w = 0, h = 0;
        if (m_Target) SDL_QueryTexture(m_Target, nullptr, nullptr, &w, &h);
        else SDL_GetRendererOutputSize(m_Renderer, &w, &h);
        if (w > 0 && h > 0) m_Width = w, m_Height = h;
    }
    // The largest rectangle of the drawing's shape centred in the window, in window pixels.
    SDL_Rect PresentRect() const;
    void PresentScaled();

    void SweepDeadTextures() {
        bool freed = false;
        for (auto it = m_Cache.begin(); it != m_Cache.end();) {
            auto life = it->second.life.lock();
            if (!life || life->object != it->first) {
                SDL_DestroyTexture(it->second.texture);
                it = m_Cache.erase(it);
                freed = true;
            } else {
                ++it;
            }
        }
        if (freed) ReturnFreedMemory();
    }

    SDL_Texture* Acquire(const Texture2D* t);
    bool Upload(const Texture2D* t, CachedTexture& entry, bool fresh);
    bool TryQuad(const DrawVertex* q[4], SDL_Texture* texture, int texW, int texH, bool opaque);
    void AddTriangle(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c) { AddTriangle(a, b, c, m_TexW, m_TexH, 0); }
    void AddTriangle(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c, int texW, int texH, int depth);
    static constexpr float kMaxSoftwareTriangle = 512;
    static constexpr size_t kUploadBandBytes = 256 * 1024;
    int m_TexW = 0, m_TexH = 0;  // the texture of the command being drawn
    void AddQuadTriangles(const DrawVertex* const q[4]);
    bool CopyScaledThroughClip(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, Color32 tint);
    static bool Inside(const SDL_FRect& r, const SDL_Rect& clip);
    static void SnapToPixels(SDL_FRect& r);
    void FlushGeometry(SDL_Texture* texture);

    RendererKind m_Kind;
    SDL_Renderer* m_Renderer;
    SDL_Window* m_Window;
    SDL_Surface* m_Surface;
    bool m_OwnsVideo;
    std::string m_Name = "unknown";
    int m_Width = 0, m_Height = 0;
    uint64_t m_Frame = 0;
    bool m_FastPath = true;
    bool m_IsSoftware = false;
    bool m_ClipActive = false;
    SDL_Rect m_Clip{};
    SDL_Texture* m_ClipScratch = nullptr;
    SDL_Texture* m_Target = nullptr;  // window backend: the frame at the drawing size
    int m_ClipScratchW = 0, m_ClipScratchH = 0;
    bool m_WarnedBadIndex = false;
    bool m_WarnedRepeat = false;
    RenderStats m_Stats;
    std::unordered_map<const Texture2D*, CachedTexture> m_Cache;
    std::vector<SDL_Vertex> m_Batch;
    std::vector<uint32_t> m_Scratch;
    Uint32 m_PictureFormat = kTextureFormat;  // of the textures made from pictures
    std::vector<const Texture2D*> m_Fresh;  // this frame's pictures not yet uploaded
};

bool SdlRenderer::Upload(const Texture2D* t, CachedTexture& entry, bool fresh) {
    const auto& px = t->GetPixels32();
    if (px.size() != size_t(t->Width()) * size_t(t->Height())) return false;
    // Only the block that changed since this entry's last upload, when the texture can tell.
    Texture2D::DirtyRect d = fresh ? Texture2D::DirtyRect{0, 0, t->Width(), t->Height()} : t->ChangedSince(entry.version);
    const bool whole = d.x0 == 0 && d.y0 == 0 && d.x1 == t->Width() && d.y1 == t->Height();
    if (!d.IsEmpty() && m_PictureFormat == SDL_PIXELFORMAT_RGBA32) {
        SDL_Rect rect{d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0};
        if (SDL_UpdateTexture(entry.texture, &rect, px.data() + size_t(d.y0) * size_t(t->Width()) + size_t(d.x0),
                              t->Width() * 4) != 0) {
            Log::Error(Str("Renderer: texture upload failed: ", SDL_GetError()));
            return false;
        }
    } else if (!d.IsEmpty()) {
        // Converted a band of rows at a time: the scratch stays small however big the picture.
        int w = d.x1 - d.x0;
        int rows = std::max(1, int(kUploadBandBytes / (size_t(w) * 4)));
        int srcPitch = t->Width() * 4, dstPitch = w * 4;
        m_Scratch.resize(size_t(w) * size_t(std::min(rows, d.y1 - d.y0)));
        for (int y = d.y0; y < d.y1; y += rows) {
            int h = std::min(rows, d.y1 - y);
            SDL_Rect rect{d.x0, y, w, h};
            if (SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, px.data() + size_t(y) * size_t(t->Width()) + size_t(d.x0),
                                  srcPitch, kTextureFormat, m_Scratch.data(), dstPitch) != 0 ||
                SDL_UpdateTexture(entry.texture, &rect, m_Scratch.data(), dstPitch) != 0) {
                Log::Error(Str("Renderer: texture upload failed: ", SDL_GetError()));
                return false;
            }
        }
    }
    t->MarkUploaded();
    entry.version = t->Version();
    entry.uploadFrame = m_Frame;
    ++m_Stats.uploads;
    // The backend now holds the whole picture; a texture that can decode it again lets its own go.
    if (whole) t->ReleasePixels();
    return true;
}

SDL_Texture* SdlRenderer::Acquire(const Texture2D* t) {
    auto it = m_Cache.find(t);
    if (it != m_Cache.end() && it->second.life.lock() != t->Life()) {
        // A new texture at the address of a destroyed one: the old upload is not its picture.
        SDL_DestroyTexture(it->second.texture);
        m_Cache.erase(it);
        it = m_Cache.end();
    }
    if (it == m_Cache.end()) {
        if (t->Width() <= 0 || t->Height() <= 0) return nullptr;
        CachedTexture entry;
        entry.life = t->Life();
        entry.width = t->Width();
        entry.height = t->Height();
        entry.texture = SDL_CreateTexture(m_Renderer, m_PictureFormat, SDL_TEXTUREACCESS_STATIC, t->Width(), t->Height());
        if (!entry.texture) {
            Log::Error(Str("Renderer: cannot create a ", t->Width(), "x", t->Height(), " texture: ", SDL_GetError()));
            return nullptr;
        }
        SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        entry.filter = t->GetFilterMode();
        SDL_SetTextureScaleMode(entry.texture, entry.filter == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        if (!Upload(t, entry, true)) {
            SDL_DestroyTexture(entry.texture);
            return nullptr;
        }
        return m_Cache.emplace(t, entry).first->second.texture;
    }
    CachedTexture& entry = it->second;
    // At most one upload per texture per frame, however often Apply() was called.
    if (entry.version != t->Version() && entry.uploadFrame != m_Frame) Upload(t, entry, false);
    if (entry.filter != t->GetFilterMode()) {
        entry.filter = t->GetFilterMode();
        SDL_SetTextureScaleMode(entry.texture, entry.filter == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    }
    return entry.texture;
}

namespace {
DrawVertex Mid(const DrawVertex& a, const DrawVertex& b) {
    DrawVertex m;
    m.x = (a.x + b.x) * 0.5f;
    m.y = (a.y + b.y) * 0.5f;
    m.u = (a.u + b.u) * 0.5f;
    m.v = (a.v + b.v) * 0.5f;
    m.r = uint8_t((a.r + b.r + 1) / 2);
    m.g = uint8_t((a.g + b.g + 1) / 2);
    m.b = uint8_t((a.b + b.b + 1) / 2);
    m.a = uint8_t((a.a + b.a + 1) / 2);
    return m;
}
}  // namespace

void SdlRenderer::AddTriangle(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c, int texW, int texH,
                              int depth) {
    // SDL's software triangle filler loses precision on big triangles of big textures and
    // samples outside the texture; smaller pieces keep its arithmetic in range.
    if (m_IsSoftware && depth < 6) {
        auto span = [](float p, float q, float r) { return std::max({p, q, r}) - std::min({p, q, r}); };
        float screen = std::max(span(a.x, b.x, c.x), span(a.y, b.y, c.y));
        float texels = std::max(span(a.u, b.u, c.u) * float(texW), span(a.v, b.v, c.v) * float(texH));
        if (screen > kMaxSoftwareTriangle || texels > kMaxSoftwareTriangle) {
            DrawVertex ab = Mid(a, b), bc = Mid(b, c), ca = Mid(c, a);
            AddTriangle(a, ab, ca, texW, texH, depth + 1);
            AddTriangle(ab, b, bc, texW, texH, depth + 1);
            AddTriangle(ca, bc, c, texW, texH, depth + 1);
            AddTriangle(ab, bc, ca, texW, texH, depth + 1);
            return;
        }
    }
    for (const DrawVertex* v : {&a, &b, &c}) {
        SDL_Vertex s;
        s.position = {v->x, v->y};
        s.color = {v->r, v->g, v->b, v->a};
        s.tex_coord = {v->u, v->v};
        // SDL refuses a whole batch with any coordinate outside 0..1, even by a rounding error.
        if (s.tex_coord.x < 0 || s.tex_coord.x > 1 || s.tex_coord.y < 0 || s.tex_coord.y > 1) {
            if (!m_WarnedRepeat && (s.tex_coord.x < -1e-3f || s.tex_coord.x > 1.001f || s.tex_coord.y < -1e-3f ||
                                    s.tex_coord.y > 1.001f)) {
                m_WarnedRepeat = true;
                Log::Warning("Renderer: texture coordinates outside 0..1 are clamped (no repeat)");
            }
            s.tex_coord.x = Mathf::Clamp01(s.tex_coord.x);
            s.tex_coord.y = Mathf::Clamp01(s.tex_coord.y);
        }
        m_Batch.push_back(s);
    }
}

bool SdlRenderer::Inside(const SDL_FRect& r, const SDL_Rect& clip) {
    return r.x >= float(clip.x) && r.y >= float(clip.y) && r.x + r.w <= float(clip.x + clip.w) &&
           r.y + r.h <= float(clip.y + clip.h);
}

// SDL's software renderer clips a scaled copy by rounding the source window to whole texels,
// which shifts the picture by up to half a texel, or drops it when less than one texel shows.
// Scale into a scratch target first (unclipped), then copy that 1:1 through the clip: exact.
// The software renderer cuts a fractional rectangle to whole pixels edge by edge from its position
// and its size, so two pieces that meet (the slices of a panel, the glyphs of a word) could leave a
// pixel between them. Rounding each edge where it lies gives pieces that share an edge the same one.
void SdlRenderer::SnapToPixels(SDL_FRect& r) {
    float x0 = std::round(r.x), y0 = std::round(r.y), x1 = std::round(r.x + r.w), y1 = std::round(r.y + r.h);
    r = {x0, y0, x1 - x0, y1 - y0};
}

bool SdlRenderer::CopyScaledThroughClip(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, Color32 tint) {
    float fx = std::floor(dst.x), fy = std::floor(dst.y);
    int w = int(std::ceil(dst.x + dst.w) - fx), h = int(std::ceil(dst.y + dst.h) - fy);
    if (w <= 0 || h <= 0) return true;
    if (!m_ClipScratch || m_ClipScratchW < w || m_ClipScratchH < h) {
        if (m_ClipScratch) SDL_DestroyTexture(m_ClipScratch);
        m_ClipScratchW = std::max(w, m_ClipScratchW);
        m_ClipScratchH = std::max(h, m_ClipScratchH);
        m_ClipScratch = SDL_CreateTexture(m_Renderer, kTextureFormat, SDL_TEXTUREACCESS_TARGET, m_ClipScratchW, m_ClipScratchH);
        if (!m_ClipScratch) {
            m_ClipScratchW = m_ClipScratchH = 0;
            return false;
        }
    }
    FlushGeometry(texture);
    if (SDL_SetRenderTarget(m_Renderer, m_ClipScratch) != 0) return false;
    SDL_Rect area{0, 0, w, h};
    SDL_SetRenderDrawBlendMode(m_Renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_Renderer, 0, 0, 0, 0);
    SDL_RenderFillRect(m_Renderer, &area);
    SDL_SetRenderDrawBlendMode(m_Renderer, SDL_BLENDMODE_BLEND);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_FRect local{dst.x - fx, dst.y - fy, dst.w, dst.h};
    SDL_RenderCopyF(m_Renderer, texture, &src, &local);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(m_Renderer, m_Target);
    SDL_RenderSetClipRect(m_Renderer, &m_Clip);
    SDL_SetTextureBlendMode(m_ClipScratch, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(m_ClipScratch, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(m_ClipScratch, tint.a);
    SDL_Rect out{int(fx), int(fy), w, h};
    SDL_RenderCopy(m_Renderer, m_ClipScratch, &area, &out);
    return true;
}

// SDL's software renderer turns any two triangles that make an upright one-colour rectangle back
// into a copy with whole-texel source edges. Split through the centre so that triangles stay
// triangles: exact sampling for sub-texel windows, and a real triangle reference for the fast path.
void SdlRenderer::AddQuadTriangles(const DrawVertex* const q[4]) {
    const DrawVertex &a = *q[0], &b = *q[1], &c = *q[2], &d = *q[3];
    bool upright = (Near(a.y, b.y, 0.01f) && Near(c.y, d.y, 0.01f) && Near(a.x, d.x, 0.01f) && Near(b.x, c.x, 0.01f)) ||
                   (Near(a.x, b.x, 0.01f) && Near(c.x, d.x, 0.01f) && Near(a.y, d.y, 0.01f) && Near(b.y, c.y, 0.01f));
    if (!m_IsSoftware || !upright) {
        AddTriangle(a, b, c);
        AddTriangle(a, c, d);
        return;
    }
    DrawVertex m = a;
    m.x = (a.x + b.x + c.x + d.x) * 0.25f;
    m.y = (a.y + b.y + c.y + d.y) * 0.25f;
    m.u = (a.u + b.u + c.u + d.u) * 0.25f;
    m.v = (a.v + b.v + c.v + d.v) * 0.25f;
    m.r = uint8_t((a.r + b.r + c.r + d.r + 2) / 4);
    m.g = uint8_t((a.g + b.g + c.g + d.g + 2) / 4);
    m.b = uint8_t((a.b + b.b + c.b + d.b + 2) / 4);
    m.a = uint8_t((a.a + b.a + c.a + d.a + 2) / 4);
    AddTriangle(m, a, b);
    AddTriangle(m, b, c);
    AddTriangle(m, c, d);
    AddTriangle(m, d, a);
}

void SdlRenderer::FlushGeometry(SDL_Texture* texture) {
    if (m_Batch.empty()) return;
    if (texture) {
        // Vertex colours carry the tint here; a leftover copy tint or blend mode must not apply.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    SDL_RenderGeometry(m_Renderer, texture, m_Batch.data(), int(m_Batch.size()), nullptr, 0);
    ++m_Stats.geometryCalls;
    m_Stats.triangles += int(m_Batch.size() / 3);
    m_Batch.clear();
}

// A quad that is a rectangle (any rotation, possibly mirrored, corners from any one round in
// either direction) of one colour, showing an axis-aligned whole-texel part of its texture, is one
// texture copy: several times cheaper than triangles on the software renderer. Anything else
// (foreshortened, per-vertex colour, rotated fill) returns false and goes to geometry.
bool SdlRenderer::TryQuad(const DrawVertex* q[4], SDL_Texture* texture, int texW, int texH, bool opaque) {
    const DrawVertex &p0 = *q[0], &p1 = *q[1], &p2 = *q[2], &p3 = *q[3];
    for (int i = 1; i < 4; ++i)
        if (q[i]->r != p0.r || q[i]->g != p0.g || q[i]->b != p0.b || q[i]->a != p0.a) return false;
    constexpr float kPosEps = 0.01f;
    if (!Near(p0.x + p2.x, p1.x + p3.x, kPosEps) || !Near(p0.y + p2.y, p1.y + p3.y, kPosEps)) return false;
    float e1x = p1.x - p0.x, e1y = p1.y - p0.y, e2x = p3.x - p0.x, e2y = p3.y - p0.y;
    float l1 = std::sqrt(e1x * e1x + e1y * e1y), l2 = std::sqrt(e2x * e2x + e2y * e2y);
    if (l1 < 1e-3f || l2 < 1e-3f) return true;  // no area: nothing to draw either way
    if (std::fabs(e1x * e2x + e1y * e2y) > 1e-3f * l1 * l2) return false;
    float cx = (p0.x + p2.x) * 0.5f, cy = (p0.y + p2.y) * 0.5f;
    // Upright: one edge along x and the other along y, whichever corner comes first.
    bool upright = (std::fabs(e1y) <= kPosEps && std::fabs(e2x) <= kPosEps) ||
                   (std::fabs(e1x) <= kPosEps && std::fabs(e2y) <= kPosEps);

    if (!texture) {
        if (!upright) return false;
        float bw = std::fabs(e1x) + std::fabs(e2x), bh = std::fabs(e1y) + std::fabs(e2y);
        SDL_FRect box{cx - bw * 0.5f, cy - bh * 0.5f, bw, bh};
        if (m_IsSoftware) SnapToPixels(box);
        SDL_SetRenderDrawColor(m_Renderer, p0.r, p0.g, p0.b, p0.a);
        // Opaque colour replaces the pixels: the same result, and a plain fill on the software renderer.
        if (p0.a == 255) SDL_SetRenderDrawBlendMode(m_Renderer, SDL_BLENDMODE_NONE);
        SDL_RenderFillRectF(m_Renderer, &box);
        if (p0.a == 255) SDL_SetRenderDrawBlendMode(m_Renderer, SDL_BLENDMODE_BLEND);
        ++m_Stats.fills;
        return true;
    }

    constexpr float kUvEps = 1e-5f;
    if (!Near(p0.u + p2.u, p1.u + p3.u, kUvEps) || !Near(p0.v + p2.v, p1.v + p3.v, kUvEps)) return false;
    // Each edge must run along one texture axis, and the two edges along different ones.
    float d1u = p1.u - p0.u, d1v = p1.v - p0.v, d2u = p3.u - p0.u, d2v = p3.v - p0.v;
    bool e1AlongU = Near(d1v, 0, kUvEps) && Near(d2u, 0, kUvEps) && !Near(d1u, 0, kUvEps) && !Near(d2v, 0, kUvEps);
    bool e1AlongV = Near(d1u, 0, kUvEps) && Near(d2v, 0, kUvEps) && !Near(d1v, 0, kUvEps) && !Near(d2u, 0, kUvEps);
    if (!e1AlongU && !e1AlongV) return false;
    float u0 = std::min({p0.u, p1.u, p2.u, p3.u}), u1 = std::max({p0.u, p1.u, p2.u, p3.u});
    float v0 = std::min({p0.v, p1.v, p2.v, p3.v}), v1 = std::max({p0.v, p1.v, p2.v, p3.v});
    if (u0 < -kUvEps || v0 < -kUvEps || u1 > 1 + kUvEps || v1 > 1 + kUvEps) return false;  // would wrap
    // A copy's source is whole texels; a sub-texel window needs geometry's interpolation.
    auto texel = [](float uv, int size, int& out) {
        float f = uv * float(size);
        out = int(std::lround(f));
        return std::fabs(f - float(out)) <= 0.01f;
    };
    SDL_Rect src;
    int sx1, sy1;
    if (!texel(u0, texW, src.x) || !texel(u1, texW, sx1) || !texel(v0, texH, src.y) || !texel(v1, texH, sy1)) return false;
    src.w = sx1 - src.x;
    src.h = sy1 - src.y;
    if (src.w <= 0 || src.h <= 0) return false;

    // Where the texture's +u and +v run on the target, each over the whole quad.
    float ax, ay, bx, by;
    if (e1AlongU) {
        float su = d1u > 0 ? 1.f : -1.f, sv = d2v > 0 ? 1.f : -1.f;
        ax = e1x * su, ay = e1y * su, bx = e2x * sv, by = e2y * sv;
    } else {
        float su = d2u > 0 ? 1.f : -1.f, sv = d1v > 0 ? 1.f : -1.f;
        ax = e2x * su, ay = e2y * su, bx = e1x * sv, by = e1y * sv;
    }
    // Turned clockwise (y down) by `angle` from upright, after an optional horizontal mirror.
    bool flipH = ax * by - ay * bx < 0;
    float angle = flipH ? std::atan2(-ay, -ax) * kRad2Deg : std::atan2(ay, ax) * kRad2Deg;
    bool flipV = false;
    float quarter = std::round(angle / 90.f);
    bool rightAngle = std::fabs(angle - quarter * 90.f) < 1e-3f;
    if (rightAngle) {
        int turns = ((int(quarter) % 4) + 4) % 4;
        angle = float(turns) * 90.f;
        if (turns == 2) angle = 0, flipH = !flipH, flipV = true;  // a half turn is both mirrors
    }
    float w = std::sqrt(ax * ax + ay * ay), h = std::sqrt(bx * bx + by * by);
    SDL_FRect dst{cx - w * 0.5f, cy - h * 0.5f, w, h};

    FlushGeometry(texture);
    SDL_SetTextureColorMod(texture, p0.r, p0.g, p0.b);
    SDL_SetTextureAlphaMod(texture, p0.a);
    // Opaque texels at full alpha replace what is below: no blending needed, same pixels. Not for
    // the software renderer's turned or mirrored copies: it draws those from a turned picture
    // with see-through corners around it.
    bool plain = angle == 0 && !flipH && !flipV;
    bool replace = opaque && p0.a == 255 && (plain || (rightAngle && !m_IsSoftware));
    SDL_SetTextureBlendMode(texture, replace ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (replace) ++m_Stats.opaqueCopies;
    if (plain) {
        if (m_IsSoftware) SnapToPixels(dst);
        bool scaled = !Near(dst.w, float(src.w), 1e-3f) || !Near(dst.h, float(src.h), 1e-3f);
        if (m_IsSoftware && m_ClipActive && scaled && !Inside(dst, m_Clip) &&
            CopyScaledThroughClip(texture, src, dst, {p0.r, p0.g, p0.b, p0.a})) {
            ++m_Stats.copies;
            return true;
        }
        SDL_RenderCopyF(m_Renderer, texture, &src, &dst);
    } else {
        int flip = (flipH ? SDL_FLIP_HORIZONTAL : 0) | (flipV ? SDL_FLIP_VERTICAL : 0);
        SDL_RenderCopyExF(m_Renderer, texture, &src, &dst, angle, nullptr, SDL_RendererFlip(flip));
    }
    ++m_Stats.copies;
    return true;
}

void SdlRenderer::Draw(const DrawList& list) {
    // What a later opaque full-target quad paints over is not drawn at all. The pictures drawn
    // for the first time are decoded together first (a window's first frame shows a dozen).
    const DrawList::Start start = list.FindStart(m_Width, m_Height, [this](std::span<const Texture2D* const> drawn) {
        m_Fresh.clear();
        for (const Texture2D* t : drawn)
            if (!t->PixelsResident() && !m_Cache.count(t)) m_Fresh.push_back(t);
        Texture2D::DecodeTogether(m_Fresh);
    });
    m_Stats.covered += int(start.coveredTriangles);
    const auto& commands = list.Commands();
    m_Stats.commands += int(std::min(start.command, commands.size()));
    for (size_t c = start.command; c < commands.size(); ++c) {
        const DrawCommand& cmd = commands[c];
        ++m_Stats.commands;
        if (cmd.clipped && (cmd.clip.w <= 0 || cmd.clip.h <= 0)) continue;  // clipped away entirely
        SDL_Texture* texture = nullptr;
        int texW = 0, texH = 0;
        bool opaque = false;
        if (cmd.texture) {
            texture = Acquire(cmd.texture);
            if (!texture) continue;
            texW = cmd.texture->Width();
            texH = cmd.texture->Height();
            opaque = cmd.texture->IsOpaque();
        }
        m_TexW = texW;
        m_TexH = texH;
        m_ClipActive = cmd.clipped;
        m_Clip = {cmd.clip.x, cmd.clip.y, cmd.clip.w, cmd.clip.h};
        SDL_RenderSetClipRect(m_Renderer, cmd.clipped ? &m_Clip : nullptr);

        list.Walk(
            c, c == start.command ? start.index : 0,
            [&](const DrawVertex** quad, size_t) {
                if (!m_FastPath || !TryQuad(quad, texture, texW, texH, opaque)) {
                    AddQuadTriangles(quad);
                    ++m_Stats.quadFallbacks;
                }
            },
            [&](const DrawVertex** tri, size_t) {
                if (tri[0]) {
                    AddTriangle(*tri[0], *tri[1], *tri[2]);
                } else if (!m_WarnedBadIndex) {
                    m_WarnedBadIndex = true;
                    Log::Warning("Renderer: draw list index out of range; triangle skipped");
                }
            });
        FlushGeometry(texture);
    }
    SDL_RenderSetClipRect(m_Renderer, nullptr);
    m_ClipActive = false;
}

bool SdlRenderer::Resize(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Warning(Str("Renderer: cannot resize to ", width, "x", height));
        return false;
    }
    if (m_Window) {
        if (m_Target && !MakeTarget(width, height)) return false;
        SDL_SetWindowSize(m_Window, width, height);
        UpdateOutputSize();
        return m_Width > 0 && m_Height > 0;
    }
    // A software renderer is bound to its surface: make both anew. Its textures go with it.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) {
        Log::Error(Str("Renderer: cannot make a ", width, "x", height, " target: ", SDL_GetError()));
        if (surface) SDL_FreeSurface(surface);
        return false;
    }
    ClearTextureCache();
    if (m_ClipScratch) SDL_DestroyTexture(m_ClipScratch);
    m_ClipScratch = nullptr;
    m_ClipScratchW = m_ClipScratchH = 0;
    SDL_DestroyRenderer(m_Renderer);
    SDL_FreeSurface(m_Surface);
    m_Renderer = renderer;
    m_Surface = surface;
    SDL_SetRenderDrawBlendMode(m_Renderer, SDL_BLENDMODE_BLEND);
    UpdateOutputSize();
    return true;
}

bool SdlRenderer::MakeTarget(int width, int height) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(m_Renderer, &info) != 0 || !(info.flags & SDL_RENDERER_TARGETTEXTURE)) {
        Log::Warning("Renderer: no target textures here; the window shows the drawing unscaled");
        return false;
    }
    SDL_Texture* target = SDL_CreateTexture(m_Renderer, kTextureFormat, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!target) {
        Log::Error(Str("Renderer: cannot make a ", width, "x", height, " drawing target: ", SDL_GetError()));
        return false;
    }
    SDL_SetTextureScaleMode(target, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(target, SDL_BLENDMODE_NONE);  // the frame replaces the window's pixels
    if (m_Target) {
        if (SDL_GetRenderTarget(m_Renderer) == m_Target) SDL_SetRenderTarget(m_Renderer, nullptr);
        SDL_DestroyTexture(m_Target);
    }
    m_Target = target;
    UpdateOutputSize();
    return true;
}

SDL_Rect SdlRenderer::PresentRect() const {
    int ww = 0, wh = 0;
    SDL_GetWindowSizeInPixels(m_Window, &ww, &wh);
    if (ww <= 0 || wh <= 0 || m_Width <= 0 || m_Height <= 0) return {0, 0, ww, wh};
    double scale = std::min(double(ww) / m_Width, double(wh) / m_Height);
    int w = std::max(1, int(std::lround(m_Width * scale))), h = std::max(1, int(std::lround(m_Height * scale)));
    return {(ww - w) / 2, (wh - h) / 2, w, h};
}

void SdlRenderer::PresentScaled() {
    SDL_SetRenderTarget(m_Renderer, nullptr);
    SDL_RenderSetClipRect(m_Renderer, nullptr);
    SDL_SetRenderDrawColor(m_Renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_Renderer);
    // The window's output may be in pixels while the window is in points (high-density displays).
    int ow = 0, oh = 0, pw = 0, ph = 0;
    SDL_GetRendererOutputSize(m_Renderer, &ow, &oh);
    SDL_GetWindowSizeInPixels(m_Window, &pw, &ph);
    SDL_Rect dst = PresentRect();
    if (pw > 0 && ph > 0 && (ow != pw || oh != ph)) {
        dst.x = dst.x * ow / pw, dst.w = dst.w * ow / pw;
        dst.y = dst.y * oh / ph, dst.h = dst.h * oh / ph;
    }
    SDL_RenderCopy(m_Renderer, m_Target, nullptr, &dst);
}

bool SdlRenderer::SetWindowSize(int width, int height) {
    if (!m_Window || width <= 0 || height <= 0) return false;
    SDL_SetWindowSize(m_Window, width, height);
    return true;
}

Vector2 SdlRenderer::WindowPointToOutput(Vector2 point) const {
    if (!m_Window || !m_Target) return point;
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(m_Window, &w, &h);
    SDL_GetWindowSizeInPixels(m_Window, &pw, &ph);
    if (w <= 0 || h <= 0) return point;
    SDL_Rect r = PresentRect();
    if (r.w <= 0 || r.h <= 0) return point;
    float px = point.x * float(pw) / float(w), py = point.y * float(ph) / float(h);
    return {(px - float(r.x)) * float(m_Width) / float(r.w), (py - float(r.y)) * float(m_Height) / float(r.h)};
}

std::unique_ptr<Renderer> CreateSoftware(int width, int height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        Log::Error(Str("Renderer: cannot create a ", width, "x", height, " surface: ", SDL_GetError()));
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        Log::Error(Str("Renderer: cannot create the software renderer: ", SDL_GetError()));
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::make_unique<SdlRenderer>(RendererKind::Software, renderer, nullptr, surface, false);
}

std::unique_ptr<Renderer> CreateWindowed(int width, int height, const RendererOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(Str("Renderer: video init failed: ", SDL_GetError()));
        return nullptr;
    }
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (options.resizable ? SDL_WINDOW_RESIZABLE : 0);
    int ww = options.windowWidth > 0 ? options.windowWidth : width;
    int wh = options.windowHeight > 0 ? options.windowHeight : height;
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh, flags);
    if (!window) {
        Log::Error(Str("Renderer: cannot open a window: ", SDL_GetError()));
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    Uint32 rflags = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    SDL_Renderer* renderer = options.accelerated ? SDL_CreateRenderer(window, -1, rflags | SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, rflags | SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        Log::Error(Str("Renderer: no renderer for the window: ", SDL_GetError()));
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    auto r = std::make_unique<SdlRenderer>(RendererKind::Window, renderer, window, nullptr, true);
    r->MakeTarget(width, height);
    return r;
}

#if defined(__SANITIZE_ADDRESS__)
// Video shutdown unloads the GL driver libraries, and what they still hold at exit then shows as
// leaks from frames with no names. Kept mapped (sanitizer builds only), their globals still reach
// that memory, and any real report names its library (tests/lsan.supp).
void KeepGlDriverLoaded() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            std::string name = info->dlpi_name ? info->dlpi_name : "";
            for (const char* part : {"libGL", "libEGL", "libglapi", "_dri.so", "libgallium", "libLLVM"})
                if (name.find(part) != std::string::npos) static_cast<std::vector<std::string>*>(out)->push_back(name);
            return 0;
        },
        &names);
    for (auto& n : names) dlopen(n.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
#else
void KeepGlDriverLoaded() {}
#endif

std::unique_ptr<Renderer> CreateOffscreen(int width, int height) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        const char* current = SDL_GetCurrentVideoDriver();
        if (!current || std::strcmp(current, "offscreen") != 0) {
            Log::Error(Str("Renderer: offscreen backend unavailable: video already runs on '",
                           current ? current : "?", "'"));
            return nullptr;
        }
    }
    int initResult;
    {
        ScopedHint driver(SDL_HINT_VIDEODRIVER, "offscreen");
        initResult = SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    if (initResult != 0) {
        Log::Error(Str("Renderer: offscreen video driver unavailable: ", SDL_GetError()));
        return nullptr;
    }
    SDL_Window* window = SDL_CreateWindow("offscreen", 0, 0, width, height, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (!window) {
        Log::Error(Str("Renderer: offscreen OpenGL window unavailable: ", SDL_GetError()));
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_Renderer* renderer;
    {
        ScopedHint driver(SDL_HINT_RENDER_DRIVER, "opengl");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    }
    if (!renderer) {
        Log::Error(Str("Renderer: offscreen OpenGL renderer unavailable: ", SDL_GetError()));
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    KeepGlDriverLoaded();
    return std::make_unique<SdlRenderer>(RendererKind::Offscreen, renderer, window, nullptr, true);
}

}  // namespace

std::unique_ptr<Renderer> CreateRenderer(RendererKind kind, int width, int height, const RendererOptions& options) {
    if (width <= 0 || height <= 0) width = 540, height = 960;
    switch (kind) {
        case RendererKind::Software: return CreateSoftware(width, height);
        case RendererKind::Window: return CreateWindowed(width, height, options);
        case RendererKind::Offscreen: return CreateOffscreen(width, height);
    }
    Log::Error("Renderer: unknown backend kind");
    return nullptr;
}

}  // namespace engine
