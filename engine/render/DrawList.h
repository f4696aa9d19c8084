#pragma once
// What the scene hands the renderer each frame: triangles in target pixels (x right, y down),
// grouped into commands that share a texture and a clip rectangle. Backends only draw this.
#include <cstdint>
#include <algorithm>
#include <functional>
#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Texture2D;

struct DrawVertex {
    float x = 0, y = 0;      // target pixels, y down
    uint8_t r = 255, g = 255, b = 255, a = 255;
    float u = 0, v = 0;      // 0,0 = top-left of the texture
};

struct ClipRect {
    int x = 0, y = 0, w = 0, h = 0;  // target pixels, y down
    bool operator==(const ClipRect&) const = default;
};

struct DrawCommand {
    const Texture2D* texture = nullptr;  // null: untextured (vertex colour only)
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    bool clipped = false;
    ClipRect clip;
};

class DrawList {
public:
    void Clear();
    // Appends triangles; `indices` index into `vertices` (local to this call).
    void AddTriangles(const Texture2D* texture, const DrawVertex* vertices, size_t vertexCount,
                      const int* indices, size_t indexCount);
    // Convenience: one quad from four corners in order top-left, top-right, bottom-right, bottom-left.
    void AddQuad(const Texture2D* texture, const DrawVertex corners[4]);
    void PushClip(ClipRect clip);  // intersected with the current clip
    void PopClip();

    const std::vector<DrawVertex>& Vertices() const { return m_Vertices; }
    const std::vector<int>& Indices() const { return m_Indices; }
    const std::vector<DrawCommand>& Commands() const { return m_Commands; }

    // Where drawing may begin on a width x height target: the last quad that paints every pixel
    // of it opaque (upright, alpha 255 at every corner, untextured or an opaque texture, reaching
    // past every edge inside its clip), as its command and first index. Everything before it would
    // be painted over. {0, 0} (draw everything) when there is none. One pass over the list.
    struct Start {
        size_t command = 0;
        uint32_t index = 0;
        uint32_t coveredTriangles = 0;  // triangles before the start
    };
    Start FindStart(int width, int height) const;
    // The same; before any texture is asked whether it is opaque (which decodes a deferred one),
    // `prepare` is handed the textures that are drawn if the last quad covering the target in shape
    // turns out opaque: its own and those of the commands after it (every texture when none does).
    using Prepare = std::function<void(std::span<const Texture2D* const>)>;
    Start FindStart(int width, int height, const Prepare& prepare) const;

    // Command `c`'s indices from `from` on, as every backend reads them: a quad (indices a b c a c d,
    // all four in range) goes to onQuad(corners, firstIndex) once, every other triple to
    // onTriangle(corners, firstIndex), with null corners when an index is out of range.
    template <class OnQuad, class OnTriangle>
    void Walk(size_t c, size_t from, OnQuad onQuad, OnTriangle onTriangle) const {
        const DrawCommand& cmd = m_Commands[c];
        const size_t vertexCount = m_Vertices.size();
        auto valid = [&](int i) { return i >= 0 && size_t(i) < vertexCount; };
        size_t end = std::min<size_t>(size_t(cmd.firstIndex) + cmd.indexCount, m_Indices.size());
        size_t i = std::max<size_t>(cmd.firstIndex, from);
        while (i + 3 <= end) {
            const int* ix = &m_Indices[i];
            if (i + 6 <= end && ix[3] == ix[0] && ix[4] == ix[2] && valid(ix[0]) && valid(ix[1]) && valid(ix[2]) &&
                valid(ix[5])) {
                const DrawVertex* quad[4] = {&m_Vertices[size_t(ix[0])], &m_Vertices[size_t(ix[1])],
                                             &m_Vertices[size_t(ix[2])], &m_Vertices[size_t(ix[5])]};
                onQuad(quad, i);
                i += 6;
                continue;
            }
            bool ok = valid(ix[0]) && valid(ix[1]) && valid(ix[2]);
            const DrawVertex* tri[3] = {ok ? &m_Vertices[size_t(ix[0])] : nullptr, ok ? &m_Vertices[size_t(ix[1])] : nullptr,
                                        ok ? &m_Vertices[size_t(ix[2])] : nullptr};
            onTriangle(tri, i);
            i += 3;
        }
    }

private:
    DrawCommand& CommandFor(const Texture2D* texture);
    std::vector<DrawVertex> m_Vertices;
    std::vector<int> m_Indices;
    std::vector<DrawCommand> m_Commands;
    std::vector<ClipRect> m_ClipStack;
};

}  // namespace engine
