// Each kind of drawing on the deterministic software backend, compared with a picture that was
// looked at and committed (tests/golden/<name>.png). QUELT_UPDATE_GOLDEN=1 rewrites the pictures.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "RenderTestUtil.h"
#include "engine/render/TtfTextRenderer.h"

using namespace engine;
using namespace rt;

namespace {

// Side of the square target. The scenes are laid out in these pixels, with (64, 64) as the centre,
// so a change here means new coordinates and new pictures.
constexpr int kSize = 128;
const std::string kGoldenDir = std::string(QUELT_SOURCE_DIR) + "/tests/golden";

Color Hex(const char* hex) {
    Color c;
    Color::FromHex(hex, c);
    return c;
}
Color32 Hex32(const char* hex) { return Color32::From(Hex(hex)); }

// A brass disc with an anti-aliased rim and a soft highlight, as rasterised art looks.
std::unique_ptr<Texture2D> DiscTexture() {
    const int n = 64;
    auto t = std::make_unique<Texture2D>(n, n);
    Color32 brass = Hex32("#c9a227"), light = Hex32("#f0d36b");
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Distances are taken from pixel centres, so columns 31 and 32 lie at -0.5 and +0.5
            // and the disc is symmetric.
            float dx = x + 0.5f - n / 2.f, dy = y + 0.5f - n / 2.f;
            float d = std::sqrt(dx * dx + dy * dy);
            // The rim lies at radius 30: full cover up to 29.5, half at 30, none from 30.5 on.
            float cover = Mathf::Clamp01(n / 2.f - 2 - d + 0.5f);
            // The highlight sits 10 pixels left of and 10 above the middle and fades evenly to
            // nothing at 24 pixels; 12 pixels away it is 0.5.
            float h = Mathf::Clamp01(1 - std::sqrt((dx + 10) * (dx + 10) + (dy + 10) * (dy + 10)) / 24);
            auto mix = [&](uint8_t a, uint8_t b) { return uint8_t(std::lround(a + (b - a) * h)); };
            // Colour is written even where cover is 0, so filtering across the rim mixes brass
            // with brass and leaves no dark fringe.
            t->SetPixel32(x, y, {mix(brass.r, light.r), mix(brass.g, light.g), mix(brass.b, light.b), uint8_t(std::lround(cover * 255))});
        }
    t->Apply();
    return t;
}

struct Assets {
    std::unique_ptr<Texture2D> disc = DiscTexture();
    std::unique_ptr<Texture2D> quadrants = QuadrantTexture(16, FilterMode::Bilinear);
    TtfTextRenderer text;
};

void Background(DrawList& list) {
    AddRect(list, nullptr, 64, 96, 128, 64, 0, Hex32("#34313d"));  // a stone floor under the upper half
}

void DrawText(DrawList& list, Assets& a, const char* s, FontFace face) {
    AddRect(list, nullptr, 64, 64, 120, 88, 0, Hex32("#231f2b"));
    TextRequest r;
    r.text = s;
    r.pixelSize = 20;
    r.face = face;
    r.wrapWidth = 112;
    r.alignment = TextAnchor::MiddleCenter;
    TextImage img = a.text.Render(r);
    // A fatal assertion leaves only this function; the test itself has to ask HasFatalFailure()
    // after the scene is drawn.
    ASSERT_NE(img.texture, nullptr) << "no text image: is fonts-noto-cjk installed?";
    // Whole pixels keep text crisp: a 1:1 copy.
    float x = std::floor(64 - img.width / 2.f), y = std::floor(64 - img.height / 2.f);
    // AddRect wants a centre, so half the size is added back to the floored corner. For an image
    // 101 wide, x is floor(13.5) = 13, the centre 63.5, and the left edge lands on 13 exactly.
    AddRect(list, img.texture, x + img.width / 2.f, y + img.height / 2.f, float(img.width), float(img.height), 0,
            Hex32("#f2e6c9"));
}

