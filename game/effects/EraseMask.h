#pragma once
// A scratch card on a raw image: a private copy of the picture loses a disc of pixels under the
// pointer while it is pressed; successive drag samples are joined by a quadratic curve so that a
// fast stroke leaves no gaps. From the first stroke on, the cleared share is polled five times a
// second; at `rate` percent the mask hides its object and raises its end event.
//
// The texture must have one pixel per layout unit and the image a centred pivot.
#include <functional>
#include <memory>
#include <vector>

#include "engine/assets/Texture2D.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine { class Reflector; }

namespace quelt {

class EraseMask : public engine::Behaviour,
                  public engine::IPointerDownHandler,
                  public engine::IDragHandler,
                  public engine::IPointerUpHandler {
public:
    // Settings and scene references (from the template).
    engine::Ref<engine::RawImage> uiTex;
    int brushSize = 50;  // brush radius in texture pixels
    int rate = 90;       // percent of all pixels that completes the card

    // State others may read.
    bool isStartEraser = false;
    bool isEndEraser = false;
    double fate = 0;  // the last polled percentage

    // Set by code; either may be empty.
    std::function<void()> eraserStartEvent;
    std::function<void()> eraserEndEvent;

    // Working state.
    engine::Ref<engine::Texture2D> tex;        // the picture before preparation
    std::unique_ptr<engine::Texture2D> MyTex;  // the copy that is scratched
    int mWidth = 0;
    int mHeight = 0;
    float maxColorA = 0;
    float colorA = 0;
    bool twoPoints = false;
    engine::Vector2 lastPos;
    engine::Vector2 penultPos;
    float radius = 12;
    float distance = 1;

    void Awake() override;

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;

    // The curve from `mid` to `end` pulled towards `start`: segments + 1 points.
    static std::vector<engine::Vector2> Beizier(engine::Vector2 start, engine::Vector2 mid, engine::Vector2 end,
                                                int segments);
    // The percentage as polled: cleared / all * 100, to 2 decimals, halves to even.
    static double RoundedPercent(float cleared, float all);

    // Clears the brush disc at a screen point (what a press or drag sample does at each point).
    void Scratch(engine::Vector2 screenPoint);
    // One poll of the cleared percentage.
    void CheckPercent();

    bool IsPrepared() const { return MyTex != nullptr; }

    void Reflect(engine::Reflector& r);

private:
    void Prepare();
    void MarkChanged();
    long long m_AppliedFrame = -1;
};

}  // namespace quelt
