/*
 * Drives the interactive widgets from pointer events and setter calls. Selectable derives a state
 * from its flags and pushes the matching tint to its target graphic; Button, Toggle and Slider add
 * their own value and listeners on top. Toggle and Slider route value changes through a private
 * Set, which stores the value and refreshes the visuals before listeners run. A Toggle and its
 * ToggleGroup call each other: the toggle registers and reports being switched on, and the group
 * switches the others off. Listener lists are copied before they are run.
 */
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

// ---- Selectable

void Selectable::Awake() {
    if (!m_Target) m_Target = GetComponent<Graphic>();
}

bool Selectable::IsInteractable() const { return m_Interactable && CanvasGroup::AllowsInteraction(GetGameObject()); }

// The order of the tests is the priority: a disabled widget shows as disabled even while pressed,
// and a pressed one shows as pressed although it is also hovered.
Selectable::State Selectable::CurrentState() const {
    if (!IsInteractable()) return State::Disabled;
    if (m_Pressed) return State::Pressed;
    if (m_Hovered) return State::Highlighted;
    return State::Normal;
}

void Selectable::OnDisable() {
    // Cleared here so that a press or hover from before the disable does not show again when the
    // widget is enabled.
    m_Hovered = m_Pressed = false;
    if (Graphic* g = m_Target.Get()) g->SetTransitionTint(Color::White());
}

void Selectable::OnPointerDown(PointerEventData&) {
    // Only the press is refused. Hover is still tracked while not interactable, so a widget that
    // becomes interactable under the pointer goes straight to Highlighted.
    if (!IsInteractable()) return;
    m_Pressed = true;
    ApplyTransition();
}

void Selectable::ApplyTransition() {
    Graphic* g = m_Target.Get();
    if (!g) return;
    switch (CurrentState()) {
        case State::Normal: g->SetTransitionTint(m_Colors.normal); break;
        case State::Highlighted: g->SetTransitionTint(m_Colors.highlighted); break;
        case State::Pressed: g->SetTransitionTint(m_Colors.pressed); break;
        case State::Disabled: g->SetTransitionTint(m_Colors.disabled); break;
    }
}

// ---- Button

void Button::AddOnClick(Listener fn) {
    // Calling an empty std::function throws, so it is kept out of the list that Press runs.
    if (!fn) {
        Log::Warning(Str("Button \"", GetGameObject()->GetName(), "\": empty click listener ignored"));
        return;
    }
    m_OnClick.push_back(std::move(fn));
}

void Button::OnPointerClick(PointerEventData& d) {
    if (d.button != PointerButton::Left) return;
    Press();
}

void Button::Press() {
    // Checked here and not in OnPointerClick, so that calls from code obey the same rule as
    // clicks.
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    m_OnClickCalls.Invoke();
    auto calls = m_OnClick;  // a listener may add listeners
    for (auto& fn : calls) fn();
}

// ---- Toggle

