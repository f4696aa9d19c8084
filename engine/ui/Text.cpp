#include "engine/ui/Text.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {
TextRenderer* g_Renderer = nullptr;
}  // namespace

void Text::SetRenderer(TextRenderer* renderer) {
    g_Renderer = renderer;
}

// The process-wide renderer unless one was installed (tests install fakes).
TextRenderer* Text::GetRenderer() { return g_Renderer ? g_Renderer : &TextRenderer::Instance(); }

void Text::SetFontSize(int size) {
    if (size <= 0) {
        Log::Warning(Str("Text \"", GetGameObject()->GetName(), "\": font size must be positive, got ", size));
        return;
    }
    m_FontSize = size;
}

void Text::SetMinFontSize(int size) {
    if (size <= 0) {
        Log::Warning(Str("Text \"", GetGameObject()->GetName(), "\": minimum font size must be positive, got ", size));
        return;
    }
    m_MinFontSize = size;
}

int Text::GetLaidOutFontSize(float pixelScale) const {
    if (!m_BestFit || m_Text.empty() || m_MinFontSize >= m_FontSize || !(pixelScale > 0)) return m_FontSize;
    return FitFontSize(pixelScale);
}

int Text::FitFontSize(float pixelScale) const {
    TextRenderer* renderer = GetRenderer();
    Rect rect = GetRectTransform()->GetRect();
    FitKey key{rect.width, rect.height, pixelScale, m_FontSize, m_MinFontSize, GetFace(), m_LineSpacing, m_Bold,
               m_HOverflow == HorizontalOverflow::Wrap, renderer};
    if (m_FitSize > 0 && key == m_FitKey && m_FitText == m_Text) return m_FitSize;

    // The height as the drawing judges it, so that what fits here is never truncated there; the
    // width within the half pixel the wrap width is rounded by.
    auto fits = [&](int size) {
        Vector2 block = renderer->Measure(RequestAt(size, pixelScale));
        return block.y / pixelScale <= rect.height + 1e-3f && block.x <= rect.width * pixelScale + 0.5f;
    };
    int best;
    if (fits(m_FontSize)) {
        best = m_FontSize;  // the usual case, one measurement
    } else {
        // Smaller text wraps into fewer, shorter lines, so fitting holds from some size down: the
        // largest such size is found by halving the range between the minimum and the font size.
        int lo = std::max(1, m_MinFontSize), hi = m_FontSize - 1;
        while (lo < hi) {
            int mid = lo + (hi - lo + 1) / 2;
            if (fits(mid)) lo = mid;
            else hi = mid - 1;
        }
        best = lo;
    }
    m_FitKey = key;
    m_FitText = m_Text;
    m_FitSize = best;
    return best;
}

TextRequest Text::MakeRequest(float pixelScale) const { return RequestAt(GetLaidOutFontSize(pixelScale), pixelScale); }

TextRequest Text::RequestAt(int fontSize, float pixelScale) const {
    TextRequest r;
    r.text = m_Text;
    r.pixelSize = float(fontSize) * pixelScale;
    if (m_HOverflow == HorizontalOverflow::Wrap)
        r.wrapWidth = std::max(1, int(std::lround(GetRectTransform()->GetRect().width * pixelScale)));
    r.alignment = m_Alignment;
    r.face = GetFace();
    r.lineSpacing = m_LineSpacing;
    r.bold = m_Bold;
    return r;
}

void Text::PopulateMesh(UIMesh& mesh, const Canvas& canvas) {
    if (m_Text.empty()) return;
    float scale = canvas.GetScaleFactor();
    TextImage img = GetRenderer()->Render(MakeRequest(scale));
    if (!img.texture || img.width <= 0 || img.height <= 0) return;
    Rect r = GetRectTransform()->GetRect();
    float w = float(img.width) / scale, h = float(img.height) / scale;
    float visible = 1;  // fraction of the block's height shown, from the top
    if (m_VOverflow == VerticalOverflow::Truncate && h > r.height + 1e-3f) {
        // Whole lines only: a line that does not fit is dropped rather than cut.
        int lines = std::max(1, img.lineCount);
        float lineH = float(img.height) / float(lines);
        int keep = int(std::floor(r.height * scale / lineH + 1e-3f));
        if (keep <= 0) return;
        visible = float(keep) * lineH / float(img.height);
        h *= visible;
    }
    int col = int(m_Alignment) % 3, row = int(m_Alignment) / 3;
    float x = col == 0 ? r.XMin() : col == 1 ? r.Center().x - w * 0.5f : r.XMax() - w;
    float y = row == 0 ? r.YMax() - h : row == 1 ? r.Center().y - h * 0.5f : r.YMin();
    // Land the block on whole pixels when it is drawn unturned and unscaled, so glyphs stay sharp.
    const Matrix4x4& m = GetTransform()->LocalToWorld();
    if (std::fabs(m.m[0][1]) < 1e-5f && std::fabs(m.m[1][0]) < 1e-5f && std::fabs(m.m[0][0] - 1) < 1e-5f &&
        std::fabs(m.m[1][1] - 1) < 1e-5f) {
        Vector2 s = canvas.WorldToScreen(m.MultiplyPoint({x, y + h, 0}));
        x += (std::round(s.x) - s.x) / scale;
        y += (std::round(s.y) - s.y) / scale;
    }
    mesh.texture = img.texture;
    mesh.AddQuad({x, y, w, h}, m_Color, {0, 1 - visible, 1, visible});
}

Vector2 Text::GetPreferredSize() const {
    if (m_Text.empty()) return {0, 0};
    TextRenderer* renderer = GetRenderer();
    TextRequest wide = RequestAt(m_FontSize, 1);
    wide.wrapWidth = 0;
    Vector2 unwrapped = renderer->Measure(wide);
    Vector2 wrapped = renderer->Measure(RequestAt(m_FontSize, 1));
    return {unwrapped.x, wrapped.y};
}

}  // namespace engine
