#pragma once
// A headless frame loop with the debug GUI, as the player runs it: the GUI frame begins in the
// input phase (after the pointer is set), behaviours draw into it, and the render phase draws
// every root canvas and the GUI with the software renderer.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gui/DebugGui.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"

namespace diagtest {
using namespace engine;

class GuiHarness : public ::testing::Test {
protected:
    static constexpr Color kClear{0.09f, 0.086f, 0.114f, 1};

    // A half-size phone screen by default: fast enough for many frames of the software renderer.
    explicit GuiHarness(int width = 540, int height = 960) : kWidth(width), kHeight(height) {
        Log::SetEcho(false);
        Screen::SetSize(kWidth, kHeight);
        renderer = CreateRenderer(RendererKind::Software, kWidth, kHeight);
        inputHook = engine.AddPhaseHook(FramePhase::Input, [this] {
            gui.SetPointer(pointer, pressed);
            gui.NewFrame(Time::UnscaledDeltaTime(), kWidth, kHeight);
        });
        renderHook = engine.AddPhaseHook(FramePhase::Render, [this] {
            DrawList list;
            Canvas::BuildAllDrawLists(list, {float(kWidth), float(kHeight)});
            gui.Render(list);
            lastCommands = list.Commands().size();
            if (!renderer) return;
            renderer->BeginFrame(kClear);
            renderer->Draw(list);
            renderer->EndFrame();
        });
    }
    ~GuiHarness() override {
        Log::SetEcho(true);
    }

    void Frame() { engine.StepFrame(1.0f / 60); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Press and release at a point in GUI pixels (y down), a frame each, as a finger would.
    void Click(Vector2 at) {
        pointer = at;
        Frame();
        pressed = true;
        Frame();
        pressed = false;
        Frame();
    }
    // The pixels of the next frame, read after everything of it is drawn.
    std::vector<Color32> NextFramePixels() {
        std::vector<Color32> px;
        renderer->RunBeforePresent([&px](Renderer& r) { r.ReadPixels(px); });
        Frame();
        return px;
    }

    const int kWidth;
    const int kHeight;
    Engine engine{std::make_unique<ManualClock>()};
    DebugGui gui;
    std::unique_ptr<Renderer> renderer;
    Vector2 pointer{-100, -100};
    bool pressed = false;
    size_t lastCommands = 0;
    PhaseHook inputHook, renderHook;
};

inline bool RegionIs(const std::vector<Color32>& px, int width, Rect r, Color32 c) {
    for (int y = int(r.y); y < int(r.y + r.height); ++y)
        for (int x = int(r.x); x < int(r.x + r.width); ++x)
            if (!(px[size_t(y) * size_t(width) + size_t(x)] == c)) return false;
    return true;
}

}  // namespace diagtest
