#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <SDL2/SDL.h>

#include <unistd.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <set>

#include "RenderTestUtil.h"

using namespace engine;
using namespace rt;

namespace {

const Color kBlack{0, 0, 0, 1};
const Color32 kBlack32{0, 0, 0, 255};

std::unique_ptr<Renderer> Software(int w = 64, int h = 64) {
    auto r = CreateRenderer(RendererKind::Software, w, h);
    EXPECT_NE(r, nullptr);
    return r;
}

std::vector<Color32> DrawAndRead(Renderer& r, const DrawList& list, Color clear = kBlack) {
    r.BeginFrame(clear);
    r.Draw(list);
    std::vector<Color32> px;
    EXPECT_TRUE(r.ReadPixels(px));
    r.EndFrame();
    return px;
}

std::string TempPath(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("quelt_render_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

}  // namespace

TEST(SoftwareBackend, ClearsToTheColourAtTheRequestedSize) {
    auto r = Software(48, 20);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Kind(), RendererKind::Software);
    EXPECT_EQ(r->BackendName(), "software");
    r->BeginFrame(Color(1, 0.5f, 0, 1));
    EXPECT_EQ(r->OutputWidth(), 48);
    EXPECT_EQ(r->OutputHeight(), 20);
    std::vector<Color32> px;
    ASSERT_TRUE(r->ReadPixels(px));
    ASSERT_EQ(px.size(), 48u * 20u);
    for (Color32 c : px) ASSERT_EQ(c, (Color32{255, 128, 0, 255}));
}

TEST(SoftwareBackend, DefaultSizeIsPortraitAndResizeMakesANewTarget) {
    auto r = CreateRenderer(RendererKind::Software, 0, 0);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->OutputWidth(), 540);
    EXPECT_EQ(r->OutputHeight(), 960);
    auto tex = QuadrantTexture(4);
    DrawList list;
    AddRect(list, tex.get(), 10, 10, 8, 8);
    DrawAndRead(*r, list);
    EXPECT_EQ(r->CachedTextureCount(), 1u);
    ASSERT_TRUE(r->Resize(30, 40));
    EXPECT_EQ(r->OutputWidth(), 30);
    EXPECT_EQ(r->OutputHeight(), 40);
    EXPECT_EQ(r->CachedTextureCount(), 0u);  // the old renderer's textures went with it
    auto px = DrawAndRead(*r, list);
    EXPECT_EQ(px.size(), 30u * 40u);
    EXPECT_EQ(At(px, 30, 8, 8), (Color32{230, 40, 40, 255}));  // redrawn with a fresh upload
    LogCapture log;
    EXPECT_FALSE(r->Resize(0, 10));
    EXPECT_EQ(log.warnings, 1);
}

// Solid fills: opaque and translucent colours must blend (SDL's draw blend mode defaults to none),
// on the fast path and on geometry, axis-aligned and turned.
TEST(Fills, BlendOverTheBackgroundOnEveryPath) {
    struct Case {
        const char* name;
        Color32 colour;
        float degrees;
        Color32 expected;  // over black
    } cases[] = {
        {"opaque", {200, 10, 30, 255}, 0, {200, 10, 30, 255}},
        {"half white", {255, 255, 255, 128}, 0, {128, 128, 128, 255}},
        {"quarter red", {255, 0, 0, 64}, 0, {64, 0, 0, 255}},
        {"turned half green", {0, 255, 0, 128}, 30, {0, 128, 0, 255}},
    };
    auto r = Software(64, 64);
    for (bool fast : {true, false}) {
        r->SetQuadFastPath(fast);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (fast ? " fast" : " geometry"));
            DrawList list;
            AddRect(list, nullptr, 32, 32, 30, 30, c.degrees, c.colour);
            auto px = DrawAndRead(*r, list);
            EXPECT_LE(ChannelDiff(At(px, 64, 32, 32), c.expected), 2);
            EXPECT_EQ(At(px, 64, 2, 2), kBlack32);
            EXPECT_EQ(At(px, 64, 61, 61), kBlack32);
            bool fillPath = fast && c.degrees == 0;
            EXPECT_EQ(r->LastFrameStats().fills, fillPath ? 1 : 0);
            EXPECT_EQ(r->LastFrameStats().geometryCalls, fillPath ? 0 : 1);
        }
    }
}

TEST(TexturedQuads, TintAndAlphaMultiplyTheTexels) {
    auto tex = QuadrantTexture(2);
    struct Case {
        const char* name;
        Color32 tint;
    } cases[] = {{"white", {255, 255, 255, 255}}, {"half red", {255, 128, 128, 255}}, {"half alpha", {255, 255, 255, 128}}};
    auto r = Software(64, 64);
    for (bool fast : {true, false}) {
        r->SetQuadFastPath(fast);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (fast ? " fast" : " geometry"));
            DrawList list;
            AddRect(list, tex.get(), 32, 32, 64, 64, 0, c.tint);
            auto px = DrawAndRead(*r, list);
            EXPECT_EQ(r->LastFrameStats().copies, fast ? 1 : 0);
            // Quadrant centres: texel * tint, then alpha over black.
            const int probes[4][2] = {{16, 16}, {48, 16}, {16, 48}, {48, 48}};
            for (int q = 0; q < 4; ++q) {
                Color32 t = tex->GetPixel32(q % 2, q / 2);
                auto mod = [](int a, int b) { return a * b / 255; };
                int a = c.tint.a;
                Color32 want{uint8_t(mod(mod(t.r, c.tint.r), a)), uint8_t(mod(mod(t.g, c.tint.g), a)),
                             uint8_t(mod(mod(t.b, c.tint.b), a)), 255};
                EXPECT_LE(ChannelDiff(At(px, 64, probes[q][0], probes[q][1]), want), 3) << "quadrant " << q;
            }
        }
    }
}

