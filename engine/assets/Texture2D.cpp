#include "engine/assets/Texture2D.h"

#include <cmath>

namespace engine {

Color32 Color32::From(Color c) {
    auto q = [](float v) { return uint8_t(std::lround(Mathf::Clamp01(v) * 255.f)); };
    return {q(c.r), q(c.g), q(c.b), q(c.a)};
}

Texture2D::Texture2D(int width, int height)
    : m_Width(width > 0 ? width : 0), m_Height(height > 0 ? height : 0), m_Pixels(size_t(m_Width) * size_t(m_Height)) {}

Texture2D::Texture2D(int width, int height, std::vector<Color32> pixels) : Texture2D(width, height) {
    SetPixels32(std::move(pixels));
}

Color32 Texture2D::GetPixel32(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return {};
    return m_Pixels[size_t(y) * size_t(m_Width) + size_t(x)];
}

void Texture2D::SetPixel32(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return;
    m_Pixels[size_t(y) * size_t(m_Width) + size_t(x)] = c;
}

void Texture2D::SetPixels32(std::vector<Color32> pixels) {
    if (pixels.size() == m_Pixels.size()) m_Pixels = std::move(pixels);
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
    if (m_Width == 0 || m_Height == 0) return Color::Clear();
    float fx = Mathf::Clamp01(u) * float(m_Width) - 0.5f;
    float fy = (1.f - Mathf::Clamp01(v)) * float(m_Height) - 0.5f;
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
