#pragma once
// A scroll view: content dragged inside a viewport, with elastic or clamped edges and inertia.
// Disabling the component mid-drag stops scrolling; enabling it again while the finger is still
// down picks the drag up from where the finger is then, so the view keeps following it.
#include <functional>
#include <vector>

#include "engine/ui/EventSystem.h"

namespace engine {

class Reflector;

class ScrollRect : public Behaviour, public IInitializePotentialDragHandler, public IBeginDragHandler,
                   public IDragHandler, public IEndDragHandler {
public:
    void Reflect(Reflector& r);
    enum class MovementType { Unrestricted, Elastic, Clamped };
    using Listener = std::function<void(Vector2)>;

    RectTransform* GetContent() const { return m_Content.Get(); }
    void SetContent(RectTransform* c) { m_Content = c; }
    RectTransform* GetViewport() const;  // its own rect when none is set
    void SetViewport(RectTransform* v) { m_Viewport = v; }
    bool GetHorizontal() const { return m_Horizontal; }
    void SetHorizontal(bool on) { m_Horizontal = on; }
    bool GetVertical() const { return m_Vertical; }
    void SetVertical(bool on) { m_Vertical = on; }
    MovementType GetMovementType() const { return m_Movement; }
    void SetMovementType(MovementType m) { m_Movement = m; }
    float GetElasticity() const { return m_Elasticity; }
    void SetElasticity(float seconds) { m_Elasticity = std::max(0.001f, seconds); }
    bool GetInertia() const { return m_Inertia; }
    void SetInertia(bool on) { m_Inertia = on; }
    // Fraction of the velocity kept after one second.
    float GetDecelerationRate() const { return m_Deceleration; }
    void SetDecelerationRate(float r) { m_Deceleration = Mathf::Clamp01(r); }
    Vector2 GetVelocity() const { return m_Velocity; }
    void SetVelocity(Vector2 v) { m_Velocity = v; }
    void StopMovement() { m_Velocity = {}; }
    bool IsDragging() const { return m_Dragging; }

    // 0..1 per axis: 0 shows the left / bottom end of the content, 1 the right / top end.
    Vector2 GetNormalizedPosition() const;
    void SetNormalizedPosition(Vector2 n);
    void AddOnValueChanged(Listener fn) { if (fn) m_OnChanged.push_back(std::move(fn)); }

    void OnInitializePotentialDrag(PointerEventData&) override { m_Velocity = {}; }
    void OnBeginDrag(PointerEventData& d) override;
    void OnDrag(PointerEventData& d) override;
    void OnEndDrag(PointerEventData&) override { m_Dragging = false; }
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    struct Bounds {
        Vector2 min, max;
        Vector2 Size() const { return max - min; }
    };
    Bounds ContentBounds() const;  // in the viewport's local units
    Bounds ViewBounds() const;
    // How far the content must move to come back inside the limits.
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentPosition(Vector2 p);
    void StartDrag(Vector2 screenPoint);
    void NotifyIfChanged();

    Ref<RectTransform> m_Content, m_Viewport;
    bool m_Horizontal = true, m_Vertical = true;
    MovementType m_Movement = MovementType::Elastic;
    float m_Elasticity = 0.1f;
    bool m_Inertia = true;
    float m_Deceleration = 0.135f;
    Vector2 m_Velocity;
    bool m_Dragging = false;
    Vector2 m_PointerStart, m_ContentStart, m_PrevPosition;
    Vector2 m_LastNotified{-1e9f, -1e9f};
    std::vector<Listener> m_OnChanged;
};

}  // namespace engine
