/*
 * Scratches half of a foil card with a simulated finger, then draws the canvas in software and
 * checks the picture as well as the mask's own progress. Pointer records placed in pending reach
 * the event system through a hook in the Input phase of each frame, and the mask erases the foil
 * from the events that follow. Once the stroke is over, the draw list is built, drawn and read
 * back, and the picture is also saved as a PNG in the build directory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "game/effects/EraseMask.h"
#include "tests/unit/effects/EffectsTestSupport.h"

using namespace engine;
using namespace fxtest;
using quelt::EraseMask;
namespace fs = std::filesystem;

namespace {

// A phone-shaped screen at half size: the canvas scaler halves layout units into pixels.
class ScratchCardPictureTest : public enginetest::EngineTest {
protected:
    // This is half of the 1080 x 1920 reference in both directions, so the scale factor is 0.5
    // whichever side the scaler goes by.
    static constexpr int kW = 540, kH = 960;
    void SetUp() override {
        GameObject* root = GameObject::Create("UIRoot");
        canvas = root->AddComponent<Canvas>();
        root->AddComponent<CanvasScaler>()->SetReferenceResolution({1080, 1920});
        canvas->SetScreenSize({float(kW), float(kH)});
        events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        // The hook reads pending anew in each frame. A test therefore fills it before Frame() and
        // has to clear it afterwards, or the same records are delivered again.
        feed = engine.AddPhaseHook(FramePhase::Input, [this] { events->ProcessPointers(pending); });
        rootT = root->GetTransform();
    }
    GameObject* Panel(const std::string& name, Vector2 size, Transform* parent) {
        GameObject* go = GameObject::Create(name, parent);
        go->GetRectTransform()->SetSizeDelta(size);
        return go;
    }
    // Screen pixels of a layout point of the root (origin at the centre).
    Vector2 ScreenOf(Vector2 layout) const {
        // Layout (-380, 200) becomes (-190, 100) + (270, 480) = (80, 580), with y counted upward.
        return layout * canvas->GetScaleFactor() + Vector2{kW / 2.0f, kH / 2.0f};
    }

    Canvas* canvas = nullptr;
    EventSystem* events = nullptr;
    Transform* rootT = nullptr;
    std::vector<PointerRecord> pending;
    // The components get raw pointers to these textures. Adding to the vector moves only the
    // unique_ptrs, so those pointers stay valid.
    std::vector<std::unique_ptr<Texture2D>> textures;
    PhaseHook feed;
};

// The prize under the foil: warm stripes and a ring.
std::unique_ptr<Texture2D> PrizeTexture(int w, int h) {
    auto t = std::make_unique<Texture2D>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float dx = float(x - w / 2), dy = float(y - h / 2);
            float r = std::sqrt(dx * dx + dy * dy);
            bool ring = r > 90 && r < 130;
            bool stripe = ((x + y) / 24) % 2 == 0;
            Color32 c = ring ? Color32{200, 30, 40, 255} : stripe ? Color32{250, 200, 60, 255} : Color32{240, 160, 40, 255};
            t->SetPixel32(x, y, c);
        }
    return t;
}

// Silver foil with a faint diamond grain and a darker rim.
std::unique_ptr<Texture2D> FoilTexture(int w, int h) {
    auto t = std::make_unique<Texture2D>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int grain = ((x / 6 + y / 6) % 2) * 10;
            bool rim = x < 8 || y < 8 || x >= w - 8 || y >= h - 8;
            uint8_t v = uint8_t(rim ? 120 : 180 + grain);
            // Blue is 8 above red in the rim (120, 128) and in the grain (180, 188 or 190, 198);
            // the last check of the test recognises the foil by this.
            t->SetPixel32(x, y, {v, v, uint8_t(v + 8), 255});
        }
    return t;
}

TEST_F(ScratchCardPictureTest, HalfScratchedCard) {
    auto renderer = CreateRenderer(RendererKind::Software, kW, kH);
    ASSERT_NE(renderer, nullptr);
    textures.push_back(PrizeTexture(800, 480));
    textures.push_back(FoilTexture(800, 480));

    GameObject* table = Panel("Table", {1080, 1920}, rootT);
    table->AddComponent<Image>()->SetColor({0.16f, 0.35f, 0.25f, 1});
    GameObject* prize = Panel("Prize", {800, 480}, table->GetTransform());
    prize->AddComponent<RawImage>()->SetTexture(textures[0].get());
    GameObject* card = Panel("Card", {800, 480}, table->GetTransform());
    // The card is inactive while the mask is added, so uiTex is set before the component is
    // enabled.
    card->SetActive(false);
    auto* foil = card->AddComponent<RawImage>();
    foil->SetTexture(textures[1].get());
    auto* mask = card->AddComponent<EraseMask>();
    mask->uiTex = foil;
    card->SetActive(true);

    // A zig-zag stroke over the left half, one drag sample per frame, as a finger gives them.
    pending = {uitest::TouchDown(1, ScreenOf({-380, 200}))};
    Frame();
    for (int i = 1; i <= 40; ++i) {
        float t = float(i) / 40;
        // The y term is a triangle wave: i = 10 gives t * 4 = 1 and y = 200, i = 20 gives a
        // remainder of 0 and y = -200. After peaks at 10 and 30 the stroke ends at (-10, -200),
        // where the finger is lifted.
        Vector2 p{-380 + 370 * t, 200 - 400 * std::fabs(std::fmod(t * 4, 2.0f) - 1)};
        pending = {uitest::TouchMove(1, ScreenOf(p))};
        Frame();
    }
    pending = {uitest::TouchUp(1, ScreenOf({-10, -200}))};
    Frame();
    pending.clear();
    Frame();
    ASSERT_TRUE(mask->isStartEraser);
    EXPECT_GT(mask->fate, 15);
    EXPECT_LT(mask->fate, 60) << "half scratched, not finished";
    EXPECT_TRUE(card->ActiveSelf());

    DrawList list;
    Canvas::BuildAllDrawLists(list, {float(kW), float(kH)});
    renderer->BeginFrame(Color::Black());
    renderer->Draw(list);
    std::vector<Color32> px;
    ASSERT_TRUE(renderer->ReadPixels(px));
    renderer->EndFrame();
    fs::create_directories(fs::path(QUELT_BUILD_DIR) / "screenshots");
    ASSERT_TRUE(WriteImageFile((fs::path(QUELT_BUILD_DIR) / "screenshots" / "scratch_card.png").string(), px.data(),
                               kW, kH));

    auto at = [&](Vector2 layout) {
        Vector2 s = ScreenOf(layout);
        // The pixel rows run from the top while y runs from the bottom: y = 580 lies in row 960 -
        // 1 - 580 = 379.
        return px[size_t(kH - 1 - int(s.y)) * kW + size_t(s.x)];
    };
    Color32 scratched = at({-380, 200});  // where the stroke began: the prize shows through
    // The spot lies outside the ring, so red is 250 or 240 and blue 60 or 40. Foil has at least
    // 128 in blue and would fail the second check.
    EXPECT_GT(scratched.r, 200);
    EXPECT_LT(scratched.b, 90);
    Color32 untouched = at({250, 100});  // the right half is still foil
    EXPECT_NEAR(int(untouched.r), int(untouched.b) - 8, 2);
    EXPECT_GT(untouched.r, 150);
}

}  // namespace