// The fast path (one texture copy) must show the same picture as triangles would: same place,
// same turn, same mirroring, same texture window.
TEST(TexturedQuads, FastPathMatchesGeometry) {
    auto tex = QuadrantTexture(16);
    struct Case {
        const char* name;
        float degrees;
        float u0, v0, u1, v1;
    } cases[] = {
        {"upright", 0, 0, 0, 1, 1},       {"turned 30", 30, 0, 0, 1, 1},   {"turned 90", 90, 0, 0, 1, 1},
        {"turned -135", -135, 0, 0, 1, 1}, {"mirrored u", 0, 1, 0, 0, 1},   {"mirrored v", 20, 0, 1, 1, 0},
        {"sub-window", 0, 0.5f, 0, 1, 0.5f}, {"turned sub-window", 60, 0, 0.5f, 0.5f, 1},
    };
    auto r = Software(96, 96);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawList list;
        AddRect(list, tex.get(), 48, 48, 60, 40, c.degrees, {255, 255, 255, 255}, c.u0, c.v0, c.u1, c.v1);
        r->SetQuadFastPath(true);
        auto fast = DrawAndRead(*r, list);
        EXPECT_EQ(r->LastFrameStats().copies, 1);
        EXPECT_EQ(r->LastFrameStats().geometryCalls, 0);
        r->SetQuadFastPath(false);
        auto slow = DrawAndRead(*r, list);
        EXPECT_EQ(r->LastFrameStats().copies, 0);
        ImageDiff d = Compare(fast, slow, 8);
        // Edges land a pixel apart; a wrong turn or flip moves whole quadrants.
        EXPECT_LT(d.differing, 96 * 96 / 25) << "max " << d.maxDiff << " mean " << d.meanDiff;
    }
}

