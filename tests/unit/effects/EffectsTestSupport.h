#pragma once
// Shared by the effects tests: an engine on a manual clock with a 1080 x 1920 root canvas at
// scale 1 (world origin = screen centre) and an event system, procedural textures, and objects
// built inactive so that settings are in place before Awake, as a template would have them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Texture2D.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "tests/unit/core/EngineFixture.h"
#include "tests/unit/ui/UiTestSupport.h"

namespace fxtest {
using namespace engine;

// Opaque, every pixel a different colour; `transparentEvery` > 0 makes every n-th pixel clear.
inline std::unique_ptr<Texture2D> PatternTexture(int w, int h, int transparentEvery = 0) {
    std::vector<Color32> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t i = size_t(y) * size_t(w) + size_t(x);
            uint8_t a = (transparentEvery > 0 && i % size_t(transparentEvery) == 0) ? 0 : 255;
            px[i] = {uint8_t(x * 7), uint8_t(y * 5), uint8_t((x + y) * 3), a};
        }
    return std::make_unique<Texture2D>(w, h, std::move(px));
}

// Alpha of the pixel at (x, y) counted from the lower left corner (UI orientation).
inline uint8_t AlphaUp(const Texture2D& t, int x, int y) { return t.GetPixel32(x, t.Height() - 1 - y).a; }

inline int CountAlpha(const Texture2D& t, bool clear) {
    int n = 0;
    for (const Color32& c : t.GetPixels32()) n += (c.a == 0) == clear;
    return n;
}

inline PointerEventData At(Vector2 screen) {
    PointerEventData d;
    d.position = screen;
    return d;
}

class EffectsTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        canvasGo = GameObject::Create("Canvas");
        canvas = canvasGo->AddComponent<Canvas>();
        canvas->SetScreenSize({1080, 1920});
        events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        m_Feed = engine.AddPhaseHook(FramePhase::Input, [this] {
            if (EventSystem* es = EventSystem::Current()) es->ProcessPointers(m_Pending);
        });
    }
    // One frame in which the event system sees these pointer samples (none: every pointer is let go).
    void FrameWith(std::vector<PointerRecord> samples) {
        m_Pending = std::move(samples);
        Frame();
        m_Pending.clear();
    }
    // An inactive child of the canvas, centred on `centre` (world units), of the given size.
    GameObject* Inactive(const std::string& name, Vector2 centre, Vector2 size) {
        GameObject* go = GameObject::Create(name, canvasGo->GetTransform());
        go->SetActive(false);
        go->GetRectTransform()->SetSizeDelta(size);
        go->GetRectTransform()->SetPosition({centre.x, centre.y, 0});
        return go;
    }
    // Screen pixels of a world point (scale 1, 1080 x 1920).
    static Vector2 ScreenOf(Vector2 world) { return world + Vector2{540, 960}; }

    std::vector<std::unique_ptr<Texture2D>> textures;  // outlive the objects that show them
    GameObject* canvasGo = nullptr;
    Canvas* canvas = nullptr;
    EventSystem* events = nullptr;
    std::vector<PointerRecord> m_Pending;
    PhaseHook m_Feed;
};

}  // namespace fxtest