struct Scene {
    const char* name;
    std::function<void(DrawList&, Assets&)> draw;
    int threshold = 3;       // channel difference that makes a pixel "differ"
    int allowed = 80;        // differing pixels tolerated (0.5 %)
};

// The name does three jobs: it is the picture's file name, the test's suffix (so letters, digits
// and underscores only), and with the prefix text_ it marks a scene that needs the font.
const Scene kScenes[] = {
    {"solid_quad", [](DrawList& l, Assets&) {
         Background(l);
         AddRect(l, nullptr, 48, 48, 60, 60, 0, Hex32("#ff5a1f"));
         AddRect(l, nullptr, 76, 76, 60, 60, 0, Hex32("#5fb7d499"));  // glass at 60 % over it
     }},
    {"textured_tint_alpha", [](DrawList& l, Assets& a) {
         Background(l);
         AddRect(l, a.disc.get(), 44, 64, 64, 64);
         AddRect(l, a.disc.get(), 84, 64, 64, 64, 0, {255, 120, 120, 170});  // tinted red, 2/3 opaque
     }},
    {"rotated_quad", [](DrawList& l, Assets& a) {
         Background(l);
         AddRect(l, a.quadrants.get(), 64, 64, 80, 56, 30);
         AddRect(l, nullptr, 100, 24, 30, 10, -45, Hex32("#ff2d55"));
     }},
    {"pie_fan", [](DrawList& l, Assets& a) {
         // A radial fill at 70 %: a fan from the centre over the disc's texture, as a filled image is cut.
         Background(l);
         std::vector<DrawVertex> v{V(64, 64, {255, 255, 255, 255}, 0.5f, 0.5f)};
         std::vector<int> idx;
         const int steps = 28;
         // 28 steps of 9 degrees sweep 252 degrees clockwise from the top. Both ends are included,
         // which gives 29 rim points for 28 triangles.
         for (int i = 0; i <= steps; ++i) {
             float ang = (-90 + 360 * 0.7f * float(i) / steps) * kDeg2Rad;
             float cx = std::cos(ang), cy = std::sin(ang);
             v.push_back(V(64 + 56 * cx, 64 + 56 * cy, {255, 255, 255, 255}, 0.5f + 0.5f * cx, 0.5f + 0.5f * cy));
             // Vertex 0 is the centre, so rim point i is vertex i + 1. The first point closes no
             // triangle; at i = 1 the indices 0, 1, 2 join the centre to the first two points.
             if (i > 0) idx.insert(idx.end(), {0, i, i + 1});
         }
         l.AddTriangles(a.disc.get(), v.data(), v.size(), idx.data(), idx.size());
     }},
    {"clip_rect", [](DrawList& l, Assets& a) {
         Background(l);
         l.PushClip({20, 30, 70, 60});
         AddRect(l, a.quadrants.get(), 64, 64, 110, 110, 0);
         // The outer clip spans x 20 to 90 and y 30 to 90, this one x 50 to 110 and y 10 to 60, so
         // yellow shows only in x 50 to 90, y 30 to 60.
         l.PushClip({50, 10, 60, 50});  // nested: only the overlap shows
         AddRect(l, nullptr, 64, 64, 128, 128, 0, Hex32("#ffd34d"));
         l.PopClip();
         AddRect(l, a.disc.get(), 30, 80, 40, 40, 20);  // turned, cut by the outer clip
         l.PopClip();
     }},
    {"trapezoid", [](DrawList& l, Assets& a) {
         // A door leaf swung open: the far edge shorter than the hinge edge.
         Background(l);
         const Color32 w{255, 255, 255, 255};
         DrawVertex q[4] = {V(30, 14, w, 0, 0), V(70, 34, w, 1, 0), V(70, 94, w, 1, 1), V(30, 114, w, 0, 1)};
         l.AddQuad(a.quadrants.get(), q);
         DrawVertex narrow[4] = {V(96, 20, {125, 131, 140, 255}), V(104, 20, {183, 190, 199, 255}),
                                 V(118, 110, {183, 190, 199, 255}), V(82, 110, {125, 131, 140, 255})};
         l.AddQuad(nullptr, narrow);
     }},
    {"text_latin", [](DrawList& l, Assets& a) { DrawText(l, a, "Try again?\nThe door is open.", FontFace::SimplifiedChinese); }},
    {"text_chinese", [](DrawList& l, Assets& a) { DrawText(l, a, "再试一次？门已经打开了。", FontFace::SimplifiedChinese); }},
    {"text_japanese", [](DrawList& l, Assets& a) { DrawText(l, a, "もう一度？扉が開いています。", FontFace::Japanese); }},
    {"text_korean", [](DrawList& l, Assets& a) { DrawText(l, a, "다시 할까요?\n문이 열렸다.", FontFace::Korean); }},
};