// The texture coordinate at each corner of an upright rectangle (top-left, top-right,
// bottom-right, bottom-left) for every way a picture can lie on it.
struct Lie {
    const char* name;
    float uv[4][2];
};
const Lie kLies[] = {
    {"upright", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
    {"mirrored u", {{1, 0}, {0, 0}, {0, 1}, {1, 1}}},
    {"mirrored v", {{0, 1}, {1, 1}, {1, 0}, {0, 0}}},
    {"half turn", {{1, 1}, {0, 1}, {0, 0}, {1, 0}}},
    {"quarter turn clockwise", {{0, 1}, {0, 0}, {1, 0}, {1, 1}}},
    {"quarter turn anticlockwise", {{1, 0}, {1, 1}, {0, 1}, {0, 0}}},
    {"transposed", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
    {"anti-transposed", {{1, 1}, {1, 0}, {0, 0}, {0, 1}}},
};

// The corners of an upright rectangle in one of the eight drawing orders: starting at corner
// `first` (0 = top-left, going clockwise on the screen), clockwise or anticlockwise.
std::array<DrawVertex, 4> InOrder(const DrawVertex (&screen)[4], int first, bool clockwise) {
    std::array<DrawVertex, 4> q;
    for (int k = 0; k < 4; ++k) q[size_t(k)] = screen[(first + (clockwise ? k : 4 - k)) % 4];
    return q;
}

// Whatever corner comes first and whichever way round, an upright picture, mirrored or turned by
// right angles, is one copy showing what triangles show (the UI's meshes start bottom-left).
TEST(TexturedQuads, EveryCornerOrderMirrorAndQuarterTurnIsOneCopy) {
    auto tex = QuadrantTexture(16);
    const Color32 w{255, 255, 255, 255};
    struct Window {
        const char* name;
        float u0, v0, u1, v1;
    } windows[] = {{"whole", 0, 0, 1, 1}, {"top-right quarter", 0.5f, 0, 1, 0.5f}};
    auto r = Software(96, 96);
    const float x0 = 20, y0 = 33, x1 = 76, y1 = 63;  // wider than tall: a lost quarter turn shows
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    const int edgeRowAndColumn = int(x1 - x0 + y1 - y0);
    for (const Window& win : windows) {
        for (const Lie& lie : kLies) {
            DrawVertex screen[4];
            for (int k = 0; k < 4; ++k)
                screen[k] = V(xs[k], ys[k], w, win.u0 + lie.uv[k][0] * (win.u1 - win.u0),
                              win.v0 + lie.uv[k][1] * (win.v1 - win.v0));
            DrawList reference;
            reference.AddQuad(tex.get(), screen);
            r->SetQuadFastPath(false);
            auto slow = DrawAndRead(*r, reference);
            for (int first = 0; first < 4; ++first) {
                for (bool clockwise : {true, false}) {
                    SCOPED_TRACE(std::string(win.name) + ", " + lie.name + ", from corner " + std::to_string(first) +
                                 (clockwise ? " clockwise" : " anticlockwise"));
                    DrawList list;
                    list.AddQuad(tex.get(), InOrder(screen, first, clockwise).data());
                    r->SetQuadFastPath(true);
                    auto fast = DrawAndRead(*r, list);
                    EXPECT_EQ(r->LastFrameStats().copies, 1);
                    EXPECT_EQ(r->LastFrameStats().quadFallbacks, 0);
                    EXPECT_EQ(r->LastFrameStats().triangles, 0);
                    // A wrong turn or mirror moves whole quadrants (420 pixels); a copy's edges may
                    // land a row or a column from the triangles' edges.
                    ImageDiff d = Compare(fast, slow, 8);
                    EXPECT_LE(d.differing, edgeRowAndColumn) << "max " << d.maxDiff << " mean " << d.meanDiff;
                    // The triangle path itself does not care about the order either.
                    r->SetQuadFastPath(false);
                    auto slowInOrder = DrawAndRead(*r, list);
                    EXPECT_EQ(r->LastFrameStats().quadFallbacks, 1);
                    EXPECT_LE(Compare(slowInOrder, slow, 8).differing, edgeRowAndColumn);
                }
            }
        }
    }
}

// Solid upright rectangles are one fill whatever the corner order.
TEST(Fills, EveryCornerOrderIsOneFill) {
    const Color32 c{200, 60, 20, 255};
    DrawVertex screen[4] = {V(10, 20, c, 0, 0), V(50, 20, c, 0, 0), V(50, 40, c, 0, 0), V(10, 40, c, 0, 0)};
    auto r = Software(64, 64);
    DrawList reference;
    reference.AddQuad(nullptr, screen);
    r->SetQuadFastPath(false);
    auto slow = DrawAndRead(*r, reference);
    r->SetQuadFastPath(true);
    for (int first = 0; first < 4; ++first) {
        for (bool clockwise : {true, false}) {
            SCOPED_TRACE(std::to_string(first) + (clockwise ? " clockwise" : " anticlockwise"));
            DrawList list;
            list.AddQuad(nullptr, InOrder(screen, first, clockwise).data());
            auto fast = DrawAndRead(*r, list);
            EXPECT_EQ(r->LastFrameStats().fills, 1);
            EXPECT_EQ(r->LastFrameStats().quadFallbacks, 0);
            EXPECT_EQ(Compare(fast, slow, 0).differing, 0);
        }
    }
}

// A texture knows whether every pixel is opaque as of its last change, however it was changed.
TEST(TexturedQuads, TexturesKnowWhetherTheyAreOpaque) {
    struct Case {
        const char* name;
        void (*change)(Texture2D&);
        bool opaque;
    } cases[] = {
        {"all opaque", [](Texture2D&) {}, true},
        {"one see-through pixel set", [](Texture2D& t) { t.SetPixel32(3, 2, {9, 9, 9, 254}); t.Apply(); }, false},
        {"see-through through Pixels()", [](Texture2D& t) { t.Pixels()[5].a = 0; t.Apply(); }, false},
        {"see-through block replaced", [](Texture2D& t) {
             std::vector<Color32> px(size_t(t.Width() * t.Height()), Color32{1, 2, 3, 255});
             px.back().a = 100;
             t.SetPixels32(std::move(px));
             t.ApplyRegion(0, 0, t.Width(), t.Height());
         }, false},
        {"made opaque again", [](Texture2D& t) {
             t.SetPixel32(0, 0, {0, 0, 0, 0});
             t.Apply();
             (void)t.IsOpaque();
             t.SetPixel32(0, 0, {0, 0, 0, 255});
             t.Apply();
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto tex = QuadrantTexture(8);
        EXPECT_TRUE(tex->IsOpaque());
        c.change(*tex);
        EXPECT_EQ(tex->IsOpaque(), c.opaque);
    }
    EXPECT_FALSE(Texture2D(4, 4).IsOpaque()) << "a new texture is transparent black";
}

// Opaque art at full alpha replaces what lies below without blending; the picture is the same as
// the blended triangles'. See-through art, alpha tints and the software renderer's turned copies
// still blend.
TEST(TexturedQuads, OpaqueArtCopiesWithoutBlending) {
    auto opaque = QuadrantTexture(16);
    auto seeThrough = QuadrantTexture(16);
    seeThrough->SetPixel32(0, 0, {230, 40, 40, 128});
    seeThrough->Apply();
    struct Case {
        const char* name;
        const Texture2D* texture;
        Color32 tint;
        float degrees;
        float u0, u1;
        bool unblended;
    } cases[] = {
        {"opaque", opaque.get(), {255, 255, 255, 255}, 0, 0, 1, true},
        {"opaque, colour tint", opaque.get(), {255, 128, 60, 255}, 0, 0, 1, true},
        {"opaque, alpha tint", opaque.get(), {255, 255, 255, 200}, 0, 0, 1, false},
        {"one see-through texel", seeThrough.get(), {255, 255, 255, 255}, 0, 0, 1, false},
        {"opaque, mirrored", opaque.get(), {255, 255, 255, 255}, 0, 1, 0, false},
        {"opaque, turned 30", opaque.get(), {255, 255, 255, 255}, 30, 0, 1, false},
    };
    auto r = Software(96, 96);
    const Color grey{0.4f, 0.5f, 0.6f, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawList list;
        AddRect(list, c.texture, 48, 48, 60, 40, c.degrees, c.tint, c.u0, 0, c.u1, 1);
        r->SetQuadFastPath(false);
        auto slow = DrawAndRead(*r, list, grey);
        r->SetQuadFastPath(true);
        auto fast = DrawAndRead(*r, list, grey);
        EXPECT_EQ(r->LastFrameStats().copies, 1);
        EXPECT_EQ(r->LastFrameStats().opaqueCopies, c.unblended ? 1 : 0);
        ImageDiff d = Compare(fast, slow, 8);
        // Edges land a pixel apart (the turned copy's all round); blending lost shows as a frame
        // of clear colour round the turned picture or as see-through texels gone solid.
        EXPECT_LE(d.differing, c.degrees == 0 ? 100 : 96 * 96 / 25) << "max " << d.maxDiff << " mean " << d.meanDiff;
    }
}

TEST(TexturedQuads, QuadsACopyCannotDrawGoToGeometry) {
    auto tex = QuadrantTexture(16);
    const Color32 w{255, 255, 255, 255};
    struct Case {
        const char* name;
        DrawVertex q[4];
    } cases[] = {
        {"foreshortened", {V(30, 10, w, 0, 0), V(34, 10, w, 1, 0), V(40, 50, w, 1, 1), V(24, 50, w, 0, 1)}},
        {"per-vertex colour", {V(10, 10, w, 0, 0), V(50, 10, {255, 0, 0, 255}, 1, 0), V(50, 50, w, 1, 1), V(10, 50, w, 0, 1)}},
        {"sub-texel window", {V(10, 10, w, 0.01f, 0), V(50, 10, w, 1, 0), V(50, 50, w, 1, 1), V(10, 50, w, 0.01f, 1)}},
        {"repeating uv", {V(10, 10, w, 0, 0), V(50, 10, w, 2, 0), V(50, 50, w, 2, 1), V(10, 50, w, 0, 1)}},
        {"skewed", {V(10, 10, w, 0, 0), V(40, 10, w, 1, 0), V(54, 50, w, 1, 1), V(24, 50, w, 0, 1)}},
        {"uv not along the edges", {V(10, 10, w, 0, 0), V(50, 10, w, 1, 0.5f), V(50, 50, w, 1, 1), V(10, 50, w, 0, 0.5f)}},
    };
    auto r = Software(64, 64);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawList list;
        list.AddQuad(tex.get(), c.q);
        LogCapture log;
        auto px = DrawAndRead(*r, list);
        EXPECT_EQ(r->LastFrameStats().copies, 0);
        EXPECT_EQ(r->LastFrameStats().quadFallbacks, 1);
        EXPECT_EQ(r->LastFrameStats().geometryCalls, 1);
        EXPECT_GE(r->LastFrameStats().triangles, 2);
        float cx = 0, cy = 0;
        for (const DrawVertex& v : c.q) cx += v.x / 4, cy += v.y / 4;
        EXPECT_NE(At(px, 64, int(cx), int(cy)), kBlack32);  // and it was drawn
    }
}

TEST(TexturedQuads, GeometryIgnoresTheTintOfAnEarlierCopy) {
    // A copy tints through the texture's colour mod; triangles of the same texture must not inherit it.
    auto tex = QuadrantTexture(2);
    auto r = Software(64, 32);
    DrawList list;
    AddRect(list, tex.get(), 16, 16, 32, 32, 0, {255, 0, 0, 100});
    DrawVertex tri[3] = {V(32, 0, {255, 255, 255, 255}, 0, 0), V(64, 0, {255, 255, 255, 255}, 0.4f, 0),
                         V(64, 32, {255, 255, 255, 255}, 0.4f, 0.4f)};
    const int idx[3] = {0, 1, 2};
    list.AddTriangles(tex.get(), tri, 3, idx, 3);
    auto px = DrawAndRead(*r, list);
    EXPECT_EQ(r->LastFrameStats().copies, 1);
    EXPECT_EQ(At(px, 64, 60, 4), (Color32{230, 40, 40, 255}));
}

TEST(TexturedQuads, FilterModePicksNearestOrLinear) {
    // Two texels stretched over 64 pixels: nearest shows only the two colours, linear blends them.
    auto tex = std::make_unique<Texture2D>(2, 1, std::vector<Color32>{{0, 0, 0, 255}, {255, 255, 255, 255}});
    auto r = Software(64, 8);
    auto distinctGreys = [&](FilterMode f) {
        tex->SetFilterMode(f);
        DrawList list;
        AddRect(list, tex.get(), 32, 4, 64, 8);
        auto px = DrawAndRead(*r, list);
        std::set<int> greys;
        for (int x = 0; x < 64; ++x) greys.insert(At(px, 64, x, 4).r);
        return greys.size();
    };
    EXPECT_EQ(distinctGreys(FilterMode::Point), 2u);
    EXPECT_GT(distinctGreys(FilterMode::Bilinear), 8u);
    EXPECT_EQ(distinctGreys(FilterMode::Point), 2u);  // and back: the change reaches a cached texture
}

TEST(ClipRects, OnlyTheClippedAreaIsDrawn) {
    auto tex = QuadrantTexture(2);
    struct Case {
        const char* name;
        std::vector<ClipRect> clips;  // pushed in order
        ClipRect visible;             // expected drawn area (w == 0: nothing)
        bool textured;
    } cases[] = {
        {"fill", {{10, 20, 30, 12}}, {10, 20, 30, 12}, false},
        {"texture", {{10, 20, 30, 12}}, {10, 20, 30, 12}, true},
        {"nested", {{0, 0, 40, 40}, {20, 30, 40, 40}}, {20, 30, 20, 10}, true},
        {"disjoint", {{0, 0, 10, 10}, {20, 20, 10, 10}}, {0, 0, 0, 0}, false},
    };
    auto r = Software(64, 64);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawList list;
        for (ClipRect clip : c.clips) list.PushClip(clip);
        AddRect(list, c.textured ? tex.get() : nullptr, 32, 32, 64, 64, 0, {255, 255, 255, 255});
        for (size_t i = 0; i < c.clips.size(); ++i) list.PopClip();
        AddRect(list, nullptr, 62, 62, 4, 4, 0, {0, 0, 255, 255});  // after the pops: unclipped again
        auto px = DrawAndRead(*r, list);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x) {
                bool inside = x >= c.visible.x && x < c.visible.x + c.visible.w && y >= c.visible.y &&
                              y < c.visible.y + c.visible.h;
                ASSERT_EQ(At(px, 64, x, y) != kBlack32, inside) << x << "," << y;
            }
        EXPECT_EQ(At(px, 64, 62, 62), (Color32{0, 0, 255, 255}));
    }
}

TEST(TextureCache, ApplyReuploadsOncePerFrame) {
    auto tex = std::make_unique<Texture2D>(1, 1, std::vector<Color32>{{255, 0, 0, 255}});
    auto r = Software(8, 8);
    DrawList list;
    AddRect(list, tex.get(), 4, 4, 8, 8);
    EXPECT_EQ(At(DrawAndRead(*r, list), 8, 4, 4), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(r->LastFrameStats().uploads, 1);

    // Changed without Apply(): the uploaded picture stays.
    tex->SetPixel32(0, 0, {0, 255, 0, 255});
    EXPECT_EQ(At(DrawAndRead(*r, list), 8, 4, 4), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(r->LastFrameStats().uploads, 0);

    tex->Apply();
    EXPECT_EQ(At(DrawAndRead(*r, list), 8, 4, 4), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(r->LastFrameStats().uploads, 1);

    // Two changes and two draws in one frame: one upload; the second change shows next frame.
    r->BeginFrame(kBlack);
    tex->SetPixel32(0, 0, {0, 0, 255, 255});
    tex->Apply();
    r->Draw(list);
    tex->SetPixel32(0, 0, {255, 255, 0, 255});
    tex->Apply();
    r->Draw(list);
    EXPECT_EQ(r->LastFrameStats().uploads, 1);
    r->EndFrame();
    EXPECT_EQ(At(DrawAndRead(*r, list), 8, 4, 4), (Color32{255, 255, 0, 255}));
    EXPECT_EQ(r->LastFrameStats().uploads, 1);
    EXPECT_EQ(r->CachedTextureCount(), 1u);
}

// Big triangles of a big texture used to sample outside the texture on the software renderer
// (noise over half the screen); they are drawn in pieces now.
TEST(TexturedQuads, BigTrianglesOfBigTexturesSampleOnlyTheTexture) {
    const int w = 1080, h = 2400;
    auto tex = std::make_unique<Texture2D>(w, h, std::vector<Color32>(size_t(w) * h, Color32{40, 90, 160, 255}));
    auto r = Software(540, 960);
    DrawList list;
    DrawVertex q[4];
    // A slight skew keeps it off the copy path: this is what goes through triangles.
    float xs[4] = {-20, 560, 540, 0}, ys[4] = {-10, 0, 970, 960}, us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        q[i].x = xs[i];
        q[i].y = ys[i];
        q[i].u = us[i];
        q[i].v = vs[i];
    }
    list.AddQuad(tex.get(), q);
    auto px = DrawAndRead(*r, list);
    int wrong = 0;
    for (int y = 20; y < 940; y += 7)
        for (int x = 20; x < 520; x += 7) {
            Color32 c = At(px, 540, x, y);
            wrong += std::abs(c.r - 40) > 6 || std::abs(c.g - 90) > 6 || std::abs(c.b - 160) > 6;
        }
    EXPECT_EQ(wrong, 0);
}

// A marked block is uploaded on its own; what lies outside it keeps the picture already uploaded.
TEST(TextureCache, ApplyRegionUploadsJustTheMarkedBlock) {
    std::vector<Color32> red(16 * 16, Color32{255, 0, 0, 255});
    auto tex = std::make_unique<Texture2D>(16, 16, red);
    auto r = Software(16, 16);
    DrawList list;
    AddRect(list, tex.get(), 8, 8, 16, 16);
    DrawAndRead(*r, list);
    tex->SetPixel32(2, 2, {0, 0, 255, 255});    // inside the block marked below
    tex->SetPixel32(12, 12, {0, 255, 0, 255});  // outside it: not marked, so not uploaded
    tex->ApplyRegion(0, 0, 4, 4);
    auto px = DrawAndRead(*r, list);
    EXPECT_EQ(r->LastFrameStats().uploads, 1);
    EXPECT_EQ(At(px, 16, 2, 2), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(At(px, 16, 12, 12), (Color32{255, 0, 0, 255}));
    // A full Apply brings everything over.
    tex->Apply();
    EXPECT_EQ(At(DrawAndRead(*r, list), 16, 12, 12), (Color32{0, 255, 0, 255}));
}

TEST(TextureCache, ForgetsDestroyedTextures) {
    auto r = Software(8, 8);
    auto red = std::make_unique<Texture2D>(1, 1, std::vector<Color32>{{255, 0, 0, 255}});
    auto keep = std::make_unique<Texture2D>(1, 1, std::vector<Color32>{{0, 0, 255, 255}});
    DrawList list;
    AddRect(list, red.get(), 2, 4, 4, 8);
    AddRect(list, keep.get(), 6, 4, 4, 8);
    r->BeginFrame(kBlack);
    r->Draw(list);
    EXPECT_EQ(r->CachedTextureCount(), 2u);

    // Same frame: destroy one and make another; the allocator may well hand out the same address.
    const Texture2D* oldAddress = red.get();
    red.reset();
    auto green = std::make_unique<Texture2D>(1, 1, std::vector<Color32>{{0, 255, 0, 255}});
    DrawList list2;
    AddRect(list2, green.get(), 4, 4, 8, 8);
    r->Draw(list2);
    std::vector<Color32> px;
    ASSERT_TRUE(r->ReadPixels(px));
    EXPECT_EQ(At(px, 8, 4, 4), (Color32{0, 255, 0, 255})) << (green.get() == oldAddress ? "reused address" : "new address");
    r->EndFrame();

    green.reset();
    r->BeginFrame(kBlack);  // sweeps what is gone
    EXPECT_EQ(r->CachedTextureCount(), 1u);
    DrawList list3;
    AddRect(list3, keep.get(), 4, 4, 8, 8);
    r->Draw(list3);
    ASSERT_TRUE(r->ReadPixels(px));
    EXPECT_EQ(At(px, 8, 4, 4), (Color32{0, 0, 255, 255}));
    r->EndFrame();
    keep.reset();
    r->BeginFrame(kBlack);
    EXPECT_EQ(r->CachedTextureCount(), 0u);
}

// A deferred picture (a bundle's) is decoded for its upload and let go once the backend holds it
// whole; a big one goes up in bands of rows that land where they belong; a new target decodes it
// again. Pixels the game changed are its own and stay.
TEST(TextureCache, DeferredPicturesGoUpInBandsAndLetTheirPixelsGo) {
    const int w = 300, h = 700;  // several bands of rows
    auto colour = [](int x, int y) { return Color32{uint8_t(y % 256), uint8_t(y / 256 * 60), uint8_t(x % 256), 255}; };
    int decodes = 0;
    Texture2D tex(w, h, [&](std::vector<Color32>& out, std::string&) {
        ++decodes;
        out.resize(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) out[size_t(y) * w + size_t(x)] = colour(x, y);
        return true;
    });
    DrawList list;
    AddRect(list, &tex, w / 2.f, h / 2.f, float(w), float(h));
    for (int target = 0; target < 2; ++target) {
        SCOPED_TRACE(target == 0 ? "first target" : "a new target");
        auto r = Software(w, h);
        for (int frame = 0; frame < 2; ++frame) {
            auto px = DrawAndRead(*r, list);
            for (int y : {0, 1, h / 3, h / 2, h - 2, h - 1})
                for (int x : {0, w / 2, w - 1}) ASSERT_EQ(At(px, w, x, y), colour(x, y)) << x << "," << y;
            EXPECT_FALSE(tex.PixelsResident());
            EXPECT_EQ(decodes, target + 1) << "decoded once for each target";
            EXPECT_GE(r->CachedTextureBytes(), size_t(w) * h * 4);
        }
    }
    EXPECT_TRUE(tex.IsOpaque());
    EXPECT_EQ(decodes, 2) << "opaque was worked out before the pixels went";

    tex.SetPixel32(0, 0, {255, 0, 0, 255});
    tex.Apply();
    auto r = Software(w, h);
    EXPECT_EQ(At(DrawAndRead(*r, list), w, 0, 0), (Color32{255, 0, 0, 255}));
    EXPECT_TRUE(tex.PixelsResident()) << "changed pixels are kept";
}

TEST(Capture, TextureEqualsReadPixels) {
    auto r = Software(40, 30);
    auto tex = QuadrantTexture(8);
    DrawList list;
    AddRect(list, tex.get(), 20, 15, 30, 20, 25, {255, 255, 255, 200});
    r->BeginFrame(Color(0.1f, 0.2f, 0.3f, 1));
    r->Draw(list);
    std::vector<Color32> px;
    ASSERT_TRUE(r->ReadPixels(px));
    auto captured = r->Capture();
    ASSERT_TRUE(captured);
    EXPECT_EQ(captured->Width(), 40);
    EXPECT_EQ(captured->Height(), 30);
    EXPECT_EQ(captured->GetPixels32(), px);

    Texture2D into(40, 30);
    uint64_t before = into.Version();
    EXPECT_TRUE(r->CaptureInto(into));
    EXPECT_EQ(into.GetPixels32(), px);
    EXPECT_GT(into.Version(), before);  // so a renderer drawing it uploads the new picture

    LogCapture log;
    Texture2D wrong(10, 10);
    EXPECT_FALSE(r->CaptureInto(wrong));
    EXPECT_EQ(log.warnings, 1);
    r->EndFrame();
}

TEST(Capture, CapturedTextureDrawsBackTheSamePicture) {
    auto r = Software(32, 32);
    auto tex = QuadrantTexture(4);
    DrawList list;
    AddRect(list, tex.get(), 16, 16, 20, 20, 45);
    auto first = DrawAndRead(*r, list, Color(0.5f, 0.5f, 0.5f, 1));
    r->BeginFrame(Color(0.5f, 0.5f, 0.5f, 1));
    r->Draw(list);
    auto shot = r->Capture();
    r->EndFrame();
    DrawList back;
    AddRect(back, shot.get(), 16, 16, 32, 32);
    EXPECT_EQ(DrawAndRead(*r, back, kBlack), first);
}

TEST(Capture, BeforePresentCallbacksSeeTheFrameOnce) {
    auto r = Software(16, 16);
    DrawList list;
    AddRect(list, nullptr, 8, 8, 16, 16, 0, {10, 20, 30, 255});
    int calls = 0;
    Color32 seen;
    r->RunBeforePresent([&](Renderer& rr) {
        ++calls;
        std::vector<Color32> px;
        ASSERT_TRUE(rr.ReadPixels(px));
        seen = px[0];
    });
    r->BeginFrame(kBlack);
    r->Draw(list);
    EXPECT_EQ(calls, 0);
    r->EndFrame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, (Color32{10, 20, 30, 255}));
    r->BeginFrame(kBlack);
    r->EndFrame();
    EXPECT_EQ(calls, 1);
}

TEST(Screenshots, WriteDecodableFilesByExtension) {
    auto r = Software(40, 24);
    auto tex = QuadrantTexture(8);
    DrawList list;
    AddRect(list, tex.get(), 20, 12, 40, 24);
    r->BeginFrame(kBlack);
    r->Draw(list);
    std::vector<Color32> px;
    ASSERT_TRUE(r->ReadPixels(px));
    struct Case {
        const char* file;
        int maxDiff;  // JPEG is lossy
    } cases[] = {{"shot.png", 0}, {"ScreenShot.jpg", 40}, {"upper.PNG", 0}, {"photo.jpeg", 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = TempPath(c.file);
        std::filesystem::remove(path);
        ASSERT_TRUE(r->SaveScreenshot(path));
        int w = 0, h = 0, n = 0;
        unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(w, 40);
        EXPECT_EQ(h, 24);
        // Quadrant centres survive even the lossy format.
        for (auto [x, y] : {std::pair{10, 6}, {30, 6}, {10, 18}, {30, 18}}) {
            const unsigned char* p = data + (size_t(y) * 40 + size_t(x)) * 4;
            Color32 got{p[0], p[1], p[2], p[3]};
            EXPECT_LE(ChannelDiff(got, At(px, 40, x, y)), c.maxDiff) << x << "," << y;
        }
        stbi_image_free(data);
    }
    LogCapture log;
    EXPECT_FALSE(r->SaveScreenshot(TempPath("shot.bmp")));
    EXPECT_FALSE(r->SaveScreenshot(TempPath("no/such/dir/shot.png")));
    EXPECT_FALSE(r->SaveScreenshot(TempPath("noextension")));
    EXPECT_EQ(log.errors, 3);
    r->EndFrame();
}

// What a later opaque upright quad paints over on the whole target is not drawn; anything that
// leaves a pixel of the target showing (short of an edge, see-through, clipped) draws it all.
TEST(DrawLists, WhatALaterOpaqueQuadCoversIsNotDrawn) {
    const Color32 red{220, 30, 30, 255}, green{30, 200, 60, 255}, blue{40, 60, 230, 255};
    auto opaque = QuadrantTexture(8);
    auto seeThrough = QuadrantTexture(8);
    seeThrough->SetPixel32(7, 7, {0, 0, 0, 0});
    seeThrough->Apply();
    // Under the cover: a red bar across most of the top; after it: a blue square, always drawn.
    auto under = [&](DrawList& l) { AddRect(l, nullptr, 32, 14, 56, 12, 0, red); };
    auto after = [&](DrawList& l) { AddRect(l, nullptr, 45, 45, 10, 10, 0, blue); };
    auto cover = [&](DrawList& l, Color32 c = {30, 200, 60, 255}) { AddRect(l, nullptr, 32, 32, 64, 64, 0, c); };
    struct Case {
        const char* name;
        std::function<void(DrawList&)> build;
        int covered;      // draw-list triangles not drawn
        bool redShows;    // at (58, 14): under the cover's gap, if it has one
    } cases[] = {
        {"full-target fill", [&](DrawList& l) { under(l); cover(l); after(l); }, 2, false},
        {"reaching past the edges", [&](DrawList& l) { under(l); AddRect(l, nullptr, 32, 32, 80, 70, 0, green); after(l); }, 2, false},
        {"given bottom-left first", [&](DrawList& l) {
             under(l);
             DrawVertex q[4] = {V(0, 64, green), V(0, 0, green), V(64, 0, green), V(64, 64, green)};
             l.AddQuad(nullptr, q);
             after(l);
         }, 2, false},
        {"opaque texture", [&](DrawList& l) { under(l); AddRect(l, opaque.get(), 32, 32, 64, 64); after(l); }, 2, false},
        {"clip larger than the target", [&](DrawList& l) {
             under(l);
             l.PushClip({-10, -10, 90, 90});
             cover(l);
             l.PopClip();
             after(l);
         }, 2, false},
        {"under a clip of its own", [&](DrawList& l) {
             l.PushClip({0, 0, 40, 40});
             under(l);
             l.PopClip();
             cover(l);
             after(l);
         }, 2, false},
        {"loose triangles under it", [&](DrawList& l) {
             DrawVertex t[3] = {V(2, 2, red), V(30, 2, red), V(2, 30, red)};
             const int ix[3] = {0, 1, 2};
             l.AddTriangles(nullptr, t, 3, ix, 3);
             under(l);
             cover(l);
             after(l);
         }, 3, false},
        {"two covers", [&](DrawList& l) { under(l); cover(l); under(l); cover(l); after(l); }, 6, false},
        {"a column short", [&](DrawList& l) { under(l); AddRect(l, nullptr, 31.5f, 32, 63, 64, 0, green); after(l); }, 0, false},
        {"translucent", [&](DrawList& l) { under(l); cover(l, {30, 200, 60, 128}); after(l); }, 0, true},
        {"all but opaque", [&](DrawList& l) { under(l); cover(l, {30, 200, 60, 254}); after(l); }, 0, false},
        {"see-through texture", [&](DrawList& l) { under(l); AddRect(l, seeThrough.get(), 32, 32, 64, 64); after(l); }, 0, false},
        {"clipped to half", [&](DrawList& l) {
             under(l);
             l.PushClip({0, 0, 32, 64});
             cover(l);
             l.PopClip();
             after(l);
         }, 0, true},
        {"cover drawn first", [&](DrawList& l) { cover(l); under(l); after(l); }, 0, true},
    };
    auto r = Software(64, 64);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawList list;
        c.build(list);
        auto px = DrawAndRead(*r, list);
        EXPECT_EQ(r->LastFrameStats().covered, c.covered);
        EXPECT_EQ(At(px, 64, 45, 45), blue) << "what comes after the cover is drawn";
        Color32 gap = At(px, 64, 58, 14);
        if (c.redShows) EXPECT_GT(gap.r, 100) << "the red bar shows through";
        else EXPECT_LT(gap.r, 100) << "nothing red shows where the cover lies";
    }
}

// A picture under the cover is not even decoded: only a quad that covers the target is asked
// whether its texture is opaque.
TEST(DrawLists, PicturesUnderACoverAreNotDecoded) {
    std::atomic<int> decodes{0};
    auto deferred = [&](Color32 c) {
        return std::make_unique<Texture2D>(8, 8, [&decodes, c](std::vector<Color32>& out, std::string&) {
            ++decodes;
            out.assign(64, c);
            return true;
        });
    };
    const Color32 green{30, 200, 60, 255};
    auto hidden = deferred({220, 30, 30, 255});
    auto wall = deferred(green);
    DrawList list;
    AddRect(list, hidden.get(), 32, 32, 40, 40);
    AddRect(list, wall.get(), 32, 32, 64, 64);
    auto r = Software(64, 64);
    EXPECT_EQ(At(DrawAndRead(*r, list), 64, 32, 32), green);
    EXPECT_EQ(r->LastFrameStats().covered, 2);
    EXPECT_EQ(decodes, 1) << "the wall alone";
    EXPECT_FALSE(hidden->PixelsResident());

    // Over the wall, pictures shown for the first time: each decoded once, drawn where it lies.
    std::vector<std::unique_ptr<Texture2D>> shown;
    DrawList more = list;
    for (int i = 0; i < 6; ++i) {
        shown.push_back(deferred({uint8_t(40 * i), 90, 200, 255}));
        AddRect(more, shown.back().get(), 5.f + 10 * i, 50, 8, 8);
    }
    auto px = DrawAndRead(*r, more);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(At(px, 64, 5 + 10 * i, 50), (Color32{uint8_t(40 * i), 90, 200, 255})) << i;
        EXPECT_FALSE(shown[size_t(i)]->PixelsResident()) << i;
    }
    EXPECT_EQ(decodes, 7) << "the six, once each";
    EXPECT_FALSE(hidden->PixelsResident());
}

TEST(DrawLists, BadIndicesAreSkippedWithOneWarning) {
    // A hand-built draw list can carry garbage; it must never read outside its vertices.
    auto r = Software(16, 16);
    DrawList list;
    DrawVertex v[3] = {V(0, 0), V(16, 0), V(16, 16)};
    const int bad[6] = {0, 1, 7, 0, 1, 2};
    list.AddTriangles(nullptr, v, 3, bad, 6);
    LogCapture log;
    auto px = DrawAndRead(*r, list);
    DrawAndRead(*r, list);
    EXPECT_EQ(log.warnings, 1);
    EXPECT_EQ(r->LastFrameStats().triangles, 1);
    EXPECT_EQ(At(px, 16, 14, 2), (Color32{255, 255, 255, 255}));
}

TEST(WindowBackend, OpensAtTheGivenSizeAndFollowsResizes) {
    // Tests run on SDL's dummy video driver: a real window object with a software framebuffer.
    RendererOptions options;
    options.title = "render test";
    auto r = CreateRenderer(RendererKind::Window, 120, 200, options);
    ASSERT_TRUE(r) << SDL_GetError();
    EXPECT_EQ(r->Kind(), RendererKind::Window);
    r->BeginFrame(Color(0, 1, 0, 1));
    EXPECT_EQ(r->OutputWidth(), 120);
    EXPECT_EQ(r->OutputHeight(), 200);
    std::vector<Color32> px;
    ASSERT_TRUE(r->ReadPixels(px));
    EXPECT_EQ(px[0], (Color32{0, 255, 0, 255}));
    r->EndFrame();

    ASSERT_TRUE(r->Resize(90, 60));
    r->BeginFrame(Color(0, 0, 1, 1));
    EXPECT_EQ(r->OutputWidth(), 90);
    EXPECT_EQ(r->OutputHeight(), 60);
    ASSERT_TRUE(r->ReadPixels(px));
    EXPECT_EQ(px.size(), 90u * 60u);
    EXPECT_EQ(px.back(), (Color32{0, 0, 255, 255}));
    r->EndFrame();
}

TEST(WindowBackend, DefaultsToPortrait) {
    auto r = CreateRenderer(RendererKind::Window, 0, 0);
    ASSERT_TRUE(r);
    r->BeginFrame(kBlack);
    EXPECT_EQ(r->OutputWidth(), 540);
    EXPECT_EQ(r->OutputHeight(), 960);
    r->EndFrame();
}

// The GL backend exists only where the offscreen driver and Mesa do; elsewhere it must say so and
// give null. Where it exists, it draws what the software renderer draws, give or take edges.
TEST(OffscreenBackend, DrawsLikeTheSoftwareRendererOrFailsCleanly) {
    std::unique_ptr<Renderer> gl;
    {
        LogCapture log;
        gl = CreateRenderer(RendererKind::Offscreen, 96, 64);
        if (!gl) {
            EXPECT_GE(log.errors, 1);
            GTEST_SKIP() << "offscreen OpenGL unavailable: " << log.last;
        }
    }
    EXPECT_EQ(gl->Kind(), RendererKind::Offscreen);
    auto tex = QuadrantTexture(16, FilterMode::Bilinear);
    DrawList list;
    AddRect(list, nullptr, 48, 32, 90, 60, 0, {200, 60, 60, 160});
    AddRect(list, tex.get(), 30, 30, 40, 40, 30);
    AddRect(list, tex.get(), 70, 30, 30, 30, 0, {255, 255, 255, 128});
    auto sw = Software(96, 64);
    auto a = DrawAndRead(*gl, list, Color(0.1f, 0.1f, 0.1f, 1));
    auto b = DrawAndRead(*sw, list, Color(0.1f, 0.1f, 0.1f, 1));
    ImageDiff d = Compare(a, b, 24);
    EXPECT_LT(d.differing, 96 * 64 / 20) << "max " << d.maxDiff << " mean " << d.meanDiff;
    EXPECT_EQ(gl->OutputWidth(), 96);
    EXPECT_EQ(gl->OutputHeight(), 64);
    // A block changed off the picture's corner goes up alone, from the picture's own rows.
    for (int y = 5; y < 9; ++y)
        for (int x = 3; x < 13; ++x) tex->SetPixel32(x, y, {20, 200, 240, 255});
    tex->ApplyRegion(3, 5, 10, 4);
    a = DrawAndRead(*gl, list, Color(0.1f, 0.1f, 0.1f, 1));
    b = DrawAndRead(*sw, list, Color(0.1f, 0.1f, 0.1f, 1));
    d = Compare(a, b, 24);
    EXPECT_LT(d.differing, 96 * 64 / 20) << "after a partial change: max " << d.maxDiff << " mean " << d.meanDiff;
}

// Clipping must cut a picture, never move it: inside the clip, pixels equal the unclipped drawing.
TEST(ClipRects, ClippingNeverShiftsThePicture) {
    struct Case {
        const char* name;
        int texels;  // quadrant texture size: small ones are magnified hard
        float cx, cy, w, h, degrees;
        ClipRect clip;
    } cases[] = {
        {"2 texels over 64 pixels", 2, 32, 32, 64, 64, 0, {10, 20, 30, 12}},
        {"16 texels, odd scale", 16, 30, 34, 50, 46, 0, {7, 9, 31, 27}},
        {"shrunk", 64, 32, 32, 40, 40, 0, {20, 15, 30, 30}},
        {"1:1", 16, 32, 32, 16, 16, 0, {30, 30, 20, 20}},
        {"turned", 16, 32, 32, 50, 30, 35, {12, 12, 30, 30}},
    };
    auto r = Software(64, 64);
    for (FilterMode filter : {FilterMode::Point, FilterMode::Bilinear}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (filter == FilterMode::Point ? " point" : " bilinear"));
            auto tex = QuadrantTexture(c.texels, filter);
            DrawList whole, clipped;
            AddRect(whole, tex.get(), c.cx, c.cy, c.w, c.h, c.degrees, {255, 255, 255, 200});
            clipped.PushClip(c.clip);
            AddRect(clipped, tex.get(), c.cx, c.cy, c.w, c.h, c.degrees, {255, 255, 255, 200});
            auto a = DrawAndRead(*r, whole);
            auto b = DrawAndRead(*r, clipped);
            int differing = 0;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) {
                    bool inside = x >= c.clip.x && x < c.clip.x + c.clip.w && y >= c.clip.y && y < c.clip.y + c.clip.h;
                    if (!inside) {
                        ASSERT_EQ(At(b, 64, x, y), kBlack32) << x << "," << y;
                    } else if (ChannelDiff(At(a, 64, x, y), At(b, 64, x, y)) > 2) {
                        ++differing;
                    }
                }
            EXPECT_LE(differing, c.clip.w * c.clip.h / 50);
        }
    }
}

