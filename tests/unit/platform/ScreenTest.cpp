/*
 * Exercises the engine-wide Screen state: size, orientation, density and copying the size from an
 * SDL window. The Screen calls are static, so the fixture builds an Engine before each test body
 * for them to act on. Within a test, later expectations build on the values set earlier.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/platform/Screen.h"
#include "TestSupport.h"

using namespace engine;

namespace {

// The screen is the engine's: each test starts from the default one.
class ScreenTest : public ::testing::Test {
protected:
    Engine engine{std::make_unique<ManualClock>()};
};

TEST_F(ScreenTest, OrientationFollowsTheSizeUntilTheDeviceSaysOtherwise) {
    struct Case {
        int w, h;
        ScreenOrientation expected;
    };
    // A square counts as portrait; one more pixel of width, 801 x 800, makes it landscape.
    for (auto c : {Case{1080, 1920, ScreenOrientation::Portrait}, Case{1920, 1080, ScreenOrientation::LandscapeLeft},
                   Case{800, 800, ScreenOrientation::Portrait}, Case{801, 800, ScreenOrientation::LandscapeLeft}}) {
        Screen::SetSize(c.w, c.h);
        EXPECT_EQ(Screen::Width(), c.w);
        EXPECT_EQ(Screen::Height(), c.h);
        EXPECT_STREQ(ScreenOrientationName(Screen::Orientation()), ScreenOrientationName(c.expected))
            << c.w << " x " << c.h;
    }
    Screen::SetOrientation(ScreenOrientation::PortraitUpsideDown);
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::PortraitUpsideDown);
    // Clearing the override falls back to the size, still 801 x 800 from the last case above, so
    // reordering the cases changes the answer expected here.
    Screen::SetOrientation(std::nullopt);
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::LandscapeLeft);
}

TEST_F(ScreenTest, RefusesNonsenseValues) {
    Screen::SetSize(640, 480);
    Screen::SetDpi(220);
    testsupport::LogRecorder log;
    Screen::SetSize(0, 480);
    Screen::SetSize(640, -1);
    Screen::SetDpi(0);
    Screen::SetPixelsPerPoint(-2);
    EXPECT_EQ(Screen::Width(), 640);
    EXPECT_EQ(Screen::Height(), 480);
    EXPECT_EQ(Screen::Dpi(), 220);
    // No accepted value was set in this test, so 1 is the default that survived the refused -2.
    EXPECT_EQ(Screen::PixelsPerPoint(), 1);
    EXPECT_TRUE(log.Has(LogType::Warning, "0 x 480"));
    EXPECT_FALSE(Screen::SyncFromWindow(nullptr));
}

TEST_F(ScreenTest, SyncsFromAnSdlWindow) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* w = SDL_CreateWindow("t", 0, 0, 360, 640, SDL_WINDOW_HIDDEN);
    ASSERT_NE(w, nullptr) << SDL_GetError();
    EXPECT_TRUE(Screen::SyncFromWindow(w));
    EXPECT_EQ(Screen::Width(), 360);
    EXPECT_EQ(Screen::Height(), 640);
    EXPECT_EQ(Screen::PixelsPerPoint(), 1);
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::Portrait);
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
