/*
 * Runs Dear ImGui through DebugGui and checks that a frame becomes usable draw-list data and that
 * pointer state becomes clicks. Frame() does one whole GUI frame; the click test calls it in
 * sequence because press and release fall in separate frames, and g_ButtonCentre carries the
 * button's position to the next call.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include "engine/assets/Texture2D.h"
#include "engine/gui/DebugGui.h"
#include "engine/render/DrawList.h"

using namespace engine;

namespace {

// Builds one frame with a window holding a button; true when the button reported a click.
ImVec2 g_ButtonCentre;

bool Frame(DebugGui& gui, DrawList& out, Vector2 pointer, bool down) {
    gui.SetPointer(pointer, down);
    gui.NewFrame(1 / 60.f, 400, 300);
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::SetNextWindowSize(ImVec2(200, 100));
    ImGui::Begin("Console");
    ImGui::Text("hello 你好");
    bool clicked = ImGui::Button("Shot", ImVec2(80, 30));
    ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    g_ButtonCentre = ImVec2((a.x + b.x) / 2, (a.y + b.y) / 2);
    ImGui::End();
    out.Clear();
    gui.Render(out);
    return clicked;
}

TEST(DebugGui, DrawsIntoADrawListWithItsFontAtlas) {
    DebugGui gui;
    EXPECT_EQ(DebugGui::Current(), &gui);
    DrawList dl;
    Frame(gui, dl, {-1, -1}, false);
    ASSERT_FALSE(dl.Commands().empty());
    bool textured = false;
    for (auto& c : dl.Commands()) {
        EXPECT_TRUE(c.clipped);
        EXPECT_GE(c.clip.x, 0);
        EXPECT_LE(c.clip.x + c.clip.w, 400);
        if (c.texture) {
            textured = true;
            EXPECT_GT(c.texture->Width(), 0);
        }
        ASSERT_LE(c.firstIndex + c.indexCount, dl.Indices().size());
    }
    EXPECT_TRUE(textured);
    // The cast turns a negative index into a huge one, so it fails the check too.
    for (int i : dl.Indices()) ASSERT_LT(size_t(i), dl.Vertices().size());
}

TEST(DebugGui, PointerPressAndReleaseClicksAButton) {
    DebugGui gui;
    DrawList dl;
    // This frame only lays the window out and records the button's centre, with the pointer
    // outside the window.
    Frame(gui, dl, {-1, -1}, false);
    Vector2 at{g_ButtonCentre.x, g_ButtonCentre.y};
    EXPECT_FALSE(Frame(gui, dl, at, false));
    EXPECT_FALSE(Frame(gui, dl, at, true)) << "a button fires on release";
    EXPECT_TRUE(Frame(gui, dl, at, false));
    EXPECT_TRUE(gui.WantsPointer());
    // Pressed on the button, released elsewhere: no click.
    Frame(gui, dl, at, true);
    // The window covers x 10 to 210 and y 10 to 110, so this point is off the window as well as
    // the button, and the GUI no longer wants the pointer.
    EXPECT_FALSE(Frame(gui, dl, {300, 250}, false));
    EXPECT_FALSE(gui.WantsPointer());
}

TEST(DebugGui, AMissingFontFallsBackToTheBuiltInOne) {
    DebugGui gui("/nonexistent/font.ttf");
    DrawList dl;
    Frame(gui, dl, {-1, -1}, false);
    EXPECT_FALSE(dl.Commands().empty());
}

}  // namespace
