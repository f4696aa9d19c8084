#pragma once
// Interactive widgets: the Selectable base (interactable flag, colour tint transition), Button,
// Toggle with ToggleGroup, and Slider. A CanvasGroup above with interactable off disables them
// without stopping ray casts (they still block what lies behind).
#include <functional>
#include <vector>

#include "engine/templates/Reflection.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Reflector;

struct ColorBlock {
    Color normal = Color::White();
    Color highlighted{0.96f, 0.96f, 0.96f, 1};
    Color pressed{0.78f, 0.78f, 0.78f, 1};
    Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Behaviour, public IPointerEnterHandler, public IPointerExitHandler,
                   public IPointerDownHandler, public IPointerUpHandler {
public:
    void Reflect(Reflector& r);
    enum class State { Normal, Highlighted, Pressed, Disabled };

    bool GetInteractable() const { return m_Interactable; }
    void SetInteractable(bool on) { m_Interactable = on; ApplyTransition(); }
    // Interactable itself and not switched off by any CanvasGroup above.
    bool IsInteractable() const;
    Graphic* GetTargetGraphic() const { return m_Target.Get(); }
    void SetTargetGraphic(Graphic* g) { m_Target = g; ApplyTransition(); }
    const ColorBlock& GetColors() const { return m_Colors; }
    void SetColors(const ColorBlock& c) { m_Colors = c; ApplyTransition(); }
    State CurrentState() const;

    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override { ApplyTransition(); }
    void OnPointerEnter(PointerEventData&) override { m_Hovered = true; ApplyTransition(); }
    void OnPointerExit(PointerEventData&) override { m_Hovered = false; ApplyTransition(); }
    void OnPointerDown(PointerEventData&) override;
    void OnPointerUp(PointerEventData&) override { m_Pressed = false; ApplyTransition(); }

protected:
    void ApplyTransition();
    Ref<Graphic> m_Target;
    ColorBlock m_Colors;
    bool m_Interactable = true;
    bool m_Hovered = false;
    bool m_Pressed = false;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    void Reflect(Reflector& r);
    using Listener = std::function<void()>;
    void AddOnClick(Listener fn);
    void RemoveAllOnClick() { m_OnClick.clear(); }
    int OnClickCount() const { return int(m_OnClick.size()); }
    void OnPointerClick(PointerEventData&) override;
    void Press();  // what a click does, for code and tests

private:
    std::vector<Listener> m_OnClick;
    CallList m_OnClickCalls;  // set by templates; run before the listeners added by code
};

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    void Reflect(Reflector& r);
    using Listener = std::function<void(bool)>;
    bool GetIsOn() const { return m_IsOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    void AddOnValueChanged(Listener fn) { if (fn) m_OnChanged.push_back(std::move(fn)); }
    // Shown while on (enabled), hidden while off.
    Graphic* GetGraphic() const { return m_Graphic.Get(); }
    void SetGraphic(Graphic* g) { m_Graphic = g; UpdateGraphic(); }
    ToggleGroup* GetGroup() const { return m_Group.Get(); }
    void SetGroup(ToggleGroup* g);

    // A group and a state set by a template take effect as SetGroup would give them.
    void Awake() override;
    void OnPointerClick(PointerEventData&) override;
    void OnDestroy() override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void UpdateGraphic();
    bool m_IsOn = false;
    Ref<Graphic> m_Graphic;
    Ref<ToggleGroup> m_Group;
    std::vector<Listener> m_OnChanged;
};

// At most one toggle on; with allowSwitchOff false, exactly one once any is on.
class ToggleGroup : public Behaviour {
public:
    void Reflect(Reflector& r);
    bool GetAllowSwitchOff() const { return m_AllowOff; }
    void SetAllowSwitchOff(bool on) { m_AllowOff = on; }
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff();

private:
    friend class Toggle;
    void Register(Toggle* t);
    void Unregister(Toggle* t);
    void NotifyOn(Toggle* t);
    std::vector<Ref<Toggle>> m_Toggles;
    bool m_AllowOff = false;
};

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    void Reflect(Reflector& r);
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
    using Listener = std::function<void(float)>;

    float GetValue() const { return m_Value; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float GetMinValue() const { return m_Min; }
    float GetMaxValue() const { return m_Max; }
    void SetRange(float min, float max);
    bool GetWholeNumbers() const { return m_Whole; }
    void SetWholeNumbers(bool on) { m_Whole = on; SetValue(m_Value); }
    float GetNormalizedValue() const;
    void SetNormalizedValue(float n) { SetValue(Mathf::Lerp(m_Min, m_Max, n)); }
    Direction GetDirection() const { return m_Direction; }
    void SetDirection(Direction d) { m_Direction = d; UpdateVisuals(); }
    // The fill stretches from the start edge of its parent to the value; the handle sits at the value.
    void SetFillRect(RectTransform* r) { m_Fill = r; UpdateVisuals(); }
    void SetHandleRect(RectTransform* r) { m_Handle = r; UpdateVisuals(); }
    void AddOnValueChanged(Listener fn) { if (fn) m_OnChanged.push_back(std::move(fn)); }

    void OnPointerDown(PointerEventData& d) override;
    void OnDrag(PointerEventData& d) override;
    void OnInitializePotentialDrag(PointerEventData& d) override { d.useDragThreshold = false; }

private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    void UpdateFromPointer(const PointerEventData& d);
    int Axis() const { return (m_Direction == Direction::LeftToRight || m_Direction == Direction::RightToLeft) ? 0 : 1; }
    bool Reversed() const { return m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom; }
    float m_Value = 0, m_Min = 0, m_Max = 1;
    bool m_Whole = false;
    Direction m_Direction = Direction::LeftToRight;
    Ref<RectTransform> m_Fill, m_Handle;
    std::vector<Listener> m_OnChanged;
};

}  // namespace engine
