/*
 * Checks the blur behind CapturedScreen on small synthetic pictures, and then the component that
 * captures the screen, blurs it and keeps the result as a texture. The blur tests need no engine,
 * as they pass plain textures to the static Blur. The component test supplies the screen through a
 * capture handler, so the pixels and the number of captures are known.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/platform/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/ui/CapturedScreen.h"

namespace quelt {
namespace {

using engine::Color32;
using engine::Texture2D;

Texture2D Filled(int w, int h, Color32 c) { return Texture2D(w, h, std::vector<Color32>(size_t(w * h), c)); }

TEST(CapturedScreenBlur, DownsampleAveragesBlocksWithoutBlur) {
    // Left half black, right half white, 8 x 4 -> 2 x 1 at downsample 4.
    std::vector<Color32> px(32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) px[size_t(y * 8 + x)] = x < 4 ? Color32{0, 0, 0, 255} : Color32{255, 255, 255, 255};
    Texture2D src(8, 4, px), dst(2, 1);
    CapturedScreen::Blur(src, dst, 4, 0, 0);
    EXPECT_EQ(dst.GetPixel32(0, 0), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(dst.GetPixel32(1, 0), (Color32{255, 255, 255, 255}));
}

// Three passes of radius 2 spread the point over pixels 4 to 16, inside the 21-pixel picture, so
// its borders cannot disturb the symmetry. The sum may be off by 40 because each channel is stored
// as a whole number.
TEST(CapturedScreenBlur, ABrightPointSpreadsSymmetricallyAndKeepsItsEnergy) {
    Texture2D src = Filled(21, 21, {0, 0, 0, 255});
    src.SetPixel32(10, 10, {255, 255, 255, 255});
    Texture2D dst(21, 21);
    CapturedScreen::Blur(src, dst, 1, 2, 3);
    int centre = dst.GetPixel32(10, 10).r;
    EXPECT_GT(centre, 0);
    EXPECT_LT(centre, 255) << "a blur lowers the peak";
    EXPECT_GT(dst.GetPixel32(14, 10).r, 0) << "three passes of radius 2 reach 6 pixels";
    EXPECT_EQ(dst.GetPixel32(10 - 3, 10).r, dst.GetPixel32(10 + 3, 10).r);
    EXPECT_EQ(dst.GetPixel32(10, 10 - 3).r, dst.GetPixel32(10, 10 + 3).r);
    EXPECT_GT(dst.GetPixel32(11, 10).r, dst.GetPixel32(13, 10).r) << "falls off with distance";
    long sum = 0;
    for (auto& c : dst.GetPixels32()) sum += c.r;
    EXPECT_NEAR(double(sum), 255.0, 40.0);
    EXPECT_EQ(dst.GetPixel32(0, 0).a, 255);
}

// Fails if pixels beyond the border were averaged in as black, since the edges would then turn
// darker.
TEST(CapturedScreenBlur, UniformPictureStaysUniform) {
    Texture2D src = Filled(16, 16, {40, 80, 120, 255}), dst(4, 4);
    CapturedScreen::Blur(src, dst, 4, 3, 3);
    for (auto& c : dst.GetPixels32()) EXPECT_EQ(c, (Color32{40, 80, 120, 255}));
}

TEST(CapturedScreenComponent, EnablingCapturesBlursAndShowsTheScreen) {
    engine::Engine e{std::make_unique<engine::ManualClock>()};
    engine::Screen::SetSize(64, 32);
    int captures = 0;
    engine::ScreenCapture::SetHandlers(nullptr, [&](Texture2D& into) {
        // Raised before the size check, so a capture asked for at a wrong size is counted too.
        ++captures;
        if (into.Width() != 64 || into.Height() != 32) return false;
        into.SetPixels32(std::vector<Color32>(64 * 32, Color32{200, 10, 10, 255}));
        return true;
    });
    auto* go = engine::GameObject::Create("Capture");
    // Keeps the component from being enabled on being added, so the downsample is set before the
    // first capture: 64 x 32 then becomes 16 x 8.
    go->SetActive(false);
    auto* cap = go->AddComponent<CapturedScreen>();
    cap->m_Downsample = 4;
    EXPECT_EQ(captures, 0);
    go->SetActive(true);
    EXPECT_EQ(captures, 1);
    ASSERT_NE(cap->GetTexture(), nullptr);
    EXPECT_EQ(cap->GetTexture()->Width(), 16);
    EXPECT_EQ(cap->GetTexture()->Height(), 8);
    EXPECT_EQ(cap->GetTexture()->GetPixel32(3, 3), (Color32{200, 10, 10, 255}));
    cap->SetEnabled(false);
    cap->SetEnabled(true);
    EXPECT_EQ(captures, 2) << "every enabling captures anew";
    cap->m_CaptureOnEnable = false;
    cap->SetEnabled(false);
    cap->SetEnabled(true);
    EXPECT_EQ(captures, 2);
    // Makes the next capture fail, and also drops the handler that refers to the local counter.
    engine::ScreenCapture::SetHandlers(nullptr, nullptr);
    EXPECT_FALSE(cap->Capture());
    EXPECT_NE(cap->GetTexture(), nullptr) << "a failed capture keeps the old picture";
}

}  // namespace
}  // namespace quelt
