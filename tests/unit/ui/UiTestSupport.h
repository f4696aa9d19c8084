#pragma once
// Small fixture pieces shared by the UI tests: an engine with a manual clock, a root canvas,
// rect helpers, a fake text renderer and an event log.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace uitest {
using namespace engine;

// Text as a block of fixed-width glyphs: every character is pixelSize/2 wide, a line is
// pixelSize * lineSpacing tall; wrapping breaks at the wrap width.
class FakeTextRenderer : public TextRenderer {
public:
    void SetFontPath(const std::string&) override {}
    void SetFontData(std::shared_ptr<const std::string>) override {}
    void ClearCache() override { m_Textures.clear(); }
    Vector2 Measure(const TextRequest& r) override {
        int lines = 0;
        return Layout(r, lines);
    }
    TextImage Render(const TextRequest& r) override {
        requests.push_back(r);
        int lines = 0;
        Vector2 size = Layout(r, lines);
        if (size.x <= 0) return {};
        m_Textures.push_back(std::make_unique<Texture2D>(int(size.x), int(size.y)));
        return {m_Textures.back().get(), int(size.x), int(size.y), lines};
    }
    std::vector<TextRequest> requests;

private:
    static Vector2 Layout(const TextRequest& r, int& lines) {
        float glyph = r.pixelSize * 0.5f, widest = 0;
        lines = 0;
        size_t start = 0;
        while (start <= r.text.size()) {
            size_t end = r.text.find('\n', start);
            if (end == std::string::npos) end = r.text.size();
            float w = float(end - start) * glyph;
            int pieces = 1;
            if (r.wrapWidth > 0 && w > float(r.wrapWidth)) {
                int perLine = std::max(1, int(float(r.wrapWidth) / glyph));
                pieces = int((end - start + size_t(perLine) - 1) / size_t(perLine));
                w = float(perLine) * glyph;
            }
            widest = std::max(widest, w);
            lines += pieces;
            start = end + 1;
        }
        return {widest, float(lines) * r.pixelSize * r.lineSpacing};
    }
    std::vector<std::unique_ptr<Texture2D>> m_Textures;
};

// Screen pixels of a world point at scale 1 on the 1080 x 1920 screen.
inline Vector2 Screen(Vector2 world) { return world + Vector2{540, 960}; }

struct UiFixture : ::testing::Test {
    Engine engine{std::make_unique<ManualClock>()};
    GameObject* canvasGo = nullptr;
    Canvas* canvas = nullptr;
    EventSystem* events = nullptr;

    void SetUp() override {
        canvasGo = GameObject::Create("Canvas");
        canvas = canvasGo->AddComponent<Canvas>();
        canvas->SetScreenSize({1080, 1920});
        events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    }

    // A child rect centred on `centre` (world units = layout units, origin at the screen centre).
    GameObject* Box(const std::string& name, Vector2 centre, Vector2 size, Transform* parent = nullptr) {
        GameObject* go = GameObject::Create(name, parent ? parent : canvasGo->GetTransform());
        go->GetRectTransform()->SetSizeDelta(size);
        go->GetRectTransform()->SetPosition({centre.x, centre.y, 0});
        return go;
    }
    Image* ImageBox(const std::string& name, Vector2 centre, Vector2 size, Transform* parent = nullptr) {
        return Box(name, centre, size, parent)->AddComponent<Image>();
    }
};

inline PointerRecord Touch(int id, Vector2 screen, bool down, bool held, bool up) {
    PointerRecord s;
    s.id = id;
    s.position = screen;
    s.downThisFrame = down;
    s.held = held;
    s.upThisFrame = up;
    s.isTouch = true;
    return s;
}
inline PointerRecord TouchDown(int id, Vector2 p) { return Touch(id, p, true, true, false); }
inline PointerRecord TouchMove(int id, Vector2 p) { return Touch(id, p, false, true, false); }
inline PointerRecord TouchUp(int id, Vector2 p) { return Touch(id, p, false, false, true); }
// Taken away by the system, as Input reports it: up and cancelled.
inline PointerRecord TouchCancel(int id, Vector2 p) {
    PointerRecord s = Touch(id, p, false, false, true);
    s.canceled = true;
    return s;
}
inline PointerRecord Mouse(Vector2 p, bool down = false, bool held = false, bool up = false) {
    PointerRecord s;
    s.id = EventSystem::kMousePointerId;
    s.position = p;
    s.downThisFrame = down;
    s.held = held;
    s.upThisFrame = up;
    return s;
}

// Adds an EventTrigger that writes "name:Kind" for each listed kind.
inline EventTrigger* Listen(GameObject* go, std::vector<std::string>& log, std::vector<EventTriggerType> kinds) {
    static const char* kNames[] = {"Enter", "Exit", "Down", "Up", "Click", "Init", "BeginDrag", "Drag", "EndDrag", "Drop"};
    auto* t = go->GetComponent<EventTrigger>();
    if (!t) t = go->AddComponent<EventTrigger>();
    for (auto k : kinds) {
        std::string entry = go->GetName() + ":" + kNames[int(k)];
        t->AddListener(k, [&log, entry](PointerEventData&) { log.push_back(entry); });
    }
    return t;
}

inline std::vector<EventTriggerType> AllKinds() {
    using K = EventTriggerType;
    return {K::PointerEnter, K::PointerExit, K::PointerDown, K::PointerUp, K::PointerClick, K::BeginDrag, K::Drag, K::EndDrag, K::Drop};
}

// Area of the triangles of a draw list in target pixels.
inline float TriangleArea(const DrawList& dl) {
    const auto& v = dl.Vertices();
    const auto& idx = dl.Indices();
    float area = 0;
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        const DrawVertex &a = v[size_t(idx[i])], &b = v[size_t(idx[i + 1])], &c = v[size_t(idx[i + 2])];
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}
}  // namespace uitest
