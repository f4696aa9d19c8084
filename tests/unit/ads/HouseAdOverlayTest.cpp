// The house video and banner stand-ins lay out on every phone and tablet shape: the card and the
// close button lie wholly on the screen.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/platform/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "host/admob/HouseAdOverlay.h"

namespace {
using namespace engine;

class HouseAdOverlayShapes : public ::testing::Test {
protected:
    Engine engine{std::make_unique<ManualClock>()};
    void TearDown() override {
        engine.GetScene().DestroyAll();
        Screen::SetSize(1080, 1920);
    }
};

TEST_F(HouseAdOverlayShapes, CardAndCloseButtonStayOnTheScreen) {
    const Vector2 shapes[] = {{1080, 1920}, {1080, 2340}, {1536, 2048}, {720, 1600}, {1200, 1600}};
    for (Vector2 screen : shapes) {
        Screen::SetSize(int(screen.x), int(screen.y));
        host::admob::HouseAdOverlay* video = host::admob::HouseAdOverlay::PlayVideo(true, 5, {}, {}, "Video");
        ASSERT_TRUE(video);
        GameObject* root = video->GetGameObject();
        float scale = root->GetComponent<CanvasScaler>()->ComputeScaleFactor(screen);
        Vector2 half = screen * (0.5f / scale);  // the canvas's half size in layout units
        for (const char* part : {"Card", "Close"}) {
            auto* rt = dynamic_cast<RectTransform*>(root->GetTransform()->Find(part));
            ASSERT_TRUE(rt) << part;
            Vector2 at = rt->GetAnchoredPosition(), size = rt->GetSizeDelta();
            EXPECT_TRUE(at.x - size.x / 2 >= -half.x && at.x + size.x / 2 <= half.x && at.y - size.y / 2 >= -half.y &&
                        at.y + size.y / 2 <= half.y)
                << part << " leaves the " << screen.x << " x " << screen.y << " screen (canvas " << 2 * half.x << " x "
                << 2 * half.y << ")";
        }
        Object::DestroyImmediate(root);
    }
}

}  // namespace
