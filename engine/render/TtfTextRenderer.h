#pragma once
// The text renderer on SDL2_ttf: one CJK font collection (the face index picks the regional
// glyph forms), fonts opened once per (face, bold) and sized per request, rendered blocks kept in a bounded
// least-recently-used cache. Main thread only.
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <unordered_map>
#include <vector>

#include "engine/render/TextRenderer.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class TtfTextRenderer final : public TextRenderer {
public:
    static constexpr const char* kDefaultFontPath = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

    // A texture returned by Render stays alive at least until the end of the engine frame in which it
    // was returned (longer, while the cache has room); hold it across frames only as a Ref<Texture2D>.
    explicit TtfTextRenderer(size_t maxImages = 256, size_t maxBytes = size_t(16) << 20);
    ~TtfTextRenderer() override;

    void SetFontPath(const std::string& path) override;
    void SetFontData(std::shared_ptr<const std::string> bytes) override;
    TextImage Render(const TextRequest& request) override;
    Vector2 Measure(const TextRequest& request) override;
    void ClearCache() override;

    size_t CachedImageCount() const { return m_Lru.size(); }
    size_t CachedBytes() const { return m_Bytes; }
    int RasterisedCount() const { return m_Rasterised; }  // blocks drawn into pixels so far

private:
    struct Layout {
        std::vector<std::string> lines;
        std::vector<int> widths;
        int width = 0, height = 0, advance = 0;
    };
    struct Entry {
        std::string key;
        std::unique_ptr<Texture2D> texture;
        TextImage image;
        size_t bytes = 0;
        long long frame = -1;
    };

    TTF_Font* FontFor(FontFace face, int pixels, bool bold);
    bool LayOut(const TextRequest& request, TTF_Font*& font, Layout& layout);
    void CloseFonts();
    void Evict();

    std::string m_Path = kDefaultFontPath;
    std::shared_ptr<const std::string> m_Data;
    bool m_ReportedMissing = false;
    struct OpenFont {
        TTF_Font* font = nullptr;
        int pixels = 0;  // the size it is set to now
    };
    std::map<std::pair<int, bool>, OpenFont> m_Fonts;
    std::list<Entry> m_Lru;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> m_Index;
    size_t m_MaxImages;
    size_t m_MaxBytes;
    size_t m_Bytes = 0;
    int m_Rasterised = 0;
};

}  // namespace engine
