/*
 * Sizes and places UI rectangles: rows, columns and grids of children, plus rects that fit
 * themselves to their content. A rebuild first collects the active objects with an enabled group
 * or fitter under a root, then handles the horizontal axis completely before the vertical one. For
 * each axis, groups total up their needs from the deepest level upward, and sizes and positions
 * are then handed out from the top down. The totals stored in the first step are what the second
 * step and the LayoutUtility queries read, so the order cannot be swapped. A flat list of numbers
 * describing the layout inputs is kept per root and compared to decide whether a rebuild is needed
 * at all.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {
float Axis(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }

// A disabled or inactive element counts as absent, so its sizes and its ignoreLayout flag have no
// effect.
const LayoutElement* ElementOf(const RectTransform* rt) {
    auto* e = rt->GetGameObject()->GetComponent<LayoutElement>();
    return e && e->IsActiveAndEnabled() ? e : nullptr;
}

const LayoutGroup* GroupOf(const RectTransform* rt) {
    auto* g = rt->GetGameObject()->GetComponent<LayoutGroup>();
    return g && g->IsActiveAndEnabled() ? g : nullptr;
}

// Takes the largest wish rather than the sum, since the graphics of one object share one rect.
// Starting at 0 matches the convention that 0 means no preference.
float GraphicPreferred(const RectTransform* rt, int axis) {
    float best = 0;
    for (Graphic* g : rt->GetGameObject()->GetComponents<Graphic>())
        if (g->IsActiveAndEnabled()) best = std::max(best, Axis(g->GetPreferredSize(), axis));
    return best;
}
}  // namespace

// ---- LayoutUtility

namespace LayoutUtility {
// A negative value in the element means "not set" and falls through to the group; 0 is a real
// answer and stops the search. The group's total is whatever its last CalculateLayoutInput stored
// for this axis, so it must have run before this is asked.
float GetMinSize(const RectTransform* rt, int axis) {
    if (const LayoutElement* e = ElementOf(rt)) {
        float v = axis == 0 ? e->minWidth : e->minHeight;
        if (v >= 0) return v;
    }
    const LayoutGroup* g = GroupOf(rt);
    return g ? g->TotalMin(axis) : 0.f;
}

// An explicit preferred size on the element overrides both group and graphics, but the result
// never drops below the minimum. Without one the largest candidate wins: a group total of 80, a
// graphic asking 120 and a minimum of 100 give 120.
float GetPreferredSize(const RectTransform* rt, int axis) {
    float min = GetMinSize(rt, axis);
    if (const LayoutElement* e = ElementOf(rt)) {
        float v = axis == 0 ? e->preferredWidth : e->preferredHeight;
        if (v >= 0) return std::max(v, min);
    }
    const LayoutGroup* g = GroupOf(rt);
    float pref = g ? g->TotalPreferred(axis) : 0.f;
    return std::max({pref, GraphicPreferred(rt, axis), min});
}

float GetFlexibleSize(const RectTransform* rt, int axis) {
    if (const LayoutElement* e = ElementOf(rt)) {
        float v = axis == 0 ? e->flexibleWidth : e->flexibleHeight;
        if (v >= 0) return v;
    }
    const LayoutGroup* g = GroupOf(rt);
    return g ? g->TotalFlexible(axis) : 0.f;
}
}  // namespace LayoutUtility

// ---- LayoutGroup

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    // Keeps the order of Children(), which is the order the groups place them in.
    std::vector<RectTransform*> out;
    for (Transform* c : GetTransform()->Children()) {
        GameObject* go = c->GetGameObject();
        if (!go->ActiveInHierarchy() || go->IsDestroying()) continue;
        auto* rt = go->GetRectTransform();
        if (const LayoutElement* e = ElementOf(rt); e && e->ignoreLayout) continue;
        out.push_back(rt);
    }
    return out;
}

// Takes the content size without padding and returns where the content begins, measured from the
// left or top edge.
float LayoutGroup::StartOffset(int axis, float required) const {
    float padding = axis == 0 ? m_Padding.Horizontal() : m_Padding.Vertical();
    float available = Axis(GetRectTransform()->GetRect().Size(), axis);
    // Negative when the content does not fit; centred content then sticks out evenly on both sides
    // of the padded area instead of only at the far end.
    float surplus = available - (required + padding);
    // The alignment value is read as a 3 by 3 table, row by row, giving factors 0, 0.5 and 1. With
    // 200 available, 100 required and padding of 10 on each side, the surplus is 80 and a centred
    // block starts at 10 + 40 = 50.
    int col = int(m_Alignment) % 3, row = int(m_Alignment) / 3;
    float align = (axis == 0 ? col : row) * 0.5f;
    return (axis == 0 ? m_Padding.left : m_Padding.top) + surplus * align;
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
    // Positions run from the parent's left edge, or down from its top edge.
    child->SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos, size);
}

// ---- Horizontal / vertical

void HorizontalOrVerticalLayoutGroup::ChildSizes(RectTransform* child, int axis, float& min, float& pref,
                                                  float& flex) const {
    // A child whose size is not controlled is measured at its present size, so it can neither
    // shrink nor grow, only be moved.
    if (!m_Control[axis]) {
        min = pref = Axis(child->GetRect().Size(), axis);
        flex = 0;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        pref = LayoutUtility::GetPreferredSize(child, axis);
        flex = LayoutUtility::GetFlexibleSize(child, axis);
    }
    // Expanding gives even an inflexible child a share of the spare space; a larger flex of its
    // own is kept.
    if (m_Expand[axis]) flex = std::max(flex, 1.f);
}

void HorizontalOrVerticalLayoutGroup::CalculateLayoutInput(int axis) {
    float padding = axis == 0 ? m_Padding.Horizontal() : m_Padding.Vertical();
    // True when this axis runs across the stacking direction: the x axis of a column or the y axis
    // of a row. Children then overlap in extent, so the largest counts instead of the sum.
    bool across = m_Vertical != (axis == 1);
    float totalMin = padding, totalPref = padding, totalFlex = 0;
    auto children = LayoutChildren();
    for (RectTransform* c : children) {
        float min, pref, flex;
        ChildSizes(c, axis, min, pref, flex);
        if (across) {
            totalMin = std::max(min + padding, totalMin);
            totalPref = std::max(pref + padding, totalPref);
            totalFlex = std::max(flex, totalFlex);
        } else {
            totalMin += min + m_Spacing;
            totalPref += pref + m_Spacing;
            totalFlex += flex;
        }
    }
    // The loop added a gap after each child, one too many. Children of 50 and 30 with spacing 10
    // and total padding 20 give 20 + 60 + 40 - 10 = 110.
    if (!across && !children.empty()) {
        totalMin -= m_Spacing;
        totalPref -= m_Spacing;
    }
    m_TotalMin[axis] = totalMin;
    m_TotalPreferred[axis] = std::max(totalMin, totalPref);
    m_TotalFlexible[axis] = totalFlex;
}

// Relies on the totals CalculateLayoutInput stored for the same axis, and on this rect already
// having its final size along it.
void HorizontalOrVerticalLayoutGroup::SetLayoutAlongAxis(int axis) {
    float size = Axis(GetRectTransform()->GetRect().Size(), axis);
    float padding = axis == 0 ? m_Padding.Horizontal() : m_Padding.Vertical();
    bool across = m_Vertical != (axis == 1);
    int col = int(m_Alignment) % 3, row = int(m_Alignment) / 3;
    float align = (axis == 0 ? col : row) * 0.5f;
    auto children = LayoutChildren();
    if (across) {
        float inner = size - padding;
        for (RectTransform* c : children) {
            float min, pref, flex;
            ChildSizes(c, axis, min, pref, flex);
            // Without flex a child stops at its preferred size: with an inner size of 200, a
            // minimum of 50 and a preferred size of 120 it gets 120. With flex it fills the whole
            // 200.
            float space = std::clamp(inner, min, flex > 0 ? size : pref);
            float start = StartOffset(axis, space);
            if (m_Control[axis]) {
                SetChildAlongAxis(c, axis, start, space);
            } else {
                // The child keeps its size and is only aligned inside the space it was granted.
                float own = Axis(c->GetRect().Size(), axis);
                SetChildAlongAxis(c, axis, start + (space - own) * align, own);
            }
        }
        return;
    }
    float pos = axis == 0 ? m_Padding.left : m_Padding.top;
    float flexMul = 0;
    float surplus = size - m_TotalPreferred[axis];
    if (surplus > 0) {
        // Spare room either moves the whole block by the alignment or is shared out by flex, not
        // both. The stored total includes padding, which StartOffset adds again, so it is taken
        // off first. With a size of 300, a preferred total of 200 and flex values 1 and 3, flexMul
        // is 25 and the children gain 25 and 75.
        if (m_TotalFlexible[axis] == 0)
            pos = StartOffset(axis, m_TotalPreferred[axis] - padding);
        else
            flexMul = surplus / m_TotalFlexible[axis];
    }
    float minMaxLerp = 0;
    // How far each child goes from minimum to preferred size. Totals of 100 and 200 in a size of
    // 150 give 0.5, so a child with 20 and 60 gets 40. Below the minimum total the factor stays 0
    // and children overflow rather than shrink further. Equal totals would divide by zero; the
    // factor 0 is right there because minimum and preferred sizes coincide.
    if (m_TotalMin[axis] != m_TotalPreferred[axis])
        minMaxLerp = Mathf::Clamp01((size - m_TotalMin[axis]) / (m_TotalPreferred[axis] - m_TotalMin[axis]));
    for (RectTransform* c : children) {
        float min, pref, flex;
        ChildSizes(c, axis, min, pref, flex);
        float childSize = Mathf::Lerp(min, pref, minMaxLerp) + flex * flexMul;
        if (m_Control[axis]) {
            SetChildAlongAxis(c, axis, pos, childSize);
        } else {
            float own = Axis(c->GetRect().Size(), axis);
            SetChildAlongAxis(c, axis, pos + (childSize - own) * align, own);
        }
        // Advances by the slot, not by the child's own size, so an uncontrolled child leaves the
        // rest of its slot empty.
        pos += childSize + m_Spacing;
    }
}

// ---- Grid

void GridLayoutGroup::SetConstraintCount(int n) {
    // The count is used as a divisor when rows or columns are worked out, so it must not reach 0.
    if (n < 1) {
        Log::Warning(Str("GridLayoutGroup: constraint count must be at least 1, got ", n));
        n = 1;
    }
    m_Count = n;
    SetDirty();
}

void GridLayoutGroup::CalculateLayoutInput(int axis) {
    int n = int(LayoutChildren().size());
    float cell = Axis(m_Cell, axis), sp = Axis(m_Spacing, axis);
    float padding = axis == 0 ? m_Padding.Horizontal() : m_Padding.Vertical();
    int minCount = 1, prefCount = 1;
    if (axis == 0) {
        // Adding m_Count - 1 before the integer division rounds up: 7 children in 3 rows need (7 +
        // 2) / 3 = 3 columns. With no constraint, one column is the minimum and a roughly square
        // grid is preferred, so 7 children also ask for 3.
        if (m_Constraint == Constraint::FixedColumnCount) minCount = prefCount = m_Count;
        else if (m_Constraint == Constraint::FixedRowCount) minCount = prefCount = (n + m_Count - 1) / m_Count;
        else prefCount = int(std::ceil(std::sqrt(float(n))));
    } else {
        if (m_Constraint == Constraint::FixedColumnCount) {
            minCount = (n + m_Count - 1) / m_Count;
        } else if (m_Constraint == Constraint::FixedRowCount) {
            minCount = m_Count;
        } else {
            // The row count depends on the width, which the horizontal pass has settled by now.
            float width = GetRectTransform()->GetRect().width;
            // One spacing is added because the last cell in a row has no gap after it. With width
            // 340, padding 20, cells of 100 and spacing 10 this is 330 / 110 = 3. The small extra
            // keeps rounding from turning such an exact fit into 2.
            int perRow = std::max(1, int(std::floor((width - m_Padding.Horizontal() + m_Spacing.x + 0.001f) /
                                                   (m_Cell.x + m_Spacing.x))));
            minCount = (n + perRow - 1) / perRow;
        }
        prefCount = minCount;
    }
    minCount = std::max(minCount, 0);
    // Removes the gap after the last cell, but only if there is one, so an empty grid comes out as
    // bare padding.
    m_TotalMin[axis] = padding + (cell + sp) * float(minCount) - (minCount > 0 ? sp : 0);
    m_TotalPreferred[axis] = std::max(m_TotalMin[axis], padding + (cell + sp) * float(prefCount) - (prefCount > 0 ? sp : 0));
    m_TotalFlexible[axis] = 0;
}

// The horizontal pass only fixes cell widths. Both coordinates are set in the vertical pass, since
// an unconstrained grid also needs the final height to count its rows.
void GridLayoutGroup::SetLayoutAlongAxis(int axis) {
    auto children = LayoutChildren();
    if (axis == 0) {
        // Widths first so that content below can measure itself; positions wait for the heights.
        for (RectTransform* c : children) SetChildAlongAxis(c, 0, c->GetOffsetMin().x, m_Cell.x);
        return;
    }
    int n = int(children.size());
    if (n == 0) return;
    Rect r = GetRectTransform()->GetRect();
    int countX = 1, countY = 1;
    if (m_Constraint == Constraint::FixedColumnCount) {
        countX = m_Count;
        countY = (n + countX - 1) / countX;
    } else if (m_Constraint == Constraint::FixedRowCount) {
        countY = m_Count;
        countX = (n + countY - 1) / countY;
    } else {
        countX = std::max(1, int(std::floor((r.width - m_Padding.Horizontal() + m_Spacing.x + 0.001f) / (m_Cell.x + m_Spacing.x))));
        countY = std::max(1, int(std::floor((r.height - m_Padding.Vertical() + m_Spacing.y + 0.001f) / (m_Cell.y + m_Spacing.y))));
    }
    // Odd corner values fill from the right, and values of 2 or more fill from the bottom.
    int cornerX = int(m_Corner) % 2, cornerY = int(m_Corner) / 2;
    int perMain, actualX, actualY;
    // perMain is how many cells are filled before wrapping. The actual counts leave out unused
    // columns and rows, so that alignment works on the occupied block: 2 children where 5 columns
    // fit count as 2 columns.
    if (m_StartAxis == StartAxis::Horizontal) {
        perMain = countX;
        actualX = std::clamp(countX, 1, n);
        actualY = std::clamp(countY, 1, (n + perMain - 1) / perMain);
    } else {
        perMain = countY;
        actualY = std::clamp(countY, 1, n);
        actualX = std::clamp(countX, 1, (n + perMain - 1) / perMain);
    }
    Vector2 required{float(actualX) * m_Cell.x + float(actualX - 1) * m_Spacing.x,
                     float(actualY) * m_Cell.y + float(actualY - 1) * m_Spacing.y};
    Vector2 start{StartOffset(0, required.x), StartOffset(1, required.y)};
    for (int i = 0; i < n; ++i) {
        // Child 5 with 3 cells per row lands in column 2, row 1. Filling from the right in a grid
        // 3 columns wide mirrors that to column 0.
        int px = m_StartAxis == StartAxis::Horizontal ? i % perMain : i / perMain;
        int py = m_StartAxis == StartAxis::Horizontal ? i / perMain : i % perMain;
        if (cornerX == 1) px = actualX - 1 - px;
        if (cornerY == 1) py = actualY - 1 - py;
        SetChildAlongAxis(children[size_t(i)], 0, start.x + (m_Cell.x + m_Spacing.x) * float(px), m_Cell.x);
        SetChildAlongAxis(children[size_t(i)], 1, start.y + (m_Cell.y + m_Spacing.y) * float(py), m_Cell.y);
    }
}

// ---- ContentSizeFitter

void ContentSizeFitter::SetLayoutAlongAxis(int axis) {
    RectTransform* rt = GetRectTransform();
    FitMode m = m_Fit[axis];
    if (m == FitMode::Unconstrained) return;
    float size = m == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis) : LayoutUtility::GetPreferredSize(rt, axis);
    auto a = axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical;
    // The tolerance avoids rewriting the size for mere rounding differences.
    if (std::fabs(Axis(rt->GetRect().Size(), axis) - size) > 1e-4f) rt->SetSizeWithCurrentAnchors(a, size);
}

// ---- Rebuilding

namespace {
// Since a parent comes before its descendants, walking forward goes top-down and walking backward
// goes bottom-up.
struct Controllers {
    std::vector<RectTransform*> nodes;  // pre-order; each has a group or a fitter
};

// An inactive or dying object ends the walk for its whole subtree. An object without a controller
// does not, so groups nested below plain rects are still found. Activity is checked here once,
// which is why IsEnabled alone is enough afterwards.
void Collect(Transform* t, Controllers& out) {
    GameObject* go = t->GetGameObject();
    if (!go->ActiveInHierarchy() || go->IsDestroying()) return;
    auto* g = go->GetComponent<LayoutGroup>();
    auto* f = go->GetComponent<ContentSizeFitter>();
    if ((g && g->IsEnabled()) || (f && f->IsEnabled())) out.nodes.push_back(go->GetRectTransform());
    for (Transform* c : t->Children()) Collect(c, out);
}

void Rebuild(const Controllers& cs) {
    // Both passes finish for x before y starts, because heights can depend on widths, as in an
    // unconstrained grid.
    for (int axis = 0; axis < 2; ++axis) {
        // Deepest first: a group's totals are built from those of the groups inside it.
        for (auto it = cs.nodes.rbegin(); it != cs.nodes.rend(); ++it)
            if (auto* g = (*it)->GetGameObject()->GetComponent<LayoutGroup>(); g && g->IsEnabled())
                g->CalculateLayoutInput(axis);
        for (RectTransform* rt : cs.nodes) {
            // A rect's own size comes first; then it places its children inside it.
            if (auto* f = rt->GetGameObject()->GetComponent<ContentSizeFitter>(); f && f->IsEnabled())
                f->SetLayoutAlongAxis(axis);
            if (auto* g = rt->GetGameObject()->GetComponent<LayoutGroup>(); g && g->IsEnabled()) g->SetLayoutAlongAxis(axis);
        }
    }
}

void SignatureOfRect(const RectTransform* rt, std::vector<double>& sig) {
    Vector2 s = rt->GetRect().Size();
    // The instance ID makes swapping or replacing children visible even when all their sizes are
    // equal.
    sig.insert(sig.end(), {double(rt->GetInstanceID()), s.x, s.y});
    if (const LayoutElement* e = ElementOf(rt))
        sig.insert(sig.end(), {e->minWidth, e->minHeight, e->preferredWidth, e->preferredHeight, e->flexibleWidth,
                               e->flexibleHeight, double(e->ignoreLayout)});
    sig.push_back(GraphicPreferred(rt, 0));
    sig.push_back(GraphicPreferred(rt, 1));
}

// Everything layout reads, so that a change anywhere asks for a rebuild.
std::vector<double> Signature(const Controllers& cs) {
    std::vector<double> sig;
    for (RectTransform* rt : cs.nodes) {
        SignatureOfRect(rt, sig);
        GameObject* go = rt->GetGameObject();
        if (auto* g = go->GetComponent<LayoutGroup>(); g && g->IsEnabled()) {
            sig.push_back(double(g->SettingsVersion()));
            auto children = g->LayoutChildren();
            sig.push_back(double(children.size()));
            for (RectTransform* c : children) SignatureOfRect(c, sig);
        }
        if (auto* f = go->GetComponent<ContentSizeFitter>(); f && f->IsEnabled()) sig.push_back(double(f->SettingsVersion()));
    }
    return sig;
}

// Keyed by the root's instance ID and shared by both rebuild functions.
std::unordered_map<int, std::vector<double>>& Signatures() {
    static std::unordered_map<int, std::vector<double>> s;
    return s;
}
}  // namespace

namespace LayoutRebuilder {
// Rebuilds without comparing, then records the resulting state so that the next RebuildIfDirty on
// the same root does not repeat the work unless something changed.
void ForceRebuildLayoutImmediate(RectTransform* root) {
    if (!root) {
        Log::Error("LayoutRebuilder: ForceRebuildLayoutImmediate needs a rect transform");
        return;
    }
    Controllers cs;
    Collect(root, cs);
    if (cs.nodes.empty()) return;
    Rebuild(cs);
    Signatures()[root->GetInstanceID()] = Signature(cs);
}

void RebuildIfDirty(RectTransform* root) {
    if (!root) return;
    Controllers cs;
    Collect(root, cs);
    if (cs.nodes.empty()) return;
    std::vector<double> sig = Signature(cs);
    // A root seen for the first time gets an empty entry, which cannot equal the non-empty
    // signature, so its first call rebuilds. The reference stays valid during the rebuild because
    // unordered_map does not move its elements when others are inserted.
    auto& stored = Signatures()[root->GetInstanceID()];
    if (sig == stored) return;
    Rebuild(cs);
    // Taken afresh because the rebuild itself changes rect sizes that are part of the signature;
    // storing the earlier one would make the next call see a difference and rebuild again.
    stored = Signature(cs);
}
}  // namespace LayoutRebuilder

}  // namespace engine
