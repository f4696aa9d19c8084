#pragma once
// A texture with readable CPU pixels (RGBA8, row 0 at the top). Changes are made on the CPU copy;
// Apply() marks them, and the renderer uploads at most once before the next draw that uses it.
//
// A deferred texture (a bundle's picture) knows its size at once and decodes its pixels on first
// use: a picture that never shows costs no pixel memory. Once the renderer holds its own copy it
// may let the pixels go again (ReleasePixels); the next read decodes them anew. Changing the
// pixels makes them the texture's own, kept from then on.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"

namespace engine {

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Color32&) const = default;
    static Color32 From(Color c);
    Color ToColor() const { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }
};

enum class FilterMode { Point, Bilinear };

class Texture2D : public Object {
public:
    Texture2D(int width, int height);  // transparent black
    Texture2D(int width, int height, std::vector<Color32> pixels);
    // Fills `out` with width x height pixels, or says why not in `error` and returns false. It may
    // run on a worker thread (DecodeTogether), so it touches nothing but its own data.
    using PixelSource = std::function<bool(std::vector<Color32>& out, std::string& error)>;
    // Deferred: `source` runs on first use of the pixels, and again after ReleasePixels. When it
    // fails the texture stays transparent black.
    Texture2D(int width, int height, PixelSource source);

    // Decodes PNG file bytes into a readable RGBA8 texture named `name`. Null on bad data: with
    // `error` set it fills that, otherwise it logs an error line itself.
    static std::unique_ptr<Texture2D> FromPng(std::span<const uint8_t> png, std::string name,
                                              std::string* error = nullptr);
    // The same, deferred: the header and the chunk layout are checked now (a cut or malformed file
    // is refused here as above), the pixels decoded on first use. `png` must outlive the texture
    // (a bundle's bytes, which its assets never outlive).
    static std::unique_ptr<Texture2D> FromPngDeferred(std::span<const uint8_t> png, std::string name,
                                                      std::string* error = nullptr);
    static constexpr int kMaxSize = 16384;  // per side; larger images are refused before decoding

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    bool IsReadable() const { return m_Readable; }
    void SetReadable(bool r) { m_Readable = r; }
    FilterMode GetFilterMode() const { return m_Filter; }
    void SetFilterMode(FilterMode f) { m_Filter = f; ++m_Version; }

    // Out-of-range reads give transparent black; out-of-range writes are ignored.
    Color32 GetPixel32(int x, int y) const;
    void SetPixel32(int x, int y, Color32 c);
    Color GetPixel(int x, int y) const { return GetPixel32(x, y).ToColor(); }
    void SetPixel(int x, int y, Color c) { SetPixel32(x, y, Color32::From(c)); }
    // Bilinear sample at normalised u, v (0,0 = bottom-left, as UI coordinates are y-up).
    Color GetPixelBilinear(float u, float v) const;
    const std::vector<Color32>& GetPixels32() const { return EnsurePixels(); }
    std::vector<Color32>& Pixels();  // direct access; call Apply() after changes
    void SetPixels32(std::vector<Color32> pixels);

    // Whether the pixels are in memory now (a deferred texture's are not before first use).
    bool PixelsResident() const { return !m_Source || !m_Pixels.empty(); }
    size_t ResidentBytes() const { return m_Pixels.capacity() * sizeof(Color32); }
    // A deferred texture whose pixels are as decoded lets them go (for a renderer that has just
    // copied them whole); false, keeping them, for any other. Whether it is opaque is kept.
    bool ReleasePixels() const;
    // Decodes the deferred ones among `textures` whose pixels are not in memory, several at a time
    // on worker threads: a frame that first shows many pictures waits for the longest, not for
    // all of them in turn. Failures are logged here, on the calling thread, as on first use.
    static void DecodeTogether(std::span<const Texture2D* const> textures);
    // Decodes PNG files as DecodeTogether does, on any thread (it touches no texture and logs
    // nothing): each result is the pixels, or empty where the file would not decode.
    static std::vector<std::vector<Color32>> DecodePngsTogether(std::span<const std::span<const uint8_t>> pngs);
    // A deferred texture takes `pixels`, decoded ahead from its own source, as its first decode
    // (the renderer may let them go again as usual); false, leaving it as it was, when they do not
    // fit its size or the texture holds pixels already.
    bool AdoptDecoded(std::vector<Color32>&& pixels) const;

    void Apply();
    // Marks a changed block (pixels, row 0 at the top; clamped to the texture) so that the renderer
    // can upload just that part. Several calls in a frame add up.
    void ApplyRegion(int x, int y, int width, int height);
    // Bumped by Apply() and ApplyRegion(); the renderer re-uploads when it sees a new value.
    uint64_t Version() const { return m_Version; }
    // Every pixel has alpha 255 (as of the last Apply): the renderer may then draw it without
    // blending. Worked out on first ask after a change, stopping at the first see-through pixel.
    bool IsOpaque() const;

    // Changed pixels since the last upload, as [x0, x1) x [y0, y1); for the renderer.
    struct DirtyRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool IsEmpty() const { return x1 <= x0 || y1 <= y0; }
    };
    // The changed block when `uploadedVersion` is the version the caller last uploaded after
    // MarkUploaded; the whole texture otherwise.
    DirtyRect ChangedSince(uint64_t uploadedVersion) const;
    void MarkUploaded() const;

private:
    const std::vector<Color32>& EnsurePixels() const;
    void TakeDecoded(bool ok, std::vector<Color32> pixels, const std::string& error) const;

    int m_Width;
    int m_Height;
    // Mutable for a deferred texture: filled on first read, let go by ReleasePixels.
    mutable std::vector<Color32> m_Pixels;
    mutable PixelSource m_Source;  // set while the pixels are the decoded ones
    bool m_Readable = true;
    FilterMode m_Filter = FilterMode::Bilinear;
    uint64_t m_Version = 1;
    mutable uint64_t m_DirtyBase = 0;  // the version the dirty block is counted from
    mutable DirtyRect m_Dirty;
    mutable uint64_t m_OpaqueVersion = 0;  // the version m_Opaque was worked out for
    mutable bool m_Opaque = false;
};

}  // namespace engine
