// A real level's frame on the software renderer: every upright quad of it must take the fast
// path (one copy or one fill). A quad that falls to triangles costs several times more, and a
// corner order the fast path does not know sends a whole level there without changing a pixel.
#include <cmath>

#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "game/levels/LevelBase.h"
#include "tests/support/LevelTest.h"

namespace quelt::testing {
namespace {

using engine::DrawList;
using engine::DrawVertex;

// Quads the copy path may leave to triangles by their shape: turned, skewed, or of more than one
// colour. Counted from the corners alone, from the first quad drawn on.
int QuadsNotUpright(const DrawList& list, DrawList::Start start) {
    const auto& v = list.Vertices();
    const auto& ix = list.Indices();
    int count = 0;
    for (size_t c = start.command; c < list.Commands().size(); ++c) {
        const auto& cmd = list.Commands()[c];
        size_t i = c == start.command ? std::max<size_t>(cmd.firstIndex, start.index) : cmd.firstIndex;
        size_t end = cmd.firstIndex + cmd.indexCount;
        for (; i + 6 <= end; i += 6) {
            if (ix[i + 3] != ix[i] || ix[i + 4] != ix[i + 2]) return -1;  // not quads: the count means nothing
            const DrawVertex* q[4] = {&v[size_t(ix[i])], &v[size_t(ix[i + 1])], &v[size_t(ix[i + 2])], &v[size_t(ix[i + 5])]};
            bool oneColour = true;
            for (const DrawVertex* p : q)
                oneColour = oneColour && p->r == q[0]->r && p->g == q[0]->g && p->b == q[0]->b && p->a == q[0]->a;
            float e1x = q[1]->x - q[0]->x, e1y = q[1]->y - q[0]->y, e2x = q[3]->x - q[0]->x, e2y = q[3]->y - q[0]->y;
            bool upright = (std::fabs(e1y) < 0.01f && std::fabs(e2x) < 0.01f) || (std::fabs(e1x) < 0.01f && std::fabs(e2y) < 0.01f);
            if (!oneColour || !upright) ++count;
        }
    }
    return count;
}

class LevelFrame : public LevelTest, public ::testing::WithParamInterface<int> {};

TEST_P(LevelFrame, UprightQuadsAllTakeTheFastPath) {
    ASSERT_NE(Open<LevelBase>(GetParam()), nullptr);
    Frames(2);
    const engine::Vector2 screen{1080, 1920};
    DrawList list;
    engine::Canvas::BuildAllDrawLists(list, screen);
    auto renderer = engine::CreateRenderer(engine::RendererKind::Software, int(screen.x), int(screen.y));
    ASSERT_NE(renderer, nullptr);
    DrawList::Start start = list.FindStart(int(screen.x), int(screen.y));
    int notUpright = QuadsNotUpright(list, start);
    ASSERT_GE(notUpright, 0) << "the frame holds loose triangles";

    renderer->BeginFrame({0, 0, 0, 1});
    renderer->Draw(list);
    const engine::RenderStats stats = renderer->LastFrameStats();
    renderer->EndFrame();
    EXPECT_GT(stats.copies, 0);
    EXPECT_LE(stats.quadFallbacks, notUpright) << stats.copies << " copies, " << stats.fills << " fills, "
                                             << stats.triangles << " triangles";
    // The game window's backdrop lies under every level's full-screen wall.
    EXPECT_GT(stats.covered, 0);
    EXPECT_GT(stats.opaqueCopies, 0) << "the wall is opaque art";
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelFrame, ::testing::Values(0, 1, 2, 3, 4, 5, 6),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace quelt::testing
