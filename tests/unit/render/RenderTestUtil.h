#pragma once
// Small helpers shared by the render tests: quads, procedural textures, pixel comparison.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Texture2D.h"
#include "engine/core/Log.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"

namespace rt {

using namespace engine;

inline DrawVertex V(float x, float y, Color32 c = {255, 255, 255, 255}, float u = 0, float v = 0) {
    DrawVertex d;
    d.x = x, d.y = y, d.r = c.r, d.g = c.g, d.b = c.b, d.a = c.a, d.u = u, d.v = v;
    return d;
}

// A w x h rectangle centred at (cx, cy), turned `degrees` clockwise on screen, showing the texture
// window u0..u1, v0..v1 (corner order of DrawList::AddQuad).
inline void AddRect(DrawList& list, const Texture2D* tex, float cx, float cy, float w, float h, float degrees = 0,
                    Color32 c = {255, 255, 255, 255}, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
    float a = degrees * kDeg2Rad, cs = std::cos(a), sn = std::sin(a);
    auto at = [&](float lx, float ly, float u, float v) {
        return V(cx + lx * cs - ly * sn, cy + lx * sn + ly * cs, c, u, v);
    };
    DrawVertex q[4] = {at(-w / 2, -h / 2, u0, v0), at(w / 2, -h / 2, u1, v0), at(w / 2, h / 2, u1, v1),
                       at(-w / 2, h / 2, u0, v1)};
    list.AddQuad(tex, q);
}

// Four quadrants of distinct colours: any flip or turn of the picture shows.
inline std::unique_ptr<Texture2D> QuadrantTexture(int size, FilterMode filter = FilterMode::Point) {
    auto t = std::make_unique<Texture2D>(size, size);
    const Color32 colours[4] = {{230, 40, 40, 255}, {40, 200, 60, 255}, {50, 80, 230, 255}, {240, 220, 40, 255}};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) t->SetPixel32(x, y, colours[(y >= size / 2) * 2 + (x >= size / 2)]);
    t->SetFilterMode(filter);
    t->Apply();
    return t;
}

inline Color32 At(const std::vector<Color32>& px, int width, int x, int y) { return px[size_t(y) * size_t(width) + size_t(x)]; }

inline int ChannelDiff(Color32 a, Color32 b) {
    int d = std::abs(int(a.r) - int(b.r));
    d = std::max(d, std::abs(int(a.g) - int(b.g)));
    d = std::max(d, std::abs(int(a.b) - int(b.b)));
    return std::max(d, std::abs(int(a.a) - int(b.a)));
}

struct ImageDiff {
    int maxDiff = 0;
    int differing = 0;      // pixels whose largest channel difference exceeds the threshold
    double meanDiff = 0;    // mean of each pixel's largest channel difference
};

inline ImageDiff Compare(const std::vector<Color32>& a, const std::vector<Color32>& b, int threshold) {
    ImageDiff d;
    if (a.size() != b.size()) return {255, int(std::max(a.size(), b.size())), 255};
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        int c = ChannelDiff(a[i], b[i]);
        d.maxDiff = std::max(d.maxDiff, c);
        if (c > threshold) ++d.differing;
        sum += c;
    }
    d.meanDiff = a.empty() ? 0 : sum / double(a.size());
    return d;
}

// Counts log lines of one type while alive, and keeps them off stderr when asked.
class LogCapture {
public:
    explicit LogCapture(bool quiet = true) : m_Quiet(quiet) {
        m_Id = Log::AddListener([this](const std::string& m, const std::string&, LogType t) {
            if (t == LogType::Error) ++errors;
            if (t == LogType::Warning) ++warnings;
            last = m;
        });
        if (m_Quiet) Log::SetEcho(false);
    }
    ~LogCapture() {
        Log::RemoveListener(m_Id);
        if (m_Quiet) Log::SetEcho(true);
    }
    int errors = 0, warnings = 0;
    std::string last;

private:
    int m_Id;
    bool m_Quiet;
};

}  // namespace rt
