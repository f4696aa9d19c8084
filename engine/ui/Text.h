#pragma once
// A block of text drawn from the text renderer's picture of it, rendered at the canvas's pixel
// scale (so it stays crisp at any scale factor) and placed by its alignment inside the rect.
#include <string>

#include "engine/render/TextRenderer.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Reflector;

class Text : public Graphic {
public:
    void Reflect(Reflector& r);
    enum class HorizontalOverflow { Wrap, Overflow };
    enum class VerticalOverflow { Truncate, Overflow };

    const std::string& GetText() const { return m_Text; }
    void SetText(std::string text) { m_Text = std::move(text); }
    int GetFontSize() const { return m_FontSize; }
    void SetFontSize(int size);
    TextAnchor GetAlignment() const { return m_Alignment; }
    void SetAlignment(TextAnchor a) { m_Alignment = a; }
    HorizontalOverflow GetHorizontalOverflow() const { return m_HOverflow; }
    void SetHorizontalOverflow(HorizontalOverflow o) { m_HOverflow = o; }
    VerticalOverflow GetVerticalOverflow() const { return m_VOverflow; }
    void SetVerticalOverflow(VerticalOverflow o) { m_VOverflow = o; }
    float GetLineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float s) { m_LineSpacing = s; }
    bool GetBold() const { return m_Bold; }
    void SetBold(bool b) { m_Bold = b; }
    FontFace GetFace() const { return m_UseDefaultFace ? s_DefaultFace : m_Face; }
    void SetFace(FontFace f) { m_Face = f; m_UseDefaultFace = false; }
    // The regional glyph forms for texts that do not choose their own: follows the language.
    static void SetDefaultFace(FontFace f) { s_DefaultFace = f; }
    static FontFace DefaultFace() { return s_DefaultFace; }

    // Best fit: the text is laid out at the largest whole size from the font size down to the
    // minimum at which it fits its rect (wrapped lines within the height); when even the minimum
    // does not fit it stays at the minimum and truncates as usual. Off by default.
    bool GetBestFit() const { return m_BestFit; }
    void SetBestFit(bool on) { m_BestFit = on; }
    int GetMinFontSize() const { return m_MinFontSize; }
    void SetMinFontSize(int size);
    // The size the text is laid out at for a pixel scale: the font size, or the fitted one. The
    // fit is remembered until the text, the rect's size, the scale or a font setting changes.
    int GetLaidOutFontSize(float pixelScale = 1) const;

    // The renderer every Text uses. Until one is installed nothing is drawn (with one warning).
    static void SetRenderer(TextRenderer* renderer);
    static TextRenderer* GetRenderer();

    // The request this text makes at a given pixel scale (public so tests and tools can check it).
    TextRequest MakeRequest(float pixelScale) const;

    void PopulateMesh(UIMesh& mesh, const Canvas& canvas) override;
    // At scale 1 and the font size (not the fitted one: a rect sized from it needs no fitting),
    // wrapped to the rect when wrapping.
    Vector2 GetPreferredSize() const override;

private:
    // Everything the fitted size depends on but the text (kept apart: compared every frame, copied
    // only for a new fit).
    struct FitKey {
        float width = -1, height = -1, scale = 0;
        int maxSize = 0, minSize = 0;
        FontFace face = FontFace::SimplifiedChinese;
        float lineSpacing = 1;
        bool bold = false, wrap = true;
        const TextRenderer* renderer = nullptr;
        bool operator==(const FitKey&) const = default;
    };
    TextRequest RequestAt(int fontSize, float pixelScale) const;
    int FitFontSize(float pixelScale) const;

    std::string m_Text;
    int m_FontSize = 36;
    TextAnchor m_Alignment = TextAnchor::UpperLeft;
    HorizontalOverflow m_HOverflow = HorizontalOverflow::Wrap;
    VerticalOverflow m_VOverflow = VerticalOverflow::Truncate;
    float m_LineSpacing = 1;
    bool m_Bold = false;
    FontFace m_Face = FontFace::SimplifiedChinese;
    bool m_UseDefaultFace = true;
    bool m_BestFit = false;
    int m_MinFontSize = 30;
    mutable FitKey m_FitKey;
    mutable std::string m_FitText;
    mutable int m_FitSize = 0;
    static inline FontFace s_DefaultFace = FontFace::SimplifiedChinese;
};

}  // namespace engine
