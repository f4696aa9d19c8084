/*
 * Holds a texture's pixels on the CPU, decodes PNG data into them, and tracks what changed for the
 * renderer. A deferred texture keeps a source function; reads go through EnsurePixels, which runs
 * it and hands the result to TakeDecoded. While the source is set the pixels can be dropped and
 * decoded again, and writing to them clears it. Writes do not raise the version, so Apply or
 * ApplyRegion must follow. The renderer asks ChangedSince for the block to upload and then calls
 * MarkUploaded. Batch decoding does its heavy work on helper threads but stores results in
 * textures on the calling thread.
 */
#include "engine/assets/Texture2D.h"

#include <stb_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <system_error>
#include <thread>

#include "engine/core/Log.h"

namespace engine {

static_assert(sizeof(Color32) == 4, "pixels are copied as packed RGBA8");

// Clamping first keeps the rounded value within a byte. For example 0.5 becomes 127.5 and rounds
// to 128, and 1.7 becomes 255.
Color32 Color32::From(Color c) {
    auto q = [](float v) { return uint8_t(std::lround(Mathf::Clamp01(v) * 255.f)); };
    return {q(c.r), q(c.g), q(c.b), q(c.a)};
}

// The pixel count reads m_Width and m_Height, so those members must stay declared before m_Pixels.
// Negative sizes become 0; new pixels are transparent black.
Texture2D::Texture2D(int width, int height)
    : m_Width(width > 0 ? width : 0), m_Height(height > 0 ? height : 0), m_Pixels(size_t(m_Width) * size_t(m_Height)) {}

// The delegated constructor fills the texture with transparent black first, so a vector of the
// wrong length, which SetPixels32 ignores, still leaves a valid texture.
Texture2D::Texture2D(int width, int height, std::vector<Color32> pixels) : Texture2D(width, height) {
    SetPixels32(std::move(pixels));
}

// m_Pixels stays empty on purpose: an empty vector together with a source is what marks the pixels
// as not yet decoded.
Texture2D::Texture2D(int width, int height, PixelSource source)
    : m_Width(width > 0 ? width : 0), m_Height(height > 0 ? height : 0), m_Source(std::move(source)) {}

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Signature, header and size; fills w and h. False with the reason.
bool PngHeader(std::span<const uint8_t> png, int& w, int& h, std::string& why) {
    if (png.size() < sizeof kPngSignature || std::memcmp(png.data(), kPngSignature, sizeof kPngSignature) != 0)
        return why = "not a PNG file", false;
    // stb_image takes the length as an int. This check is what makes the narrowing casts here and
    // in DecodePng valid, so PngHeader must run before DecodePng.
    if (png.size() > size_t(INT32_MAX)) return why = "PNG file too large", false;
    int channels = 0;
    // Size first, so a header claiming a huge image cannot make the decoder allocate for it.
    if (!stbi_info_from_memory(png.data(), int(png.size()), &w, &h, &channels))
        return why = Str("bad PNG: ", stbi_failure_reason()), false;
    if (w <= 0 || h <= 0 || w > Texture2D::kMaxSize || h > Texture2D::kMaxSize)
        return why = Str("PNG size ", w, "x", h, " is outside 1..", Texture2D::kMaxSize), false;
    return true;
}

// The chunks after the signature run whole from IHDR through image data to IEND: what the header
// alone does not show (a cut file), found before the pixels are needed.
bool PngChunksWhole(std::span<const uint8_t> png, std::string& why) {
    // Starts past the signature, which PngHeader has already found; without that earlier check the
    // subtraction in the loop could wrap around.
    size_t at = sizeof kPngSignature;
    bool first = true, data = false;
    // A chunk has 12 bytes besides its data: length, type and checksum, 4 each. An IHDR with 13
    // data bytes at offset 8 puts the next chunk at 8 + 12 + 13 = 33. Checksums are not compared
    // here.
    while (png.size() - at >= 12) {
        const uint8_t* c = png.data() + at;
        size_t length = (size_t(c[0]) << 24) | (size_t(c[1]) << 16) | (size_t(c[2]) << 8) | size_t(c[3]);
        // Compared with what is left rather than added to `at`, so a huge length cannot overflow
        // the sum.
        if (length > png.size() - at - 12) break;
        if (first && std::memcmp(c + 4, "IHDR", 4) != 0) return why = "bad PNG: IHDR is not the first chunk", false;
        first = false;
        if (std::memcmp(c + 4, "IDAT", 4) == 0) data = true;
        if (std::memcmp(c + 4, "IEND", 4) == 0) return data || (why = "bad PNG: no image data", false);
        at += 12 + length;
    }
    return why = "bad PNG: the file is cut short", false;
}

bool DecodePng(std::span<const uint8_t> png, std::vector<Color32>& out, std::string& why) {
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds, which lets the rows be copied straight
    // into Color32. `channels` receives the file's own count and is not used.
    stbi_uc* pixels = stbi_load_from_memory(png.data(), int(png.size()), &w, &h, &channels, 4);
    if (!pixels) return why = Str("bad PNG: ", stbi_failure_reason()), false;
    out.resize(size_t(w) * size_t(h));
    std::memcpy(out.data(), pixels, out.size() * sizeof(Color32));
    stbi_image_free(pixels);
    return true;
}

}  // namespace

