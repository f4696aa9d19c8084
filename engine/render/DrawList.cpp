#include "engine/render/DrawList.h"

#include <algorithm>

namespace engine {

void DrawList::Clear() {
    m_Vertices.clear();
    m_Indices.clear();
    m_Commands.clear();
    m_ClipStack.clear();
}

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
    if (vertexCount == 0 || indexCount == 0) return;
    DrawCommand& cmd = CommandFor(texture);
    int base = int(m_Vertices.size());
    m_Vertices.insert(m_Vertices.end(), vertices, vertices + vertexCount);
    for (size_t i = 0; i < indexCount; ++i) m_Indices.push_back(base + indices[i]);
    cmd.indexCount += uint32_t(indexCount);
}

void DrawList::AddQuad(const Texture2D* texture, const DrawVertex corners[4]) {
    static const int kIdx[6] = {0, 1, 2, 0, 2, 3};
    AddTriangles(texture, corners, 4, kIdx, 6);
}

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
    if (!m_ClipStack.empty()) m_ClipStack.pop_back();
}

}  // namespace engine
