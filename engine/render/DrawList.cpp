/*
 * Collects triangles into shared vertex and index arrays, cut into commands that each have one
 * texture and one clip state. A clip pushed on the stack applies to what is added afterwards, and
 * neighbouring additions with equal state join the same command. FindStart then looks for the last
 * opaque quad that covers the whole target, since nothing drawn before it can be seen.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Texture2D.h"

namespace engine {

void DrawList::Clear() {
    m_Vertices.clear();
    m_Indices.clear();
    m_Commands.clear();
    // A push without its pop does not carry over into the next use of the list.
    m_ClipStack.clear();
}

// Only the last command is a candidate for joining, which keeps the drawing order. The clip
// rectangles are compared only when clipping is on. The reference points into m_Commands and lasts
// until the next command is added.
DrawCommand& DrawList::CommandFor(const Texture2D* texture) {
    bool clipped = !m_ClipStack.empty();
    ClipRect clip = clipped ? m_ClipStack.back() : ClipRect{};
    if (!m_Commands.empty()) {
        DrawCommand& last = m_Commands.back();
        if (last.texture == texture && last.clipped == clipped && (!clipped || last.clip == clip)) return last;
    }
    DrawCommand c;
    c.texture = texture;
    c.firstIndex = uint32_t(m_Indices.size());
    c.clipped = clipped;
    c.clip = clip;
    m_Commands.push_back(c);
    return m_Commands.back();
}

void DrawList::AddTriangles(const Texture2D* texture, const DrawVertex* vertices, size_t vertexCount,
                            const int* indices, size_t indexCount) {
    // Checked before CommandFor, so that empty input opens no empty command.
    if (vertexCount == 0 || indexCount == 0) return;
    // Must run before the indices are appended, because a new command takes the current index
    // count as its firstIndex.
    DrawCommand& cmd = CommandFor(texture);
    int base = int(m_Vertices.size());
    m_Vertices.insert(m_Vertices.end(), vertices, vertices + vertexCount);
    // Callers count from their own first vertex: with 10 vertices already stored, index 2 becomes
    // 12.
    for (size_t i = 0; i < indexCount; ++i) m_Indices.push_back(base + indices[i]);
    cmd.indexCount += uint32_t(indexCount);
}

void DrawList::AddQuad(const Texture2D* texture, const DrawVertex corners[4]) {
    // Two triangles sharing the diagonal from corner 0 to corner 2, so the corners must run around
    // the outline.
    static const int kIdx[6] = {0, 1, 2, 0, 2, 3};
    AddTriangles(texture, corners, 4, kIdx, 6);
}

namespace {

// Whether a quad (corners in drawing order) would paint every pixel of [0, w) x [0, h) with
// opaque colour, by its shape and colour alone: its texture must be opaque too. Only upright
// rectangles count: their cover is exact on every backend.
bool CoversTargetInShape(const DrawVertex* q[4], const DrawCommand& cmd, int w, int h) {
    for (int i = 0; i < 4; ++i)
        if (q[i]->a != 255) return false;
    constexpr float kEps = 0.01f;
    auto near = [](float a, float b) { return std::fabs(a - b) <= kEps; };
    // Equal sums of opposite corners mean the diagonals share a midpoint, so the shape is a
    // parallelogram; the edge test below narrows it to an upright rectangle, quarter turns
    // included.
    if (!near(q[0]->x + q[2]->x, q[1]->x + q[3]->x) || !near(q[0]->y + q[2]->y, q[1]->y + q[3]->y)) return false;
    float e1x = q[1]->x - q[0]->x, e1y = q[1]->y - q[0]->y, e2x = q[3]->x - q[0]->x, e2y = q[3]->y - q[0]->y;
    bool upright = (near(e1y, 0) && near(e2x, 0)) || (near(e1x, 0) && near(e2y, 0));
    if (!upright) return false;
    float x0 = std::min({q[0]->x, q[1]->x, q[2]->x, q[3]->x}), x1 = std::max({q[0]->x, q[1]->x, q[2]->x, q[3]->x});
    float y0 = std::min({q[0]->y, q[1]->y, q[2]->y, q[3]->y}), y1 = std::max({q[0]->y, q[1]->y, q[2]->y, q[3]->y});
    // No tolerance here: with w = 1080, a quad that ends at 1079.99 does not count as covering.
    if (x0 > 0 || y0 > 0 || x1 < float(w) || y1 < float(h)) return false;
    if (cmd.clipped && (cmd.clip.x > 0 || cmd.clip.y > 0 || cmd.clip.x + cmd.clip.w < w || cmd.clip.y + cmd.clip.h < h))
        return false;
    return true;
}

}  // namespace

DrawList::Start DrawList::FindStart(int width, int height) const { return FindStart(width, height, nullptr); }

DrawList::Start DrawList::FindStart(int width, int height, const Prepare& prepare) const {
    Start start;
    if (width <= 0 || height <= 0) return start;
    // Quads that cover the target in shape, in drawing order; the last whose texture is opaque
    // (or that has none) is where drawing starts. Textures are asked last: that reads pixels.
    std::vector<Start> candidates;
    uint32_t trianglesBefore = 0;
    for (size_t c = 0; c < m_Commands.size(); ++c)
        Walk(
            c, 0,
            [&](const DrawVertex** q, size_t i) {
                // Records the triangle count before this quad is added: after one quad and one
                // single triangle it is 3.
                if (CoversTargetInShape(q, m_Commands[c], width, height)) candidates.push_back({c, uint32_t(i), trianglesBefore});
                trianglesBefore += 2;
            },
            [&](const DrawVertex**, size_t) { trianglesBefore += 1; });
    // Runs before the first IsOpaque call. It receives the textures from the last candidate
    // onward, or of all commands when there is none, and a texture used by several commands
    // appears several times.
    if (prepare) {
        std::vector<const Texture2D*> drawn;
        for (size_t c = candidates.empty() ? 0 : candidates.back().command; c < m_Commands.size(); ++c)
            if (m_Commands[c].texture) drawn.push_back(m_Commands[c].texture);
        prepare(drawn);
    }
    // Searched from the back, as a later start skips more drawing. If no candidate qualifies, the
    // default Start is returned.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        const Texture2D* t = m_Commands[it->command].texture;
        if (!t || t->IsOpaque()) return *it;
    }
    return start;
}

// Stores the overlap with the current top, which is itself already cut by its parents, so
// comparing with the top is enough. {80, 50, 50, 20} inside {0, 0, 100, 100} becomes {80, 50, 20,
// 20}. Rectangles that do not meet give size 0, never a negative one.
void DrawList::PushClip(ClipRect clip) {
    if (!m_ClipStack.empty()) {
        const ClipRect& p = m_ClipStack.back();
        int x0 = std::max(p.x, clip.x), y0 = std::max(p.y, clip.y);
        int x1 = std::min(p.x + p.w, clip.x + clip.w), y1 = std::min(p.y + p.h, clip.y + clip.h);
        clip = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    m_ClipStack.push_back(clip);
}

void DrawList::PopClip() {
    // An extra pop does nothing.
    if (!m_ClipStack.empty()) m_ClipStack.pop_back();
}

}  // namespace engine