std::unique_ptr<Texture2D> Texture2D::FromPng(std::span<const uint8_t> png, std::string name, std::string* error) {
    auto fail = [&](std::string why) {
        if (error)
            *error = std::move(why);
        else
            Log::Error(Str("texture \"", name, "\": ", why));
        return std::unique_ptr<Texture2D>();
    };
    int w = 0, h = 0;
    std::string why;
    std::vector<Color32> out;
    if (!PngHeader(png, w, h, why) || !DecodePng(png, out, why)) return fail(std::move(why));
    auto tex = std::make_unique<Texture2D>(w, h, std::move(out));
    tex->SetName(std::move(name));
    return tex;
}

std::unique_ptr<Texture2D> Texture2D::FromPngDeferred(std::span<const uint8_t> png, std::string name,
                                                      std::string* error) {
    int w = 0, h = 0;
    std::string why;
    if (!PngHeader(png, w, h, why) || !PngChunksWhole(png, why)) {
        if (error)
            *error = std::move(why);
        else
            Log::Error(Str("texture \"", name, "\": ", why));
        return nullptr;
    }
    // Captures the span and the size by value because the call may come long after this function
    // has returned. The span does not own the bytes. The size is compared again since the
    // texture's dimensions were fixed from the header alone.
    auto tex = std::make_unique<Texture2D>(w, h, [png, w, h](std::vector<Color32>& out, std::string& why) {
        if (!DecodePng(png, out, why)) return false;
        if (out.size() == size_t(w) * size_t(h)) return true;
        why = "the pixels disagree with the header";
        return false;
    });
    tex->SetName(std::move(name));
    return tex;
}

// Const, yet it fills mutable members without a lock, so a deferred texture's first read must not
// run on two threads at once.
const std::vector<Color32>& Texture2D::EnsurePixels() const {
    if (m_Source && m_Pixels.empty()) {
        std::vector<Color32> pixels;
        std::string error;
        bool ok = m_Source(pixels, error);
        TakeDecoded(ok, std::move(pixels), error);
    }
    return m_Pixels;
}

// On success m_Source is kept, which is what lets ReleasePixels drop the pixels later. On failure
// it is cleared, and the blank pixels then count as the texture's own.
void Texture2D::TakeDecoded(bool ok, std::vector<Color32> pixels, const std::string& error) const {
    if (ok && pixels.size() == size_t(m_Width) * size_t(m_Height)) {
        m_Pixels = std::move(pixels);
        return;
    }
    Log::Error(Str("texture \"", GetName(), "\": ", error.empty() ? "no pixels" : error));
    // Transparent from now on, and asked only once.
    m_Pixels.assign(size_t(m_Width) * size_t(m_Height), Color32{});
    m_Source = nullptr;
}

