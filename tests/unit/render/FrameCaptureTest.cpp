// Reading the frame the player draws anyway, at the end of its drawing, on a headless player: the
// pixels are those of the scene, a reader asking again gets the next frame, and a reader whose
// owner has gone is not called.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/assets/Texture2D.h"
#include "engine/render/ScreenCapture.h"
#include "engine/runtime/Player.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

using namespace engine;

namespace {

// Fixture with a headless 64 x 32 player whose scene is a canvas holding one red box.
class FrameCapture : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerOptions o;
        o.headless = true;
        o.width = 64, o.height = 32;
        player = std::make_unique<Player>(o);
        GameObject* root = GameObject::Create("Canvas");
        root->AddComponent<Canvas>();
        GameObject* box = GameObject::Create("Box", root->GetTransform());
        box->GetRectTransform()->SetSizeDelta({20, 10});
        // Off centre in both directions, so a capture flipped in one of two drawing paths would
        // not match the other. Whole-pixel edges leave no partly covered pixels: the box is
        // exactly 20 x 10 = 200 red ones.
        box->GetRectTransform()->SetPosition({-10, 4, 0});
        box->AddComponent<RawImage>()->SetColor({1, 0, 0, 1});
    }
    void TearDown() override { player.reset(); }

    std::unique_ptr<Player> player;
};

TEST_F(FrameCapture, AReaderGetsTheDrawnFrameOnceAndAsksAgainForTheNext) {
    GameObject* owner = GameObject::Create("Owner");
    std::vector<std::vector<Color32>> frames;
    // Spelled out as std::function because the lambda passes itself on when it asks again, which
    // auto would not allow.
    std::function<void(const ScreenCapture::FramePixels&)> read = [&](const ScreenCapture::FramePixels& f) {
        ASSERT_EQ(f.width, 64);
        ASSERT_EQ(f.height, 32);
        // Copies all 64 x 32 = 2048 pixels out, so the comparisons below do not depend on f.pixels
        // staying valid after the call.
        frames.emplace_back(f.pixels, f.pixels + size_t(f.width) * size_t(f.height));
        // Only the first call asks again, so the third frame below has no reader left. A request
        // made here has to wait for the next frame, not be answered in the current one.
        if (frames.size() == 1) ScreenCapture::ReadEndOfFrame(owner, read);
    };
    ASSERT_TRUE(ScreenCapture::ReadEndOfFrame(owner, read));
    EXPECT_TRUE(frames.empty()) << "read when the frame is drawn, not when asked";
    player->Frame();
    ASSERT_EQ(frames.size(), 1u) << "a headless player draws the frame a reader waits for";

    Texture2D drawnApart(64, 32);
    ASSERT_TRUE(player->CaptureInto(drawnApart));
    EXPECT_EQ(frames[0], drawnApart.GetPixels32()) << "the same picture as the screen drawn apart";
    int red = 0;
    for (const Color32& c : frames[0]) red += c == Color32{255, 0, 0, 255};
    EXPECT_EQ(red, 200) << "the scene is in the frame";

    player->Frame();
    EXPECT_EQ(frames.size(), 2u) << "asked again from inside the reader: the next frame";
    player->Frame();
    EXPECT_EQ(frames.size(), 2u) << "each request is answered once";
}

TEST_F(FrameCapture, AReaderWhoseOwnerIsGoneIsDropped) {
    GameObject* owner = GameObject::Create("Owner");
    int calls = 0;
    ASSERT_TRUE(ScreenCapture::ReadEndOfFrame(owner, [&](const ScreenCapture::FramePixels&) { ++calls; }));
    // The request was accepted while the owner lived; destroying it at once, before the frame is
    // drawn, is what must cancel the call.
    Object::DestroyImmediate(owner);
    player->Frame();
    EXPECT_EQ(calls, 0);
    // With no owner at all the request is refused straight away.
    EXPECT_FALSE(ScreenCapture::ReadEndOfFrame(nullptr, [&](const ScreenCapture::FramePixels&) { ++calls; }));
}

}  // namespace
