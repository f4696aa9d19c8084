#include "game/ui/CapturedScreen.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "engine/templates/Reflection.h"

namespace quelt {

namespace {
// One box pass along rows (horizontal) or columns, on float RGBA, with edge clamping.
void BoxPass(std::vector<float>& px, int w, int h, int radius, bool horizontal) {
    std::vector<float> out(px.size());
    int lines = horizontal ? h : w, len = horizontal ? w : h;
    float inv = 1.0f / float(2 * radius + 1);
    for (int line = 0; line < lines; ++line) {
        auto at = [&](int i) -> size_t {
            i = std::clamp(i, 0, len - 1);
            return size_t(horizontal ? line * w + i : i * w + line) * 4;
        };
        float sum[4] = {0, 0, 0, 0};
        for (int i = -radius; i <= radius; ++i)
            for (int c = 0; c < 4; ++c) sum[c] += px[at(i) + c];
        for (int i = 0; i < len; ++i) {
            size_t o = at(i);
            for (int c = 0; c < 4; ++c) out[o + c] = sum[c] * inv;
            size_t add = at(i + radius + 1), sub = at(i - radius);
            for (int c = 0; c < 4; ++c) sum[c] += px[add + c] - px[sub + c];
        }
    }
    px.swap(out);
}
}  // namespace

void CapturedScreen::Reflect(engine::Reflector& r) {
    RawImage::Reflect(r);
    r.Field("m_CaptureOnEnable", m_CaptureOnEnable);
    r.Field("m_Downsample", m_Downsample);
    r.Field("m_BlurRadius", m_BlurRadius);
    r.Field("m_Passes", m_Passes);
}

void CapturedScreen::OnEnable() {
    if (m_CaptureOnEnable) Capture();
}

void CapturedScreen::OnDestroy() {
    SetTexture(nullptr);
    m_Blurred.reset();
    m_Screen.reset();
}

bool CapturedScreen::Capture() {
    // The renderer fills a texture of exactly the screen's size.
    int sw = std::max(1, engine::Screen::Width()), sh = std::max(1, engine::Screen::Height());
    if (!m_Screen || m_Screen->Width() != sw || m_Screen->Height() != sh) m_Screen = std::make_unique<engine::Texture2D>(sw, sh);
    if (!engine::ScreenCapture::CaptureIntoTexture(*m_Screen)) return false;
    int ds = std::max(1, m_Downsample);
    int w = std::max(1, m_Screen->Width() / ds), h = std::max(1, m_Screen->Height() / ds);
    if (!m_Blurred || m_Blurred->Width() != w || m_Blurred->Height() != h) {
        m_Blurred = std::make_unique<engine::Texture2D>(w, h);
        m_Blurred->SetName("CapturedScreen");
    }
    Blur(*m_Screen, *m_Blurred, ds, m_BlurRadius, m_Passes);
    SetTexture(m_Blurred.get());
    return true;
}

void CapturedScreen::Blur(const engine::Texture2D& src, engine::Texture2D& dst, int downsample, int radius, int passes) {
    int ds = std::max(1, downsample);
    int w = dst.Width(), h = dst.Height();
    if (w <= 0 || h <= 0 || src.Width() <= 0 || src.Height() <= 0) {
        engine::Log::Warning("captured screen: nothing to blur");
        return;
    }
    // Shrink by averaging each ds x ds block (rows stay top-down, as in the capture).
    std::vector<float> px(size_t(w) * size_t(h) * 4, 0.0f);
    const auto& s = src.GetPixels32();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float acc[4] = {0, 0, 0, 0};
            int n = 0;
            for (int yy = y * ds; yy < std::min(src.Height(), (y + 1) * ds); ++yy)
                for (int xx = x * ds; xx < std::min(src.Width(), (x + 1) * ds); ++xx) {
                    const engine::Color32& c = s[size_t(yy) * size_t(src.Width()) + size_t(xx)];
                    acc[0] += c.r, acc[1] += c.g, acc[2] += c.b, acc[3] += c.a;
                    ++n;
                }
            for (int c = 0; c < 4; ++c) px[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)] = n ? acc[c] / float(n) : 0;
        }
    int r = std::max(0, radius);
    for (int p = 0; p < std::max(0, passes) && r > 0; ++p) {
        BoxPass(px, w, h, r, true);
        BoxPass(px, w, h, r, false);
    }
    auto& d = dst.Pixels();
    for (size_t i = 0; i < d.size(); ++i) {
        auto to8 = [&](size_t c) { return uint8_t(std::clamp(px[i * 4 + c] + 0.5f, 0.0f, 255.0f)); };
        // The capture is a screen: opaque, whatever the alpha of what was drawn.
        d[i] = {to8(0), to8(1), to8(2), 255};
    }
    dst.Apply();
}

}  // namespace quelt