namespace {

// Runs work(0..n-1) on this thread and up to seven helpers, each taking the next index: the whole
// lasts about as long as its longest item.
void RunTogether(size_t n, const std::function<void(size_t)>& item) {
    std::atomic<size_t> next{0};
    auto work = [&] {
        // fetch_add hands each index to exactly one thread, and a thread stops at its first index
        // past the end. `item` must not throw: an exception leaving a helper thread ends the
        // program.
        for (size_t i; (i = next.fetch_add(1)) < n;) item(i);
    };
#if defined(__EMSCRIPTEN__)
    // A browser starts a thread only once this one returns to the page, and its small pool is
    // taken by the game's own workers: waiting here on new helpers would never end.
    const size_t helpers = 0;
#else
    // The calling thread works too, hence the minus ones. With 20 items on 8 cores this gives
    // min(19, 7, 7) = 7 helpers. hardware_concurrency may return 0 when unknown, and the floor of
    // 2 then still allows one helper.
    const size_t helpers = n < 2 ? 0 : std::min<size_t>({n - 1, std::max(2u, std::thread::hardware_concurrency()) - 1, 7});
#endif
    std::vector<std::thread> threads;
    try {
        for (size_t i = 0; i < helpers; ++i) threads.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer helpers, or none: this thread does the rest.
    }
    work();
    // Every started helper must be joined, even after a failed start, because destroying a
    // joinable std::thread terminates the program.
    for (auto& t : threads) t.join();
}

}  // namespace

void Texture2D::DecodeTogether(std::span<const Texture2D* const> textures) {
    std::vector<const Texture2D*> todo;
    // Duplicates are dropped so that two threads do not decode the same texture.
    for (const Texture2D* t : textures)
        if (t && t->m_Source && t->m_Pixels.empty() && std::find(todo.begin(), todo.end(), t) == todo.end()) todo.push_back(t);
    if (todo.size() < 2) return;  // one decodes on first use as well here
    struct Result {
        bool ok = false;
        std::vector<Color32> pixels;
        std::string error;
    };
    // One slot per texture, sized before the threads start, so workers write to separate elements
    // and need no lock.
    std::vector<Result> results(todo.size());
    RunTogether(todo.size(), [&](size_t i) {
        try {
            results[i].ok = todo[i]->m_Source(results[i].pixels, results[i].error);
        } catch (const std::exception& e) {
            // `ok` stays false, so TakeDecoded logs this message and makes the texture
            // transparent.
            results[i].error = e.what();
        }
    });
    for (size_t i = 0; i < todo.size(); ++i) todo[i]->TakeDecoded(results[i].ok, std::move(results[i].pixels), results[i].error);
}

std::vector<std::vector<Color32>> Texture2D::DecodePngsTogether(std::span<const std::span<const uint8_t>> pngs) {
    std::vector<std::vector<Color32>> out(pngs.size());
    RunTogether(pngs.size(), [&](size_t i) {
        int w = 0, h = 0;
        std::string why;
        try {
            if (!PngHeader(pngs[i], w, h, why) || !DecodePng(pngs[i], out[i], why) || out[i].size() != size_t(w) * size_t(h))
                out[i].clear();
        } catch (const std::exception&) {
            out[i].clear();
        }
    });
    return out;
}

// The source is kept, so adopted pixels can be released and decoded again. Only their number is
// checked; matching content is up to the caller.
bool Texture2D::AdoptDecoded(std::vector<Color32>&& pixels) const {
    if (!m_Source || !m_Pixels.empty() || pixels.size() != size_t(m_Width) * size_t(m_Height)) return false;
    m_Pixels = std::move(pixels);
    return true;
}

// Decoding has to come before the source is dropped, or a deferred texture would end up with no
// pixels. Version 0 forces IsOpaque to look again, since real versions start at 1. Merely calling
// this stops ReleasePixels from working, even if nothing is changed.
std::vector<Color32>& Texture2D::Pixels() {
    EnsurePixels();
    m_Source = nullptr;
    m_OpaqueVersion = 0;
    return m_Pixels;
}

bool Texture2D::ReleasePixels() const {
    if (!m_Source || m_Pixels.empty()) return false;
    // Works out the opaque flag while the pixels are still here; asking later would decode them
    // all over again.
    IsOpaque();
    std::vector<Color32>().swap(m_Pixels);  // the memory itself, not just the size
    return true;
}