// Pieces that meet at a fractional pixel (the slices of a panel scaled to the screen, the glyphs
// of a word) leave no gap between them and do not overlap: every column is drawn exactly once.
TEST(TexturedQuads, PiecesMeetingBetweenPixelsLeaveNoSeam) {
    auto white = std::make_unique<Texture2D>(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) white->SetPixel32(x, y, {255, 255, 255, 255});
    white->Apply();
    auto r = Software(96, 16);
    for (float start : {3.3f, 3.5f, 3.7f, 4.0f}) {
        for (bool textured : {true, false}) {
            SCOPED_TRACE(std::to_string(start) + (textured ? " textured" : " filled"));
            DrawList list;
            // Three pieces side by side, each 20.45 wide, drawn half transparent so an overlap shows.
            float x = start;
            for (int i = 0; i < 3; ++i, x += 20.45f)
                AddRect(list, textured ? white.get() : nullptr, x + 20.45f / 2, 8, 20.45f, 10, 0, {255, 255, 255, 128});
            auto px = DrawAndRead(*r, list);
            int first = int(std::round(start)), last = int(std::round(start + 3 * 20.45f)) - 1;
            for (int col = first; col <= last; ++col) EXPECT_NEAR(At(px, 96, col, 8).r, 128, 2) << "column " << col;
            EXPECT_EQ(At(px, 96, first - 1, 8).r, 0);
            EXPECT_EQ(At(px, 96, last + 1, 8).r, 0);
        }
    }
}
