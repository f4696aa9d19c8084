/*
 * Turns blocks of text into white textures whose alpha holds the glyphs, and keeps them in a cache
 * ordered by last use. Render looks the request up by key; on a miss it lays the lines out, draws
 * them through SDL_ttf into one texture, stores that and evicts from the old end. Measure answers
 * from the same cache or runs the same layout without drawing. Both get their font from FontFor,
 * which resizes one shared handle per face and weight, so a font pointer is good only until the
 * next request.
 */
#include "engine/render/TtfTextRenderer.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/assets/Texture2D.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/TextLayout.h"

namespace engine {

TextRenderer& TextRenderer::Instance() {
    static TtfTextRenderer instance;
    return instance;
}

namespace {

bool EnsureTtf() {
    if (TTF_WasInit()) return true;
    if (TTF_Init() != 0) {
        Log::Error(Str("Text: SDL_ttf init failed: ", TTF_GetError()));
        return false;
    }
    return true;
}

// The anchors run in rows of three, so the remainder drops the vertical part: MiddleRight is 5,
// and 5 % 3 = 2.
int HorizontalAlignment(TextAnchor a) { return int(a) % 3; }  // 0 left, 1 centre, 2 right

// The bold collection beside the regular one ("...-Regular.ttc" -> "...-Bold.ttc"), if there is one.
std::string BoldSibling(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t at = path.rfind("Regular");
    // A match before the last slash belongs to a directory name and does not count. An empty
    // result makes FontFor embolden the regular face instead.
    if (at == std::string::npos || (slash != std::string::npos && at < slash)) return {};
    std::string bold = path;
    bold.replace(at, 7, "Bold");
    std::error_code ec;
    return std::filesystem::exists(bold, ec) ? bold : std::string();
}

void AppendKey(std::string& key, const void* p, size_t n) { key.append(static_cast<const char*>(p), n); }

// The fixed-size fields come first and the text last, so two different requests cannot run
// together into one key. Only the horizontal part of the alignment goes in, since the vertical
// part changes no pixels.
std::string CacheKey(const TextRequest& r, int pixels) {
    std::string key;
    key.reserve(r.text.size() + 24);
    int fields[4] = {pixels, r.wrapWidth, int(r.alignment) % 3, int(r.face)};
    AppendKey(key, fields, sizeof fields);
    AppendKey(key, &r.lineSpacing, sizeof r.lineSpacing);
    key.push_back(r.bold ? 'B' : 'R');
    key += r.text;
    return key;
}

// Gives -1 when no engine is running; Evict then holds no image back for the current frame.
long long CurrentFrame() {
    Engine* e = Engine::TryCurrent();
    return e ? e->GetTime().frameCount : -1;
}

}  // namespace

TtfTextRenderer::TtfTextRenderer(size_t maxImages, size_t maxBytes)
    : m_MaxImages(std::max<size_t>(1, maxImages)), m_MaxBytes(maxBytes) {}

TtfTextRenderer::~TtfTextRenderer() {
    ClearCache();
    CloseFonts();
}

void TtfTextRenderer::CloseFonts() {
    // Once SDL_ttf has shut down its handles may no longer be closed, so they are just dropped.
    if (TTF_WasInit())
        for (auto& [key, open] : m_Fonts)
            if (open.font) TTF_CloseFont(open.font);
    m_Fonts.clear();
}

void TtfTextRenderer::SetFontPath(const std::string& path) {
    // The cache key does not name the font source, so images drawn with the old font would
    // otherwise still be found.
    ClearCache();
    CloseFonts();
    m_Data.reset();
    m_Path = path;
    m_ReportedMissing = false;
}

// Null bytes bring back the font at m_Path, which is left as it was.
void TtfTextRenderer::SetFontData(std::shared_ptr<const std::string> bytes) {
    ClearCache();
    CloseFonts();  // they read from the old bytes
    m_Data = std::move(bytes);
    m_ReportedMissing = false;
}

void TtfTextRenderer::ClearCache() {
    // The index holds iterators into the list, so it goes first. Emptying the list destroys the
    // textures, and pointers handed out earlier end with them.
    m_Index.clear();
    m_Lru.clear();
    m_Bytes = 0;
}

TTF_Font* TtfTextRenderer::FontFor(FontFace face, int pixels, bool bold) {
    // One open per face and weight, sized on demand: opening parses the whole collection's
    // tables, which start-up paid once for every size a screen used.
    auto key = std::make_pair(int(face), bold);
    if (auto it = m_Fonts.find(key); it != m_Fonts.end()) {
        OpenFont& f = it->second;
        if (f.font && f.pixels != pixels) {
            if (TTF_SetFontSize(f.font, pixels) != 0) {
                Log::Warning(Str("Text: cannot size the font to ", pixels, " px: ", TTF_GetError()));
                // f.pixels keeps the old size, so the next request tries the resize again.
                return nullptr;
            }
            f.pixels = pixels;
        }
        return f.font;
    }
    // The null entry stays in the table, so later calls for this key return null at once until
    // CloseFonts empties it.
    if (!EnsureTtf()) return m_Fonts[key].font = nullptr;

    std::string boldPath = (!m_Data && bold) ? BoldSibling(m_Path) : std::string();
    auto open = [&](long index) -> TTF_Font* {
        if (m_Data) {
            // SDL reads straight from these bytes without copying, so m_Data has to outlive the
            // fonts opened from it. The 1 below lets SDL_ttf free the reader itself.
            SDL_RWops* rw = SDL_RWFromConstMem(m_Data->data(), int(m_Data->size()));
            return rw ? TTF_OpenFontIndexRW(rw, 1, pixels, index) : nullptr;
        }
        return TTF_OpenFontIndex(boldPath.empty() ? m_Path.c_str() : boldPath.c_str(), pixels, index);
    };
    TTF_Font* font = open(long(face));
    // A subset font carries one face only; its glyphs beat no text at all.
    if (!font && face != FontFace::Japanese) font = open(0);
    if (!font) {
        if (!m_ReportedMissing) {
            m_ReportedMissing = true;
            Log::Error(Str("Text: cannot open font ", m_Data ? std::string("from memory") : m_Path, ": ", TTF_GetError()));
        }
        // Not remembered: a later SetFontPath/SetFontData clears the table anyway, and a failed
        // open is cheap compared with the text it would have drawn.
        return nullptr;
    }
    if (bold && boldPath.empty()) TTF_SetFontStyle(font, TTF_STYLE_BOLD);  // no bold file: embolden
    m_Fonts[key] = {font, pixels};
    return font;
}

bool TtfTextRenderer::LayOut(const TextRequest& request, TTF_Font*& font, Layout& layout) {
    if (request.text.empty()) return false;
    if (!(request.pixelSize > 0)) {
        Log::Warning(Str("Text: pixel size ", request.pixelSize, " is not positive"));
        return false;
    }
    // Rounded, then kept in range: 35.6 becomes 36, and 0.3 becomes 1 rather than 0.
    int pixels = std::clamp(int(std::lround(request.pixelSize)), 1, 2048);
    font = FontFor(request.face, pixels, request.bold);
    if (!font) return false;
    auto measure = [font](std::string_view s) {
        if (s.empty()) return 0;
        // SDL_ttf needs a terminating zero, which a view into the text does not promise. A failed
        // measurement counts as width 0.
        std::string z(s);
        int w = 0, h = 0;
        return TTF_SizeUTF8(font, z.c_str(), &w, &h) == 0 ? w : 0;
    };
    layout.lines = textlayout::BreakLines(request.text, request.wrapWidth, measure);
    layout.widths.clear();
    layout.width = 0;
    for (const std::string& line : layout.lines) {
        layout.widths.push_back(measure(line));
        layout.width = std::max(layout.width, layout.widths.back());
    }
    float spacing = std::max(0.f, request.lineSpacing);
    layout.advance = int(std::lround(float(TTF_FontLineSkip(font)) * spacing));
    // The last line takes the full font height and the others one advance each: 3 lines with
    // advance 40 and height 44 give 2 * 40 + 44 = 124.
    layout.height = layout.lines.empty() ? 0 : int(layout.lines.size() - 1) * layout.advance + TTF_FontHeight(font);
    return true;
}

Vector2 TtfTextRenderer::Measure(const TextRequest& request) {
    if (request.pixelSize > 0) {
        // Must round and clamp exactly as Render does, or the keys would not match. A hit here
        // does not count as a use, so measuring keeps no image in the cache.
        int pixels = std::clamp(int(std::lround(request.pixelSize)), 1, 2048);
        if (auto it = m_Index.find(CacheKey(request, pixels)); it != m_Index.end())
            return {float(it->second->image.width), float(it->second->image.height)};
    }
    TTF_Font* font = nullptr;
    Layout layout;
    if (!LayOut(request, font, layout)) return {};
    return {float(layout.width), float(layout.height)};
}

TextImage TtfTextRenderer::Render(const TextRequest& request) {
    if (request.text.empty() || !(request.pixelSize > 0)) {
        if (!request.text.empty()) Log::Warning(Str("Text: pixel size ", request.pixelSize, " is not positive"));
        return {};
    }
    int pixels = std::clamp(int(std::lround(request.pixelSize)), 1, 2048);
    std::string key = CacheKey(request, pixels);
    if (auto it = m_Index.find(key); it != m_Index.end()) {
        // Splicing moves the node without invalidating its iterator, so m_Index needs no update.
        // The new frame stamp keeps Evict from dropping the image during this frame.
        m_Lru.splice(m_Lru.begin(), m_Lru, it->second);
        it->second->frame = CurrentFrame();
        return it->second->image;
    }

    TTF_Font* font = nullptr;
    Layout layout;
    if (!LayOut(request, font, layout)) return {};
    TextImage image;
    image.width = layout.width;
    image.height = layout.height;
    image.lineCount = int(layout.lines.size());
    if (layout.width <= 0 || layout.height <= 0) return image;  // only blank lines: size, no pixels

    auto texture = std::make_unique<Texture2D>(layout.width, layout.height);
    texture->SetName("Text");
    std::vector<Color32>& out = texture->Pixels();
    for (Color32& p : out) p = {255, 255, 255, 0};  // white everywhere so filtering never darkens edges
    int align = HorizontalAlignment(request.alignment);
    const SDL_Color white{255, 255, 255, 255};
    for (size_t li = 0; li < layout.lines.size(); ++li) {
        if (layout.lines[li].empty()) continue;
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, layout.lines[li].c_str(), white);
        if (!s) {
            Log::Warning(Str("Text: cannot render a line: ", TTF_GetError()));
            continue;
        }
        // The copy loop takes alpha from the top byte of each 32-bit pixel, which holds only for
        // this format.
        if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
            SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(s);
            s = c;
            if (!s) continue;
        }
        // Capped at the block width so the copy cannot run past the end of a row. In a block 200
        // wide, a line of 120 starts at 0, 40 or 80 for left, centre or right.
        int lineW = std::min(s->w, layout.width);
        int x0 = align == 0 ? 0 : align == 1 ? (layout.width - lineW) / 2 : layout.width - lineW;
        int y0 = int(li) * layout.advance;
        SDL_LockSurface(s);
        for (int y = 0; y < s->h; ++y) {
            int ty = y0 + y;
            if (ty < 0 || ty >= layout.height) continue;
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch));
            Color32* dst = &out[size_t(ty) * size_t(layout.width)];
            for (int x = 0; x < lineW; ++x) {
                uint8_t a = uint8_t(row[x] >> 24);
                Color32& d = dst[x0 + x];
                d.a = std::max(d.a, a);  // lines closer than their height overlap, never cut each other
            }
        }
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
    }
    texture->Apply();
    ++m_Rasterised;
    image.texture = texture.get();

    Entry entry;
    entry.key = std::move(key);
    entry.texture = std::move(texture);
    entry.image = image;
    // Four bytes per pixel: a 200 x 50 block counts as 40000.
    entry.bytes = size_t(layout.width) * size_t(layout.height) * 4;
    entry.frame = CurrentFrame();
    m_Bytes += entry.bytes;
    m_Lru.push_front(std::move(entry));
    // The key was moved into the entry, so it is read back from the list node, whose iterator
    // stays valid until the node is erased.
    m_Index[m_Lru.front().key] = m_Lru.begin();
    Evict();
    return image;
}

void TtfTextRenderer::Evict() {
    long long frame = CurrentFrame();
    // The newest image always stays, even when it alone exceeds m_MaxBytes, so the texture Render
    // is about to return survives this call.
    while ((m_Lru.size() > m_MaxImages || m_Bytes > m_MaxBytes) && m_Lru.size() > 1) {
        Entry& last = m_Lru.back();
        // Everything nearer the front was used at least as recently; what was handed out this frame
        // may already sit in a draw list.
        if (frame >= 0 && last.frame == frame) break;
        m_Bytes -= last.bytes;
        // Erased before pop_back, because last.key lives in the node being removed.
        m_Index.erase(last.key);
        m_Lru.pop_back();
    }
}

}  // namespace engine