bool Texture2D::IsOpaque() const {
    if (m_OpaqueVersion != m_Version) {
        m_OpaqueVersion = m_Version;
        const auto& px = EnsurePixels();
        // all_of is true for an empty range, so the explicit test keeps a texture without pixels
        // from counting as opaque.
        m_Opaque = !px.empty() && std::all_of(px.begin(), px.end(), [](const Color32& c) { return c.a == 255; });
    }
    return m_Opaque;
}

void Texture2D::Apply() {
    ++m_Version;
    m_Dirty = {0, 0, m_Width, m_Height};
}

// Clips the block first: x = -4 with width 10 covers columns 0 to 5. A block wholly outside leaves
// the version alone, so it triggers no upload.
void Texture2D::ApplyRegion(int x, int y, int width, int height) {
    int x0 = std::max(0, x), y0 = std::max(0, y);
    int x1 = std::min(m_Width, x + width), y1 = std::min(m_Height, y + height);
    if (x1 <= x0 || y1 <= y0) return;
    ++m_Version;
    if (m_Dirty.IsEmpty()) {
        m_Dirty = {x0, y0, x1, y1};
    } else {
        // Keeps one bounding box, not a list. Two 8x8 blocks at (0, 0) and (100, 100) become one
        // of 108x108, so distant small changes can cost a large upload.
        m_Dirty = {std::min(m_Dirty.x0, x0), std::min(m_Dirty.y0, y0), std::max(m_Dirty.x1, x1), std::max(m_Dirty.y1, y1)};
    }
}

// m_Dirty holds changes made after m_DirtyBase, so it suits only a caller at that very version.
// With a base of 5, a caller that last uploaded 3 has missed changes already cleared, and gets the
// whole texture.
Texture2D::DirtyRect Texture2D::ChangedSince(uint64_t uploadedVersion) const {
    if (uploadedVersion == m_DirtyBase) return m_Dirty;
    return {0, 0, m_Width, m_Height};
}

void Texture2D::MarkUploaded() const {
    m_DirtyBase = m_Version;
    m_Dirty = {};
}

Color32 Texture2D::GetPixel32(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return {};
    // Reached only for coordinates in range, so an outside read does not trigger a decode.
    return EnsurePixels()[size_t(y) * size_t(m_Width) + size_t(x)];
}

void Texture2D::SetPixel32(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return;
    Pixels()[size_t(y) * size_t(m_Width) + size_t(x)] = c;
    if (c.a != 255) m_Opaque = false;
}

// A wrong length is ignored without a message. Unlike Pixels(), this replaces everything, so a
// deferred source is dropped without being run.
void Texture2D::SetPixels32(std::vector<Color32> pixels) {
    if (pixels.size() != size_t(m_Width) * size_t(m_Height)) return;
    m_Pixels = std::move(pixels);
    m_Source = nullptr;
    m_OpaqueVersion = 0;
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
    if (m_Width == 0 || m_Height == 0) return Color::Clear();
    // Pixel centres lie at half positions, hence the 0.5. With width 4, u = 0.5 gives 1.5: an even
    // mix of columns 1 and 2.
    float fx = Mathf::Clamp01(u) * float(m_Width) - 0.5f;
    // Flips v, because row 0 is the top while v = 0 is the bottom.
    float fy = (1.f - Mathf::Clamp01(v)) * float(m_Height) - 0.5f;
    // floor, not a plain cast: at the edge -0.5 must give -1 with a fraction of 0.5, where a cast
    // would give 0 and a negative fraction. `at` clamps the outside index back to the edge pixel.
    int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    float tx = fx - float(x0), ty = fy - float(y0);
    auto at = [&](int x, int y) {
        x = Mathf::Clamp(x, 0, m_Width - 1);
        y = Mathf::Clamp(y, 0, m_Height - 1);
        return GetPixel32(x, y).ToColor();
    };
    Color top = Color::Lerp(at(x0, y0), at(x0 + 1, y0), tx);
    Color bottom = Color::Lerp(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx);
    return Color::Lerp(top, bottom, ty);
}

}  // namespace engine