void Toggle::SetGroup(ToggleGroup* g) {
    if (ToggleGroup* old = m_Group.Get()) old->Unregister(this);
    m_Group = g;
    if (g) {
        g->Register(this);
        if (m_IsOn) g->NotifyOn(this);
    }
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

// Setting the current state again does nothing. With notify false only this toggle's listeners
// stay quiet: the toggles that the group switches off still report to theirs.
void Toggle::Set(bool on, bool notify) {
    ToggleGroup* g = m_Group.Get();
    // In a group that must keep one on, the last one on cannot be switched off.
    if (!on && m_IsOn && g && !g->GetAllowSwitchOff()) {
        bool another = false;
        for (Toggle* t : g->ActiveToggles()) another = another || t != this;
        if (!another) return;
    }
    if (on == m_IsOn) return;
    m_IsOn = on;
    UpdateGraphic();
    // Runs after m_IsOn is stored and before this toggle's listeners, so they already see the
    // others off.
    if (on && g) g->NotifyOn(this);
    if (notify) {
        auto calls = m_OnChanged;
        for (auto& fn : calls) fn(on);
    }
}

void Toggle::Awake() {
    Selectable::Awake();
    if (ToggleGroup* g = m_Group.Get()) {
        g->Register(this);
        if (m_IsOn) g->NotifyOn(this);
    }
    UpdateGraphic();
}

void Toggle::UpdateGraphic() {
    if (Graphic* g = m_Graphic.Get()) g->SetEnabled(m_IsOn);
}

void Toggle::OnPointerClick(PointerEventData& d) {
    if (d.button != PointerButton::Left || !IsActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!m_IsOn);
}

void Toggle::OnDestroy() {
    if (ToggleGroup* g = m_Group.Get()) g->Unregister(this);
}

void ToggleGroup::Register(Toggle* t) {
    // Drops references that no longer resolve and an earlier entry for the same toggle, so
    // registering twice, as SetGroup and then Awake may do, leaves one entry.
    std::erase_if(m_Toggles, [t](const Ref<Toggle>& r) { return !r || r.Get() == t; });
    m_Toggles.emplace_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
    std::erase_if(m_Toggles, [t](const Ref<Toggle>& r) { return !r || r.Get() == t; });
}

void ToggleGroup::NotifyOn(Toggle* on) {
    // Works on a copy because the listeners called below may register or unregister toggles.
    auto toggles = m_Toggles;
    for (auto& r : toggles)
        if (Toggle* t = r.Get(); t && t != on && t->GetIsOn()) {
            // Switched off directly: the group rule would otherwise refuse while it looks for another.
            t->m_IsOn = false;
            t->UpdateGraphic();
            auto calls = t->m_OnChanged;
            for (auto& fn : calls) fn(false);
        }
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (auto& r : m_Toggles)
        if (Toggle* t = r.Get(); t && t->GetIsOn()) out.push_back(t);
    return out;
}

void ToggleGroup::SetAllTogglesOff() {
    bool keep = m_AllowOff;
    // Lifted for the loop, since Toggle::Set would otherwise refuse to switch off the last one,
    // then put back.
    m_AllowOff = true;
    for (Toggle* t : ActiveToggles()) t->SetIsOn(false);
    m_AllowOff = keep;
}

// ---- Slider

void Slider::SetRange(float min, float max) {
    if (!(max >= min)) {
        Log::Warning(Str("Slider \"", GetGameObject()->GetName(), "\": range ", min, "..", max, " is reversed; swapped"));
        std::swap(min, max);
    }
    m_Min = min;
    m_Max = max;
    // Fits the current value into the new range and tells listeners if it moved: a value of 0 with
    // the range 2..10 becomes 2.
    Set(m_Value, true);
}

float Slider::GetNormalizedValue() const {
    if (m_Max == m_Min) return 0;
    return Mathf::InverseLerp(m_Min, m_Max, m_Value);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
    // NaN never equals the stored value, so if kept it would count as a change on each call.
    if (std::isnan(v)) v = m_Min;
    v = Mathf::Clamp(v, m_Min, m_Max);
    if (m_Whole) v = std::round(v);
    bool changed = v != m_Value;
    m_Value = v;
    // Runs even when the value is unchanged, because the range may have moved under it.
    UpdateVisuals();
    if (changed && notify) {
        auto calls = m_OnChanged;
        for (auto& fn : calls) fn(v);
    }
}

void Slider::UpdateVisuals() {
    float n = GetNormalizedValue();
    int a = Axis();
    // Sets the anchors along the slider's axis to lo..hi and spans the parent fully across it. At
    // n = 0.25 the fill covers 0..0.25, or 0.75..1 when reversed.
    auto set = [a](RectTransform* rt, float lo, float hi) {
        Vector2 mn = rt->GetAnchorMin(), mx = rt->GetAnchorMax();
        Vector2 nmn = a == 0 ? Vector2{lo, 0} : Vector2{0, lo};
        Vector2 nmx = a == 0 ? Vector2{hi, 1} : Vector2{1, hi};
        if (mn != nmn) rt->SetAnchorMin(nmn);
        if (mx != nmx) rt->SetAnchorMax(nmx);
    };
    if (RectTransform* f = m_Fill.Get()) {
        if (Reversed()) set(f, 1 - n, 1);
        else set(f, 0, n);
    }
    if (RectTransform* h = m_Handle.Get()) {
        float at = Reversed() ? 1 - n : n;
        set(h, at, at);
    }
}

void Slider::UpdateFromPointer(const PointerEventData& d) {
    RectTransform* area = nullptr;
    // The value is measured along the parent in which the handle, or else the fill, moves.
    if (RectTransform* h = m_Handle.Get()) area = static_cast<RectTransform*>(h->GetParent());
    else if (RectTransform* f = m_Fill.Get()) area = static_cast<RectTransform*>(f->GetParent());
    if (!area) area = GetRectTransform();
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, d.position, &local)) return;
    Rect r = area->GetRect();
    float size = Axis() == 0 ? r.width : r.height;
    if (size <= 0) return;
    // Local x runs from r.x, not from 0: with r.x = -100, width 200 and local.x = 50, n is 150 /
    // 200 = 0.75, or 0.25 once reversed.
    float n = Mathf::Clamp01(((Axis() == 0 ? local.x - r.x : local.y - r.y)) / size);
    SetNormalizedValue(Reversed() ? 1 - n : n);
}

void Slider::OnPointerDown(PointerEventData& d) {
    Selectable::OnPointerDown(d);
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    UpdateFromPointer(d);
}

void Slider::OnDrag(PointerEventData& d) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    UpdateFromPointer(d);
}

}  // namespace engine
