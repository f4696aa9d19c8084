/*
 * Moves a content rect inside a viewport by dragging and, after release, by inertia and a pull
 * back to the edges. Drag events place the content relative to where the drag began, while the
 * per-frame update measures velocity during a drag and spends it afterwards. Both ask the same
 * calculation how far the content is out of bounds, in the viewport's local units. Listeners are
 * told the normalized position when it has changed.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

namespace {
// Pulling past an edge moves less and less: the stretch never exceeds the view's size.
float RubberDelta(float overStretch, float viewSize) {
    // With a view of 100, a pull of 100 gives (1 - 1 / 1.55) * 100, about 35.5.
    if (viewSize <= 0) return 0;
    float sign = overStretch < 0 ? -1.f : 1.f;
    return (1 - 1 / (std::fabs(overStretch) * 0.55f / viewSize + 1)) * viewSize * sign;
}

// Critically damped approach to `target`, reaching it in about `smoothTime` seconds.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // Never overshoot.
    if ((target - current > 0) == (out > target)) {
        // The velocity then comes out as zero; the division needs dt above zero, which LateUpdate
        // checks first.
        out = target;
        velocity = (out - target) / dt;
    }
    return out;
}

float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
}  // namespace

RectTransform* ScrollRect::GetViewport() const {
    RectTransform* v = m_Viewport.Get();
    return v ? v : GetRectTransform();
}

void ScrollRect::OnEnable() { m_Dragging = false; }

void ScrollRect::OnDisable() {
    m_Dragging = false;
    m_Velocity = {};
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    Rect r = GetViewport()->GetRect();
    return {r.Min(), r.Max()};
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
    RectTransform* c = m_Content.Get();
    if (!c) return ViewBounds();
    Vector3 corners[4];
    c->GetWorldCorners(corners);
    RectTransform* view = GetViewport();
    Vector2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (auto& w : corners) {
        Vector3 l = view->InverseTransformPoint(w);
        lo = {std::min(lo.x, l.x), std::min(lo.y, l.y)};
        hi = {std::max(hi.x, l.x), std::max(hi.y, l.y)};
    }
    // Content smaller than the view stays where its pivot puts it.
    Bounds b{lo, hi};
    Bounds v = ViewBounds();
    Vector2 pivot = c->GetPivot();
    for (int a = 0; a < 2; ++a) {
        // Padding the box to the view's size makes the pivot decide where it settles: content 60
        // wide in a view of 100 with pivot 0.25 gains 10 on the left and 30 on the right.
        float excess = At(v.Size(), a) - At(b.Size(), a);
        if (excess > 0) {
            At(b.min, a) -= excess * At(pivot, a);
            At(b.max, a) += excess * (1 - At(pivot, a));
        }
    }
    return b;
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (m_Movement == MovementType::Unrestricted) return offset;
    Bounds c = ContentBounds(), v = ViewBounds();
    bool on[2] = {m_Horizontal, m_Vertical};
    for (int a = 0; a < 2; ++a) {
        if (!on[a]) continue;
        float mn = At(c.min, a) + At(delta, a), mx = At(c.max, a) + At(delta, a);
        // A view of 0..100 and content of -150..50 leave a gap of 50 at the right, so the offset
        // is +50.
        if (mn > At(v.min, a)) At(offset, a) = At(v.min, a) - mn;
        else if (mx < At(v.max, a)) At(offset, a) = At(v.max, a) - mx;
    }
    return offset;
}

void ScrollRect::SetContentPosition(Vector2 p) {
    RectTransform* c = m_Content.Get();
    if (!c) return;
    Vector2 cur = c->GetAnchoredPosition();
    if (!m_Horizontal) p.x = cur.x;
    if (!m_Vertical) p.y = cur.y;
    if (p != cur) c->SetAnchoredPosition(p);
}

void ScrollRect::StartDrag(Vector2 screenPoint) {
    RectTransform* c = m_Content.Get();
    if (!c) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(GetViewport(), screenPoint, &local)) return;
    m_PointerStart = local;
    m_ContentStart = c->GetAnchoredPosition();
    m_Velocity = {};
    m_Dragging = true;
}

void ScrollRect::OnBeginDrag(PointerEventData& d) {
    if (d.button != PointerButton::Left || !IsActiveAndEnabled()) return;
    // From the press, so that the content follows the finger without losing the drag threshold.
    StartDrag(d.pressPosition);
}

void ScrollRect::OnDrag(PointerEventData& d) {
    if (d.button != PointerButton::Left || !IsActiveAndEnabled()) return;
    if (!m_Dragging) {
        // Enabled again mid-drag (or never saw the start): follow the finger from here.
        StartDrag(d.position);
        return;
    }
    RectTransform* c = m_Content.Get();
    if (!c) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(GetViewport(), d.position, &local)) return;
    // Measured from the start of the drag rather than added up per event, so limits applied to one
    // event do not build up in the next.
    Vector2 pos = m_ContentStart + (local - m_PointerStart);
    Vector2 offset = CalculateOffset(pos - c->GetAnchoredPosition());
    pos += offset;
    if (m_Movement == MovementType::Elastic) {
        Bounds v = ViewBounds();
        // pos is now at the edge, so subtracting the damped stretch puts the content outside
        // again, by less than the finger pulled.
        if (offset.x != 0) pos.x -= RubberDelta(offset.x, v.Size().x);
        if (offset.y != 0) pos.y -= RubberDelta(offset.y, v.Size().y);
    }
    SetContentPosition(pos);
}

void ScrollRect::LateUpdate() {
    RectTransform* c = m_Content.Get();
    if (!c) return;
    float dt = Time::UnscaledDeltaTime();
    Vector2 offset = CalculateOffset({});
    if (!m_Dragging && dt > 0 && (offset != Vector2{} || m_Velocity != Vector2{})) {
        Vector2 pos = c->GetAnchoredPosition();
        for (int a = 0; a < 2; ++a) {
            // The spring takes an axis only while it is out of bounds, and works with inertia off
            // too.
            if (m_Movement == MovementType::Elastic && At(offset, a) != 0) {
                float v = At(m_Velocity, a);
                At(pos, a) = SmoothDamp(At(pos, a), At(pos, a) + At(offset, a), v, m_Elasticity, dt);
                if (std::fabs(v) < 1) v = 0;
                At(m_Velocity, a) = v;
            } else if (m_Inertia) {
                // Raising to dt makes the decay independent of frame rate: at 0.135, 1000 units
                // per second fall to about 367 after half a second.
                At(m_Velocity, a) *= std::pow(m_Deceleration, dt);
                if (std::fabs(At(m_Velocity, a)) < 1) At(m_Velocity, a) = 0;
                At(pos, a) += At(m_Velocity, a) * dt;
            } else {
                At(m_Velocity, a) = 0;
            }
        }
        if (m_Movement == MovementType::Clamped) {
            // The earlier offset was for the old position; the step just taken may have crossed an
            // edge, and the velocity must end there.
            offset = CalculateOffset(pos - c->GetAnchoredPosition());
            pos += offset;
            if (offset.x != 0) m_Velocity.x = 0;
            if (offset.y != 0) m_Velocity.y = 0;
        }
        SetContentPosition(pos);
    }
    if (m_Dragging && m_Inertia && dt > 0) {
        Vector2 now = c->GetAnchoredPosition();
        Vector2 v = (now - m_PrevPosition) / dt;
        // Blending evens out jerky movement: a frame of 0.02 s takes a fifth of the new velocity,
        // one of 0.1 s or more all of it.
        m_Velocity = Vector2::Lerp(m_Velocity, v, std::min(1.f, dt * 10));
    }
    // Must follow the move above and run without a drag too, so that the next drag measures one
    // frame's movement, not a jump.
    m_PrevPosition = c->GetAnchoredPosition();
    NotifyIfChanged();
}

Vector2 ScrollRect::GetNormalizedPosition() const {
    Bounds c = ContentBounds(), v = ViewBounds();
    Vector2 n;
    for (int a = 0; a < 2; ++a) {
        float range = At(c.Size(), a) - At(v.Size(), a);
        // With nothing to scroll the division is avoided: the answer is 1 if the content starts
        // before the view does, else 0.
        if (range <= 1e-4f) At(n, a) = At(v.min, a) > At(c.min, a) + 1e-4f ? 1.f : 0.f;
        else At(n, a) = (At(v.min, a) - At(c.min, a)) / range;
    }
    return n;
}

void ScrollRect::SetNormalizedPosition(Vector2 n) {
    RectTransform* c = m_Content.Get();
    if (!c) return;
    Bounds cb = ContentBounds(), v = ViewBounds();
    Vector2 pos = c->GetAnchoredPosition();
    bool on[2] = {m_Horizontal, m_Vertical};
    for (int a = 0; a < 2; ++a) {
        if (!on[a]) continue;
        float range = At(cb.Size(), a) - At(v.Size(), a);
        if (range <= 0) continue;
        // With a view of 0..100, content 300 long and n at 0.25, the content's low edge is wanted
        // at -50; the position shifts by the difference.
        float wantMin = At(v.min, a) - Mathf::Clamp01(At(n, a)) * range;
        At(pos, a) += wantMin - At(cb.min, a);
    }
    SetContentPosition(pos);
    m_Velocity = {};
    NotifyIfChanged();
}

void ScrollRect::NotifyIfChanged() {
    Vector2 n = GetNormalizedPosition();
    if (std::fabs(n.x - m_LastNotified.x) < 1e-6f && std::fabs(n.y - m_LastNotified.y) < 1e-6f) return;
    bool first = m_LastNotified.x < -1e8f;
    m_LastNotified = n;
    if (first) return;  // the starting position is not a change
    // Copied because a listener may add another while being called, which could reallocate the
    // vector under the loop. The value is stored beforehand, so setting the same position from a
    // listener does not recurse.
    auto calls = m_OnChanged;
    for (auto& fn : calls) fn(n);
}

}  // namespace engine
