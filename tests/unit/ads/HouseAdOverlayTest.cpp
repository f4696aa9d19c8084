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
#include "engine/ui/Text.h"
#include "host/admob/HouseAdOverlay.h"

namespace {
using namespace engine;

// The screen size is static state that outlives a test, so teardown puts 1080 x 1920 back for
// whatever runs next. The engine runs on a manual clock, so no time passes while the layout is
// measured.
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
        // The scaler gives screen pixels per layout unit, so dividing by it turns the screen into
        // canvas units. At a scale of 1, a 1080 x 1920 screen gives a half size of 540 x 960.
        float scale = root->GetComponent<CanvasScaler>()->ComputeScaleFactor(screen);
        Vector2 half = screen * (0.5f / scale);  // the canvas's half size in layout units
        for (const char* part : {"Card", "Close"}) {
            // The cast gives null both for a missing child and for one without a rect transform,
            // and the assertion names the part in either case.
            auto* rt = dynamic_cast<RectTransform*>(root->GetTransform()->Find(part));
            ASSERT_TRUE(rt) << part;
            Vector2 at = rt->GetAnchoredPosition(), size = rt->GetSizeDelta();
            // The position is taken as the part's centre, measured from the middle of the canvas.
            // A part 200 wide at x = 400 spans 300 to 500, which fits a half width of 540.
            EXPECT_TRUE(at.x - size.x / 2 >= -half.x && at.x + size.x / 2 <= half.x && at.y - size.y / 2 >= -half.y &&
                        at.y + size.y / 2 <= half.y)
                << part << " leaves the " << screen.x << " x " << screen.y << " screen (canvas " << 2 * half.x << " x "
                << 2 * half.y << ")";
        }
        // Each overlay goes before the next shape is set, so the next pass measures one built for
        // its own screen size.
        Object::DestroyImmediate(root);
    }
}

// The words around the video come from the game's text source, in the player's language; an id
// the source lacks keeps the English.
TEST_F(HouseAdOverlayShapes, WordsComeInThePlayersLanguage) {
    // A missing child reads as "(none)", so the comparison fails with a readable value instead of
    // following a null pointer.
    auto text = [](GameObject* root, const char* path) {
        auto* t = root->GetTransform()->Find(path);
        return t ? t->GetGameObject()->GetComponent<Text>()->GetText() : std::string("(none)");
    };
    struct Case {
        bool source;
        const char* kind;
        const char* countdown;
    } cases[] = {{false, "Watch to the end for your reward", "Reward in 5 s"}, {true, "看完即可获得奖励", "5秒后获得奖励"}};
    for (auto c : cases) {
        // With no source the English words are expected. With one, the text under id 518 carries a
        // {0} that the overlay fills with the seconds, so 5 gives "5秒后获得奖励".
        host::admob::HouseAdOverlay::SetTextSource(c.source ? host::admob::HouseAdOverlay::TextSource(
                                                                  [](const std::string& id) -> std::string {
                                                                      if (id == "517") return "看完即可获得奖励";
                                                                      if (id == "518") return "{0}秒后获得奖励";
                                                                      return "";
                                                                  })
                                                            : nullptr);
        host::admob::HouseAdOverlay* video = host::admob::HouseAdOverlay::PlayVideo(true, 5, {}, {}, "Video");
        ASSERT_TRUE(video);
        EXPECT_EQ(text(video->GetGameObject(), "Kind"), c.kind);
        EXPECT_EQ(text(video->GetGameObject(), "Countdown"), c.countdown);
        Object::DestroyImmediate(video->GetGameObject());
    }
    // The source is set on the class, not on one overlay, so it must be cleared or later tests
    // would get these words.
    host::admob::HouseAdOverlay::SetTextSource(nullptr);
}

}  // namespace
