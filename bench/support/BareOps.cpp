/*
 * Translates the engine's triangles into the simplest SDL operations that show the same picture.
 * Indices are walked command by command, pairs of triangles forming a quad are tried as a fill or
 * a copy, and whatever does not fit stays triangles. Ops keep the draw list's order, since later
 * ones cover earlier ones. Textures are numbered as they are first met, and their pixels are
 * converted once each at the end, in that numbering.
 */
#include "bench/support/BareOps.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/Math.h"

namespace bench {

using namespace engine;

namespace {

// Coordinates are held to 0..1, so a u of 1.2 lands on the texture's edge instead of repeating it.
SDL_Vertex ToSdl(const DrawVertex& v) {
    return {{v.x, v.y}, {v.r, v.g, v.b, v.a}, {Mathf::Clamp01(v.u), Mathf::Clamp01(v.v)}};
}

// A quad as a copy, whatever order its corners come in: the rectangle the texture's part lands
// on (centre, sides along the texture's u and v), turned as the texture's u runs on screen, flipped
// when v runs the other way; the source is the texels the corners' coordinates span, rounded out
// to whole texels as an SDL program's source rectangles are; one tint. Per-corner colours, a
// non-rectangle or a sheared mapping stay triangles.
BareOp QuadOp(const DrawVertex* q[4], const Texture2D* tex, int index) {
    BareOp op;
    op.texture = index;
    const DrawVertex &p0 = *q[0], &p1 = *q[1], &p2 = *q[2], &p3 = *q[3];
    bool oneColour = true;
    for (int i = 1; i < 4; ++i)
        oneColour = oneColour && q[i]->r == p0.r && q[i]->g == p0.g && q[i]->b == p0.b && q[i]->a == p0.a;
    // The corners must go round the outline: p1 and p3 are p0's neighbours and p2 lies opposite.
    float e1x = p1.x - p0.x, e1y = p1.y - p0.y, e2x = p3.x - p0.x, e2y = p3.y - p0.y;
    float l1 = std::hypot(e1x, e1y), l2 = std::hypot(e2x, e2y);
    // Rectangle test: neither side vanishes, both diagonals share a midpoint (a parallelogram),
    // and the sides meet at a right angle within a small tolerance.
    bool rectangle = l1 > 1e-3f && l2 > 1e-3f && std::fabs(p0.x + p2.x - p1.x - p3.x) < 0.01f &&
                     std::fabs(p0.y + p2.y - p1.y - p3.y) < 0.01f && std::fabs(e1x * e2x + e1y * e2y) <= 1e-3f * l1 * l2;
    op.tint = {p0.r, p0.g, p0.b, p0.a};
    float cx = (p0.x + p1.x + p2.x + p3.x) * 0.25f, cy = (p0.y + p1.y + p2.y + p3.y) * 0.25f;
    auto geometry = [&] {
        op.kind = BareOp::Geometry;
        for (int i : {0, 1, 2, 0, 2, 3}) op.triangles.push_back(ToSdl(*q[i]));
        return op;
    };
    if (!oneColour || !rectangle) return geometry();
    if (!tex) {
        // One edge along an axis is enough, as the shape is already known to be a rectangle. A
        // fill cannot be turned.
        bool upright = (std::fabs(e1x) < 0.01f || std::fabs(e1y) < 0.01f);
        if (!upright) return geometry();
        float x0 = std::min({p0.x, p1.x, p2.x, p3.x}), x1 = std::max({p0.x, p1.x, p2.x, p3.x});
        float y0 = std::min({p0.y, p1.y, p2.y, p3.y}), y1 = std::max({p0.y, p1.y, p2.y, p3.y});
        op.kind = BareOp::Fill;
        op.dst = {x0, y0, x1 - x0, y1 - y0};
        return op;
    }
    // Screen pixels per unit of u and of v: [e1 e2] = A [duv1 duv2].
    float du1 = p1.u - p0.u, dv1 = p1.v - p0.v, du2 = p3.u - p0.u, dv2 = p3.v - p0.v;
    float det = du1 * dv2 - du2 * dv1;
    // With no area in texture space, as when all corners sample one point, the mapping has no
    // inverse.
    if (std::fabs(det) < 1e-9f) return geometry();
    // Example: a 100 x 50 quad showing u 0..0.5 and v 0..0.5 has det 0.25, so u spans 200 pixels
    // per unit and v 100; times the 0.5 shown, w and h come back as 100 and 50.
    float aux = (e1x * dv2 - e2x * dv1) / det, auy = (e1y * dv2 - e2y * dv1) / det;
    float avx = (e2x * du1 - e1x * du2) / det, avy = (e2y * du1 - e1y * du2) / det;
    float lu = std::hypot(aux, auy), lv = std::hypot(avx, avy);
    if (std::fabs(aux * avx + auy * avy) > 1e-3f * lu * lv) return geometry();
    float u0 = std::min({p0.u, p1.u, p2.u, p3.u}), u1 = std::max({p0.u, p1.u, p2.u, p3.u});
    float v0 = std::min({p0.v, p1.v, p2.v, p3.v}), v1 = std::max({p0.v, p1.v, p2.v, p3.v});
    float w = lu * (u1 - u0), h = lv * (v1 - v0);
    op.dst = {cx - w * 0.5f, cy - h * 0.5f, w, h};
    op.angle = std::atan2(auy, aux) * kRad2Deg;
    // Unflipped, v runs a quarter turn clockwise (y down) from u.
    bool flipV = (aux * avy - auy * avx) < 0;
    // A sideways mirror needs no flag of its own: u running left gives 180 degrees, and with the
    // vertical flip that is the same picture.
    op.flip = flipV ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
    int tw = tex->Width(), th = tex->Height();
    // The 0.01 slack absorbs float noise: an edge at 32.004 texels ends at 32, not 33.
    int x0 = std::clamp(int(std::floor(u0 * tw + 0.01f)), 0, tw), x1 = std::clamp(int(std::ceil(u1 * tw - 0.01f)), 0, tw);
    int y0 = std::clamp(int(std::floor(v0 * th + 0.01f)), 0, th), y1 = std::clamp(int(std::ceil(v1 * th - 0.01f)), 0, th);
    op.src = {x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
    bool upright = std::fabs(op.angle) < 0.01;
    op.kind = upright && !flipV ? BareOp::Copy : BareOp::CopyTurned;
    return op;
}

}  // namespace

BareFrame BareFrameOf(const DrawList& list, int width, int height, std::vector<const Texture2D*>* textures) {
    BareFrame frame;
    frame.width = width, frame.height = height;
    std::map<const Texture2D*, int> index;
    std::vector<const Texture2D*> sources;
    auto textureIndex = [&](const Texture2D* t) {
        if (!t) return -1;
        // emplace leaves a known texture's entry alone, so textures met as A, B, A get 0, 1, 0.
        auto [it, fresh] = index.emplace(t, int(sources.size()));
        if (fresh) sources.push_back(t);
        return it->second;
    };
    const auto& vs = list.Vertices();
    const auto& ix = list.Indices();
    for (const DrawCommand& cmd : list.Commands()) {
        // An empty clip shows nothing.
        if (cmd.clipped && (cmd.clip.w <= 0 || cmd.clip.h <= 0)) continue;
        int tex = textureIndex(cmd.texture);
        size_t end = std::min<size_t>(size_t(cmd.firstIndex) + cmd.indexCount, ix.size());
        for (size_t i = cmd.firstIndex; i + 3 <= end;) {
            const int* t = &ix[i];
            BareOp op;
            // Indices a b c a c d share the diagonal a-c and make one quad with corners a, b, c,
            // d, hence t[5] for the last. Otherwise one triangle is taken and the test moves on by
            // three.
            if (i + 6 <= end && t[3] == t[0] && t[4] == t[2]) {
                const DrawVertex* quad[4] = {&vs[size_t(t[0])], &vs[size_t(t[1])], &vs[size_t(t[2])], &vs[size_t(t[5])]};
                op = QuadOp(quad, cmd.texture, tex);
                i += 6;
            } else {
                op.kind = BareOp::Geometry;
                op.texture = tex;
                for (int k = 0; k < 3; ++k) op.triangles.push_back(ToSdl(vs[size_t(t[k])]));
                i += 3;
            }
            op.clipped = cmd.clipped;
            op.clip = {cmd.clip.x, cmd.clip.y, cmd.clip.w, cmd.clip.h};
            frame.ops.push_back(std::move(op));
        }
    }
    for (const Texture2D* t : sources) {
        BareTexture& out = frame.textures.emplace_back();
        out.width = t->Width(), out.height = t->Height();
        out.point = t->GetFilterMode() == FilterMode::Point;
        out.argb.resize(t->GetPixels32().size());
        // From bytes in R, G, B, A order to the packed 32-bit ARGB that the upload expects.
        SDL_ConvertPixels(t->Width(), t->Height(), SDL_PIXELFORMAT_RGBA32, t->GetPixels32().data(), t->Width() * 4,
                          SDL_PIXELFORMAT_ARGB8888, out.argb.data(), t->Width() * 4);
    }
    if (textures) *textures = std::move(sources);
    return frame;
}

}  // namespace bench
