// The desktop window for a phone screen larger than the desktop: scaled down to fit, keeping the
// phone's shape, while the game still lays out and draws at the phone's size and pointer positions
// arrive in the phone's pixels. Runs on SDL's dummy video driver (a 1024 x 768 desktop).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <vector>

#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Player.h"

using namespace engine;

namespace {

TEST(FitWindow, ScalesDownToTheUsableAreaKeepingTheShape) {
    struct Case {
        const char* name;
        int w, h, usableW, usableH, margin;
        WindowSize expected;
    } cases[] = {
        {"fits as it is", 540, 960, 1920, 1200, 48, {540, 960}},
        {"tall phone on a laptop", 1080, 2340, 1920, 1200, 48, {532, 1152}},
        {"tall phone on a small desktop", 1080, 2340, 1280, 800, 48, {347, 752}},
        {"wide screen limited by the width", 4000, 1000, 1280, 800, 0, {1280, 320}},
        {"exactly the usable area", 1232, 752, 1280, 800, 48, {1232, 752}},
        {"square into a portrait area", 2000, 2000, 600, 1000, 0, {600, 600}},
        {"no usable area known", 1080, 2340, 0, 0, 48, {1080, 2340}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowSize got = FitWindow(c.w, c.h, c.usableW, c.usableH, c.margin);
        EXPECT_EQ(got, c.expected) << got.width << " x " << got.height;
        // The shape stays, to the pixel of rounding.
        EXPECT_NEAR(double(got.width) / got.height, double(c.w) / c.h, 1.0 / got.height + 1e-9);
    }
}

TEST(KeepShape, FollowsTheSideTheUserDraggedMost) {
    struct Case {
        const char* name;
        WindowSize was, now, expected;
    } cases[] = {
        {"wider", {270, 480}, {360, 482}, {360, 640}},
        {"taller", {270, 480}, {271, 960}, {540, 960}},
        {"both, the width more", {270, 480}, {540, 600}, {540, 960}},
        {"already the shape", {270, 480}, {540, 960}, {540, 960}},
        {"nothing known before", {0, 0}, {300, 100}, {300, 533}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowSize got = KeepShape(540, 960, c.was, c.now);
        EXPECT_EQ(got, c.expected) << got.width << " x " << got.height;
    }
}

SDL_Window* TheWindow() {
    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id); w && std::strcmp(SDL_GetWindowTitle(w), "fit test") == 0) return w;
    return nullptr;
}

void PushClick(SDL_Window* window, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(window);
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = x;
    e.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

TEST(DesktopWindow, ATallPhoneIsScaledToTheDesktopAndPointersArriveInItsPixels) {
    PlayerOptions options;
    options.width = 1080;
    options.height = 2340;
    options.title = "fit test";
    Player player(options);
    ASSERT_TRUE(player.GetRenderer());
    SDL_Window* window = TheWindow();
    ASSERT_TRUE(window);
    SDL_Rect usable;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    EXPECT_LE(wh, usable.h);
    EXPECT_LE(ww, usable.w);
    EXPECT_LT(wh, 2340);
    EXPECT_NEAR(double(ww) / wh, 1080.0 / 2340.0, 1.0 / wh);
    // The game lays out and draws at the phone's size.
    EXPECT_EQ(Screen::Width(), 1080);
    EXPECT_EQ(Screen::Height(), 2340);
    player.Frame();
    Renderer& r = *player.GetRenderer();
    EXPECT_EQ(r.OutputWidth(), 1080);
    EXPECT_EQ(r.OutputHeight(), 2340);
    r.BeginFrame(Color(1, 0, 0, 1));
    std::vector<Color32> px;
    ASSERT_TRUE(r.ReadPixels(px));
    EXPECT_EQ(px.size(), 1080u * 2340u);
    r.EndFrame();

    // Clicks in window points reach the input in the phone's pixels (y up).
    float pixelsPerPoint = 2340.f / float(wh);
    struct Click {
        int x, y;
        Vector2 expected;
    } clicks[] = {
        {ww / 2, wh / 2, {540, 2339 - 1170}},
        {0, 0, {0, 2339}},
        {ww - 1, wh - 1, {1079, 0}},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(testing::Message() << "window point " << c.x << ", " << c.y);
        PushClick(window, c.x, c.y);
        player.Frame();
        Vector2 p = Input::MousePosition();
        EXPECT_NEAR(p.x, c.expected.x, pixelsPerPoint + 1);
        EXPECT_NEAR(p.y, c.expected.y, pixelsPerPoint + 1);
    }

    // A resize by the user keeps the phone's shape, and the game's screen stays.
    SDL_SetWindowSize(window, ww - 30, wh - 4);
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.event = SDL_WINDOWEVENT_RESIZED;
    resized.window.windowID = SDL_GetWindowID(window);
    resized.window.data1 = ww - 30;
    resized.window.data2 = wh - 4;
    ASSERT_EQ(SDL_PushEvent(&resized), 1);
    player.Frame();
    int nw = 0, nh = 0;
    SDL_GetWindowSize(window, &nw, &nh);
    EXPECT_EQ(nw, ww - 30);
    EXPECT_NEAR(double(nw) / nh, 1080.0 / 2340.0, 1.0 / nh);
    EXPECT_EQ(Screen::Width(), 1080);
    EXPECT_EQ(Screen::Height(), 2340);
}

}  // namespace
