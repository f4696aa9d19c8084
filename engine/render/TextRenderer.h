#pragma once
// Text as pictures: a laid-out block of text rendered once into a white texture with alpha
// (tinted by vertex colour when drawn), cached by everything that changes its pixels.
#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace engine {

class Texture2D;

// Regional glyph forms of the CJK font (the face index in the collection).
enum class FontFace { Japanese = 0, Korean = 1, SimplifiedChinese = 2, TraditionalChinese = 3 };

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

struct TextRequest {
    std::string text;            // UTF-8; "\n" breaks lines
    float pixelSize = 36;        // font size in target pixels
    int wrapWidth = 0;           // target pixels; 0 = no wrapping
    TextAnchor alignment = TextAnchor::UpperLeft;  // horizontal part aligns lines in the block
    FontFace face = FontFace::SimplifiedChinese;
    float lineSpacing = 1.0f;
    bool bold = false;
};

struct TextImage {
    const Texture2D* texture = nullptr;  // null for empty text or when no font could be opened
    int width = 0, height = 0;           // pixels of the block
    int lineCount = 0;
};

class TextRenderer {
public:
    static TextRenderer& Instance();
    virtual ~TextRenderer() = default;
    // Font collection file; defaults to the system's Noto Sans CJK.
    virtual void SetFontPath(const std::string& path) = 0;
    virtual void SetFontData(std::shared_ptr<const std::string> bytes) = 0;  // from a bundle
    virtual TextImage Render(const TextRequest& request) = 0;
    virtual Vector2 Measure(const TextRequest& request) = 0;  // size of the block in pixels
    virtual void ClearCache() = 0;
};

}  // namespace engine
