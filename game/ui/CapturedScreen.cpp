#include "game/ui/CapturedScreen.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/templates/Reflection.h"

namespace quelt {

namespace {

constexpr int kChannels = 3;  // the capture is a screen: opaque, whatever alpha was drawn

// Box-averages each ds x ds block of the frame into `px` (w x h, RGB); blocks past the frame's
// edge average the part inside it (none inside: black). The frame is read once, in order: each
// block's rows are summed per column (a plain loop the compiler vectorises; 16-bit sums while ds
// rows of 255 fit, which halves the traffic), then the columns per block.
template <class Sum>
void Shrink(const engine::Color32* src, int sw, int sh, int ds, int w, int h, std::vector<Sum>& columnSums,
            std::vector<float>& px) {
    static_assert(sizeof(engine::Color32) == 4);
    px.resize(size_t(w) * size_t(h) * kChannels);
    size_t rowBytes = size_t(sw) * 4;
    columnSums.resize(rowBytes);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(src);
    for (int y = 0; y < h; ++y) {
        int y0 = std::min(sh, y * ds), y1 = std::min(sh, (y + 1) * ds);
        Sum* cols = columnSums.data();
        std::fill(cols, cols + rowBytes, Sum(0));
        for (int yy = y0; yy < y1; ++yy) {
            const uint8_t* row = bytes + size_t(yy) * rowBytes;
            for (size_t k = 0; k < rowBytes; ++k) cols[k] = Sum(cols[k] + row[k]);
        }
        float* out = px.data() + size_t(y) * size_t(w) * kChannels;
        for (int x = 0; x < w; ++x, out += kChannels) {
            int x0 = std::min(sw, x * ds), x1 = std::min(sw, (x + 1) * ds);
            uint32_t r = 0, g = 0, b = 0;
            for (int xx = x0; xx < x1; ++xx) r += cols[xx * 4], g += cols[xx * 4 + 1], b += cols[xx * 4 + 2];
            int n = (y1 - y0) * (x1 - x0);
            out[0] = n ? float(r) / float(n) : 0.0f;
            out[1] = n ? float(g) / float(n) : 0.0f;
            out[2] = n ? float(b) / float(n) : 0.0f;
        }
    }
}

// One box pass along each row: a running sum, one add and one subtract a pixel, edges clamped.
// Rows go `Rows` at a time, so that their sums are independent chains the processor overlaps.
template <int Rows>
void HorizontalRows(const float* in, float* out, int w, int radius, float inv) {
    size_t stride = size_t(w) * kChannels;
    auto at = [&](int i) { return size_t(std::clamp(i, 0, w - 1)) * kChannels; };
    float sum[Rows][kChannels] = {};
    for (int i = -radius; i <= radius; ++i)
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < kChannels; ++c) sum[r][c] += in[size_t(r) * stride + at(i) + size_t(c)];
    for (int x = 0; x < w; ++x) {
        size_t o = size_t(x) * kChannels, add = at(x + radius + 1), sub = at(x - radius);
        for (int r = 0; r < Rows; ++r) {
            const float* rin = in + size_t(r) * stride;
            float* rout = out + size_t(r) * stride;
            for (int c = 0; c < kChannels; ++c) {
                rout[o + size_t(c)] = sum[r][c] * inv;
                sum[r][c] += rin[add + size_t(c)] - rin[sub + size_t(c)];
            }
        }
    }
}

void HorizontalPass(CapturedScreen::Work& work, int w, int h, int radius) {
    constexpr int kRows = 4;
    work.out.resize(work.px.size());
    float inv = 1.0f / float(2 * radius + 1);
    size_t stride = size_t(w) * kChannels;
    int y = 0;
    for (; y + kRows <= h; y += kRows)
        HorizontalRows<kRows>(work.px.data() + size_t(y) * stride, work.out.data() + size_t(y) * stride, w, radius, inv);
    for (; y < h; ++y)
        HorizontalRows<1>(work.px.data() + size_t(y) * stride, work.out.data() + size_t(y) * stride, w, radius, inv);
    work.px.swap(work.out);
}

// The same down the columns, all columns at once a row at a time, so memory is read in order.
void VerticalPass(CapturedScreen::Work& work, int w, int h, int radius) {
    size_t stride = size_t(w) * kChannels;
    work.out.resize(work.px.size());
    work.sums.assign(stride, 0.0f);
    float inv = 1.0f / float(2 * radius + 1);
    auto row = [&](int i) { return work.px.data() + size_t(std::clamp(i, 0, h - 1)) * stride; };
    float* sums = work.sums.data();
    for (int i = -radius; i <= radius; ++i) {
        const float* in = row(i);
        for (size_t k = 0; k < stride; ++k) sums[k] += in[k];
    }
    for (int y = 0; y < h; ++y) {
        float* out = work.out.data() + size_t(y) * stride;
        for (size_t k = 0; k < stride; ++k) out[k] = sums[k] * inv;
        const float* add = row(y + radius + 1);
        const float* sub = row(y - radius);
        for (size_t k = 0; k < stride; ++k) sums[k] += add[k] - sub[k];
    }
    work.px.swap(work.out);
}

// The whole blur of a frame into `dst` (its size is the reduced size), uploaded once.
void BlurFrame(const engine::Color32* src, int sw, int sh, engine::Texture2D& dst, int downsample, int radius,
               int passes, CapturedScreen::Work& work) {
    int ds = std::max(1, downsample);
    int w = dst.Width(), h = dst.Height();
    if (!src || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) {
        engine::Log::Warning("captured screen: nothing to blur");
        return;
    }
    if (ds <= 65535 / 255) Shrink(src, sw, sh, ds, w, h, work.columnSums16, work.px);
    else Shrink(src, sw, sh, ds, w, h, work.columnSums, work.px);
    int r = std::max(0, radius);
    for (int p = 0; p < std::max(0, passes) && r > 0; ++p) {
        HorizontalPass(work, w, h, r);
        VerticalPass(work, w, h, r);
    }
    auto& d = dst.Pixels();
    const float* px = work.px.data();
    auto to8 = [](float v) { return uint8_t(std::clamp(v + 0.5f, 0.0f, 255.0f)); };
    for (size_t i = 0; i < d.size(); ++i, px += kChannels) d[i] = {to8(px[0]), to8(px[1]), to8(px[2]), 255};
    dst.Apply();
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

int CapturedScreen::ReducedSize(int screenSide, int downsample) {
    return std::max(1, screenSide / std::max(1, downsample));
}

bool CapturedScreen::Capture() {
    // The reader dies with this component (ReadEndOfFrame holds it by its life token).
    if (engine::ScreenCapture::ReadEndOfFrame(this, [this](const engine::ScreenCapture::FramePixels& f) { Show(f); }))
        return true;
    // Nothing reads frames at their end: draw the screen now, at its full size.
    int sw = std::max(1, engine::Screen::Width()), sh = std::max(1, engine::Screen::Height());
    if (!m_Screen || m_Screen->Width() != sw || m_Screen->Height() != sh) m_Screen = std::make_unique<engine::Texture2D>(sw, sh);
    if (!engine::ScreenCapture::CaptureIntoTexture(*m_Screen)) return false;
    const auto& px = m_Screen->GetPixels32();
    Show({px.data(), m_Screen->Width(), m_Screen->Height()});
    return true;
}

void CapturedScreen::Show(const engine::ScreenCapture::FramePixels& frame) {
    if (!frame.pixels || frame.width <= 0 || frame.height <= 0) {
        engine::Log::Warning("captured screen: an empty frame; the old picture stays");
        return;
    }
    int w = ReducedSize(frame.width, m_Downsample), h = ReducedSize(frame.height, m_Downsample);
    if (!m_Blurred || m_Blurred->Width() != w || m_Blurred->Height() != h) {
        m_Blurred = std::make_unique<engine::Texture2D>(w, h);
        m_Blurred->SetName("CapturedScreen");
    }
    BlurFrame(frame.pixels, frame.width, frame.height, *m_Blurred, m_Downsample, m_BlurRadius, m_Passes, m_Work);
    SetTexture(m_Blurred.get());
}

void CapturedScreen::Blur(const engine::Texture2D& src, engine::Texture2D& dst, int downsample, int radius, int passes) {
    Work work;
    BlurFrame(src.GetPixels32().data(), src.Width(), src.Height(), dst, downsample, radius, passes, work);
}

}  // namespace quelt