bool UpdateMode() {
    // Unset, empty and "0" all mean compare; any other value means rewrite.
    const char* v = std::getenv("QUELT_UPDATE_GOLDEN");
    return v && *v && std::string(v) != "0";
}

void PrintTo(const Scene& c, std::ostream* os) { *os << c.name; }

class Golden : public ::testing::TestWithParam<Scene> {};

}  // namespace

TEST_P(Golden, MatchesTheCommittedPicture) {
    const Scene& scene = GetParam();
    // rfind with position 0 can match only at the start, so this is a prefix test. A machine
    // without the font skips the text scenes instead of failing them.
    if (std::string(scene.name).rfind("text_", 0) == 0 && !std::filesystem::exists(TtfTextRenderer::kDefaultFontPath))
        GTEST_SKIP() << "fonts-noto-cjk is not installed";
    // Declared before the renderer and the draw list, so the textures the list refers to are
    // destroyed after both.
    Assets assets;
    auto r = CreateRenderer(RendererKind::Software, kSize, kSize);
    ASSERT_TRUE(r);
    DrawList list;
    scene.draw(list, assets);
    if (HasFatalFailure()) return;
    r->BeginFrame(Hex("#17161d"));
    r->Draw(list);
    std::vector<Color32> px;
    ASSERT_TRUE(r->ReadPixels(px));
    r->EndFrame();

    std::string path = kGoldenDir + "/" + scene.name + ".png";
    if (UpdateMode()) {
        std::filesystem::create_directories(kGoldenDir);
        ASSERT_TRUE(WriteImageFile(path, px.data(), kSize, kSize));
        // Ends as skipped, so a run that rewrote the pictures is not taken for one that compared
        // them.
        GTEST_SKIP() << "rewrote " << path;
    }
    int w = 0, h = 0, n = 0;
    // The 4 asks for RGBA whatever the file holds, which gives the four bytes per pixel that the
    // copy below counts on; n only reports the file's own channel count.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr) << "no golden picture " << path << ": run with QUELT_UPDATE_GOLDEN=1, look at it, commit it";
    std::vector<Color32> golden(size_t(w) * size_t(h));
    std::memcpy(golden.data(), data, golden.size() * 4);
    stbi_image_free(data);
    // Compare looks at pixel counts alone, and a 64 x 256 picture has as many as a 128 x 128 one,
    // so both sides are checked here.
    ASSERT_EQ(w, kSize);
    ASSERT_EQ(h, kSize);

    ImageDiff d = Compare(px, golden, scene.threshold);
    // Exactly the allowed number still passes: with the default, 80 differing pixels are accepted
    // and 81 fail.
    if (d.differing > scene.allowed) {
        std::string out = std::string(QUELT_BUILD_DIR) + "/golden_failures";
        std::filesystem::create_directories(out);
        WriteImageFile(out + "/" + scene.name + ".png", px.data(), kSize, kSize);
        ADD_FAILURE() << scene.name << ": " << d.differing << " pixels differ by more than " << scene.threshold
                      << " (max " << d.maxDiff << "); this run's picture is in " << out;
    }
}

INSTANTIATE_TEST_SUITE_P(Drawing, Golden, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<Scene>& info) { return std::string(info.param.name); });
