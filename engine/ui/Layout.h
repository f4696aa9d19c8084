#pragma once
// Automatic layout: groups that place their children, elements that state their sizes, and the
// fitter that sizes a rect to its content. Layout runs in two passes per axis (horizontal first,
// so that wrapped text knows its width before heights are asked): sizes are gathered bottom-up,
// then rects are set top-down. The canvas runs it before input and drawing whenever an input
// changed (children, their sizes or settings); moving a child by hand does not count as a change.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/TextRenderer.h"
#include "engine/scene/Component.h"

namespace engine {

class Reflector;

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    float Horizontal() const { return left + right; }
    float Vertical() const { return top + bottom; }
    bool operator==(const RectOffset&) const = default;
};

// Overrides for the sizes layout sees; negative means "not set".
class LayoutElement : public Behaviour {
public:
    void Reflect(Reflector& r);
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
    bool ignoreLayout = false;
};

// What layout checks need to know of an object that its components do not tell: that it is a clue
// the player must be able to see, and that it reaches in past the screen's edge on purpose (a
// background that bleeds, a ceiling coming down, a roller waiting to roll in), so only part of it
// shows. Nothing at run time reads it; a mark covers the object's children too.
class LayoutMark : public Behaviour {
public:
    void Reflect(Reflector& r);
    bool clue = false;
    bool fromOutside = false;
    // Parts the player tells apart (a set of keys, the pieces of each row): every part of one group
    // must look different from the others in greyscale, so colour is never the only difference.
    std::string toldApart;
};

class LayoutGroup : public Behaviour {
public:
    void Reflect(Reflector& r);
    RectOffset GetPadding() const { return m_Padding; }
    void SetPadding(RectOffset p) { m_Padding = p; SetDirty(); }
    TextAnchor GetChildAlignment() const { return m_Alignment; }
    void SetChildAlignment(TextAnchor a) { m_Alignment = a; SetDirty(); }
    void SetDirty() { ++m_Settings; }

    // Sizes this group asks for along an axis (0 = horizontal, 1 = vertical), valid after a pass.
    float TotalMin(int axis) const { return m_TotalMin[axis]; }
    float TotalPreferred(int axis) const { return m_TotalPreferred[axis]; }
    float TotalFlexible(int axis) const { return m_TotalFlexible[axis]; }

    virtual void CalculateLayoutInput(int axis) = 0;
    virtual void SetLayoutAlongAxis(int axis) = 0;

    unsigned long long SettingsVersion() const { return m_Settings; }
    std::vector<RectTransform*> LayoutChildren() const;

protected:
    float StartOffset(int axis, float requiredSpaceWithoutPadding) const;
    static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size);

    RectOffset m_Padding;
    TextAnchor m_Alignment = TextAnchor::UpperLeft;
    float m_TotalMin[2] = {0, 0}, m_TotalPreferred[2] = {0, 0}, m_TotalFlexible[2] = {0, 0};
    unsigned long long m_Settings = 1;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    void Reflect(Reflector& r);
    float GetSpacing() const { return m_Spacing; }
    void SetSpacing(float s) { m_Spacing = s; SetDirty(); }
    bool GetChildControlWidth() const { return m_Control[0]; }
    void SetChildControlWidth(bool on) { m_Control[0] = on; SetDirty(); }
    bool GetChildControlHeight() const { return m_Control[1]; }
    void SetChildControlHeight(bool on) { m_Control[1] = on; SetDirty(); }
    bool GetChildForceExpandWidth() const { return m_Expand[0]; }
    void SetChildForceExpandWidth(bool on) { m_Expand[0] = on; SetDirty(); }
    bool GetChildForceExpandHeight() const { return m_Expand[1]; }
    void SetChildForceExpandHeight(bool on) { m_Expand[1] = on; SetDirty(); }

    void CalculateLayoutInput(int axis) override;
    void SetLayoutAlongAxis(int axis) override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : m_Vertical(vertical) {}
    void ChildSizes(RectTransform* child, int axis, float& min, float& pref, float& flex) const;

    bool m_Vertical;
    float m_Spacing = 0;
    bool m_Control[2] = {true, true};
    bool m_Expand[2] = {true, true};
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void Reflect(Reflector& r);
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void Reflect(Reflector& r);
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

class GridLayoutGroup : public LayoutGroup {
public:
    void Reflect(Reflector& r);
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class StartAxis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vector2 GetCellSize() const { return m_Cell; }
    void SetCellSize(Vector2 c) { m_Cell = c; SetDirty(); }
    Vector2 GetSpacing() const { return m_Spacing; }
    void SetSpacing(Vector2 s) { m_Spacing = s; SetDirty(); }
    Corner GetStartCorner() const { return m_Corner; }
    void SetStartCorner(Corner c) { m_Corner = c; SetDirty(); }
    StartAxis GetStartAxis() const { return m_StartAxis; }
    void SetStartAxis(StartAxis a) { m_StartAxis = a; SetDirty(); }
    Constraint GetConstraint() const { return m_Constraint; }
    void SetConstraint(Constraint c) { m_Constraint = c; SetDirty(); }
    int GetConstraintCount() const { return m_Count; }
    void SetConstraintCount(int n);

    void CalculateLayoutInput(int axis) override;
    void SetLayoutAlongAxis(int axis) override;

private:
    Vector2 m_Cell{100, 100};
    Vector2 m_Spacing{0, 0};
    Corner m_Corner = Corner::UpperLeft;
    StartAxis m_StartAxis = StartAxis::Horizontal;
    Constraint m_Constraint = Constraint::Flexible;
    int m_Count = 2;
};

// Sizes its own rect to what its content asks for.
class ContentSizeFitter : public Behaviour {
public:
    void Reflect(Reflector& r);
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode GetHorizontalFit() const { return m_Fit[0]; }
    void SetHorizontalFit(FitMode m) { m_Fit[0] = m; ++m_Settings; }
    FitMode GetVerticalFit() const { return m_Fit[1]; }
    void SetVerticalFit(FitMode m) { m_Fit[1] = m; ++m_Settings; }
    void SetLayoutAlongAxis(int axis);
    unsigned long long SettingsVersion() const { return m_Settings; }

private:
    FitMode m_Fit[2] = {FitMode::Unconstrained, FitMode::Unconstrained};
    unsigned long long m_Settings = 1;
};

namespace LayoutUtility {
float GetMinSize(const RectTransform* rt, int axis);
float GetPreferredSize(const RectTransform* rt, int axis);
float GetFlexibleSize(const RectTransform* rt, int axis);
}  // namespace LayoutUtility

namespace LayoutRebuilder {
// Lays out the subtree under `root` now.
void ForceRebuildLayoutImmediate(RectTransform* root);
// Lays out the subtree when anything layout depends on changed since the last time.
void RebuildIfDirty(RectTransform* root);
}  // namespace LayoutRebuilder

}  // namespace engine
