/*
 * Maps layout units to screen pixels and turns the UI hierarchy into draw lists. Enabled canvases
 * enter a shared registry, from which RootCanvases picks and sorts the roots; BuildAllDrawLists
 * then draws them in that order. For each one the screen size is applied first, then pending
 * layout runs, and only then does the tree walk read positions, carrying group alpha, ray-cast
 * blocking and clip rectangles down to each graphic. The scaler supplies the pixels per unit used
 * by all these steps, and CanvasGroup answers interaction queries by climbing the parents instead.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

namespace engine {

namespace {
// The Ref can turn null while an entry is still listed, so it is tested before use and dead
// entries are pruned along the way.
struct CanvasEntry {
    Ref<Canvas> canvas;
    long long serial;
};
// A function-local static is built on first use, so the list exists no matter how early a canvas
// is enabled.
std::vector<CanvasEntry>& Registry() {
    static std::vector<CanvasEntry> r;
    return r;
}
// Only ever grows. A canvas that is disabled and enabled again gets a higher number and so moves
// behind others of equal sorting order.
long long g_Serial = 0;

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.XMin(), b.XMin()), y0 = std::max(a.YMin(), b.YMin());
    float x1 = std::min(a.XMax(), b.XMax()), y1 = std::min(a.YMax(), b.YMax());
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// Rounds to nearest after clamping, so 0.5 becomes 127.5 and then 128.
uint8_t ToByte(float v) { return uint8_t(std::lround(Mathf::Clamp01(v) * 255.f)); }
}  // namespace

void Canvas::OnEnable() {
    auto& r = Registry();
    // Dropping any earlier entry for this canvas before adding the new one keeps it listed at most
    // once.
    std::erase_if(r, [this](const CanvasEntry& e) { return !e.canvas || e.canvas.Get() == this; });
    r.push_back({Ref<Canvas>(this), ++g_Serial});
    m_EnableSerial = g_Serial;
}

void Canvas::OnDisable() {
    std::erase_if(Registry(), [this](const CanvasEntry& e) { return !e.canvas || e.canvas.Get() == this; });
}

bool Canvas::IsRootCanvas() const {
    // Starts at the parent, so the canvas does not find itself. A canvas on any ancestor makes
    // this one nested; whether that one is enabled is not tested here.
    for (Transform* t = GetTransform()->GetParent(); t; t = t->GetParent())
        if (t->GetGameObject()->GetComponent<Canvas>()) return false;
    return true;
}

float Canvas::GetScaleFactor() const {
    // An enabled scaler overrides the stored factor. It is evaluated on each call, so changes to
    // its settings take effect at once, and the result is kept in m_Last for
    // CanvasScaler::GetScaleFactor to return.
    if (auto* s = GetComponent<CanvasScaler>(); s && s->IsEnabled()) {
        s->m_Last = s->ComputeScaleFactor(m_ScreenSize);
        return s->m_Last;
    }
    return m_ScaleFactor;
}

void Canvas::SetScaleFactor(float s) {
    if (!(s > 0) || !std::isfinite(s)) {
        Log::Error(Str("Canvas: scale factor must be positive, got ", s));
        return;
    }
    m_ScaleFactor = s;
}

void Canvas::SetScreenSize(Vector2 pixels) {
    if (!(pixels.x > 0 && pixels.y > 0)) {
        Log::Error(Str("Canvas: screen size must be positive, got ", pixels.x, " x ", pixels.y));
        return;
    }
    // Nested canvases store the size too, because WorldToScreen reads it from the canvas it is
    // called on. Only a root goes on to resize its rect; at 1080 x 1920 pixels and a factor of 2
    // that rect becomes 540 x 960 units.
    m_ScreenSize = pixels;
    if (!IsRootCanvas()) return;
    RectTransform* rt = GetRectTransform();
    Vector2 size = pixels / GetScaleFactor();
    // Only touch the rect when something changed so that layout caches stay valid.
    if (rt->GetSizeDelta() != size) rt->SetSizeDelta(size);
    // A centred pivot at position zero puts the world origin in the middle of the screen, which
    // WorldToScreen and ScreenToWorld rely on.
    if (rt->GetPivot() != Vector2{0.5f, 0.5f}) rt->SetPivot({0.5f, 0.5f});
    if (rt->GetAnchoredPosition3D() != Vector3{}) rt->SetAnchoredPosition3D({});
}

Vector2 Canvas::WorldToScreen(Vector3 world) const {
    // With a 1080 x 1920 screen and a factor of 2, world (100, -50) lands on (200 + 540, -100 +
    // 960) = (740, 860).
    return world.XY() * GetScaleFactor() + m_ScreenSize * 0.5f;
}

Vector3 Canvas::ScreenToWorld(Vector2 screen) const {
    Vector2 w = (screen - m_ScreenSize * 0.5f) / GetScaleFactor();
    return {w.x, w.y, 0};
}

Rect Canvas::ScreenBounds(const RectTransform* rt) const {
    Vector3 c[4];
    rt->GetWorldCorners(c);
    // Grows a box around all four projected corners, since under rotation any of them may be the
    // outermost.
    Vector2 lo = WorldToScreen(c[0]), hi = lo;
    for (int i = 1; i < 4; ++i) {
        Vector2 s = WorldToScreen(c[i]);
        lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
        hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void Canvas::Prepare() {
    // Applying the stored size again picks up scaler changes made since the last call. It comes
    // before the rebuild because layout depends on the root rect's size.
    SetScreenSize(m_ScreenSize);
    LayoutRebuilder::RebuildIfDirty(GetRectTransform());
}

namespace {
// Passed by value down the walk, so what a node changes reaches its descendants but not its
// siblings.
struct WalkState {
    float alpha = 1;
    bool blocks = true;
    bool hasClip = false;
    Rect clip;
};

void WalkNode(const Canvas& canvas, Transform* t, WalkState s,
              const std::function<void(const Canvas::GraphicVisit&)>& visit,
              const std::function<void(const Rect&)>& pushClip, const std::function<void()>& popClip) {
    GameObject* go = t->GetGameObject();
    // Returning here skips the whole subtree, not just this object.
    if (!go->ActiveInHierarchy() || go->IsDestroying()) return;
    // Groups are applied before the object's own graphics, so they affect those as well. A group
    // of alpha 0.5 inside another of 0.5 gives 0.25; if the inner one ignores its parents, it
    // gives 0.5.
    for (CanvasGroup* g : go->GetComponents<CanvasGroup>()) {
        if (!g->IsEnabled()) continue;
        if (g->GetIgnoreParentGroups()) {
            s.alpha = g->GetAlpha();
            s.blocks = g->GetBlocksRaycasts();
        } else {
            s.alpha *= g->GetAlpha();
            s.blocks = s.blocks && g->GetBlocksRaycasts();
        }
    }
    for (Graphic* g : go->GetComponents<Graphic>()) {
        if (!g->IsEnabled()) continue;
        visit({g, s.alpha, s.blocks, s.hasClip, s.clip});
    }
    // The mask is handled after this object's graphics were visited, so it only limits the
    // children.
    bool masked = false;
    if (auto* m = go->GetComponent<RectMask2D>(); m && m->IsEnabled()) {
        Rect r = canvas.ScreenBounds(go->GetRectTransform());
        // Padding is in layout units and the bounds are in pixels. With x = 100, a left padding of
        // 10 and a factor of 2, the left edge moves to 120. Padding larger than the rect collapses
        // it to zero size instead of turning it inside out.
        const float k = canvas.GetScaleFactor();
        float left = r.x + m->paddingLeft * k, bottom = r.y + m->paddingBottom * k;
        float right = std::max(left, r.x + r.width - m->paddingRight * k);
        float top = std::max(bottom, r.y + r.height - m->paddingTop * k);
        r = {left, bottom, right - left, top - bottom};
        s.clip = s.hasClip ? Intersect(s.clip, r) : r;
        s.hasClip = true;
        masked = true;
        // The pushed rectangle is already cut down by the enclosing masks, so the receiver need
        // not intersect it again.
        if (pushClip) pushClip(s.clip);
    }
    // Copy: a visitor must not change the hierarchy, but be safe against it anyway.
    std::vector<Transform*> children = t->Children();
    for (Transform* c : children) WalkNode(canvas, c, s, visit, pushClip, popClip);
    // Pops only what this node pushed, after its whole subtree, so pushes and pops nest.
    if (masked && popClip) popClip();
}
}  // namespace

void Canvas::WalkGraphics(const std::function<void(const GraphicVisit&)>& visit,
                          const std::function<void(const Rect&)>& pushClip,
                          const std::function<void()>& popClip) const {
    WalkNode(*this, GetTransform(), WalkState{}, visit, pushClip, popClip);
}

void Canvas::BuildDrawList(DrawList& out, Vector2 screenSize) {
    SetScreenSize(screenSize);
    Prepare();
    // Read back from the member because SetScreenSize keeps the previous size when it rejects the
    // new one.
    float h = m_ScreenSize.y;
    // Both buffers live outside the visitor so that their storage can be reused from one graphic
    // to the next.
    UIMesh mesh;
    std::vector<DrawVertex> verts;
    auto toClip = [h](const Rect& r) {
        // Rounds outward so partly covered pixels stay inside, and flips y. With h = 100, a y
        // range of 10.5..20.2 becomes 79.8..89.5 and then 79..90, a height of 11.
        int x0 = int(std::floor(r.XMin())), x1 = int(std::ceil(r.XMax()));
        int y0 = int(std::floor(h - r.YMax())), y1 = int(std::ceil(h - r.YMin()));
        return ClipRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    };
    WalkGraphics(
        [&](const GraphicVisit& v) {
            mesh.Clear();
            v.graphic->PopulateMesh(mesh, *this);
            if (mesh.vertices.empty() || mesh.indices.empty()) return;
            // Group alpha scales only the alpha channel and leaves the colour channels alone.
            Color tint = v.graphic->GetTransitionTint() * Color{1, 1, 1, v.groupAlpha};
            const Matrix4x4& m = v.graphic->GetTransform()->LocalToWorld();
            verts.clear();
            bool anyVisible = false;
            for (const UIVertex& uv : mesh.vertices) {
                Vector2 s = WorldToScreen(m.MultiplyPoint({uv.position.x, uv.position.y, 0}));
                Color c = uv.color * tint;
                DrawVertex d;
                d.x = s.x;
                d.y = h - s.y;
                d.r = ToByte(c.r);
                d.g = ToByte(c.g);
                d.b = ToByte(c.b);
                d.a = ToByte(c.a);
                anyVisible = anyVisible || d.a > 0;
                d.u = uv.uv.x;
                d.v = uv.uv.y;
                verts.push_back(d);
            }
            // Visibility is judged on the rounded byte, so a graphic whose vertices all round to
            // alpha 0 adds no triangles.
            if (!anyVisible) return;
            out.AddTriangles(mesh.texture, verts.data(), verts.size(), mesh.indices.data(), mesh.indices.size());
        },
        [&](const Rect& r) { out.PushClip(toClip(r)); }, [&]() { out.PopClip(); });
}

std::vector<Canvas*> Canvas::RootCanvases() {
    auto& r = Registry();
    std::erase_if(r, [](const CanvasEntry& e) { return !e.canvas; });
    std::vector<CanvasEntry> sorted;
    // Works on a filtered copy, so inactive and nested canvases keep their place in the registry.
    for (auto& e : r)
        if (e.canvas->IsActiveAndEnabled() && !e.canvas->IsDestroying() && e.canvas->IsRootCanvas()) sorted.push_back(e);
    std::stable_sort(sorted.begin(), sorted.end(), [](const CanvasEntry& a, const CanvasEntry& b) {
        // Sorting order decides first and the serial breaks ties: orders 0, 0, -1 with serials 5,
        // 2, 9 come out as serials 9, 2, 5.
        if (a.canvas->GetSortingOrder() != b.canvas->GetSortingOrder())
            return a.canvas->GetSortingOrder() < b.canvas->GetSortingOrder();
        return a.serial < b.serial;
    });
    std::vector<Canvas*> out;
    for (auto& e : sorted) out.push_back(e.canvas.Get());
    return out;
}

void Canvas::BuildAllDrawLists(DrawList& out, Vector2 screenSize) {
    for (Canvas* c : RootCanvases()) c->BuildDrawList(out, screenSize);
}

Canvas* Canvas::Main() {
    Canvas* best = nullptr;
    // Looks for the lowest serial, so sorting order has no say in which canvas is the main one.
    for (Canvas* c : RootCanvases())
        if (!best || c->m_EnableSerial < best->m_EnableSerial) best = c;
    return best;
}

Canvas* Canvas::RootCanvasOf(const Component* c) {
    if (!c) return nullptr;
    Canvas* found = nullptr;
    for (Transform* t = c->GetTransform(); t; t = t->GetParent())
        if (auto* cv = t->GetGameObject()->GetComponent<Canvas>()) found = cv;
    return found;
}

// ---- CanvasScaler

void CanvasScaler::SetReferenceResolution(Vector2 r) {
    // ComputeScaleFactor divides by both components and takes logarithms, so zero, negative and
    // NaN values must not be stored.
    if (!(r.x > 0 && r.y > 0)) {
        Log::Error(Str("CanvasScaler: reference resolution must be positive, got ", r.x, " x ", r.y));
        return;
    }
    m_Reference = r;
}

void CanvasScaler::SetConstantScaleFactor(float s) {
    if (!(s > 0)) {
        Log::Error(Str("CanvasScaler: scale factor must be positive, got ", s));
        return;
    }
    m_Constant = s;
}

float CanvasScaler::ComputeScaleFactor(Vector2 screen) const {
    if (m_Mode == ScaleMode::ConstantPixelSize) return m_Constant;
    // Avoids taking the logarithm of zero or a negative ratio.
    if (!(screen.x > 0 && screen.y > 0)) return 1;
    // Blending in log space keeps the result symmetric: halfway between 2x and 0.5x is 1x.
    float lw = std::log2(screen.x / m_Reference.x);
    float lh = std::log2(screen.y / m_Reference.y);
    // For a 2160 x 1920 screen against 1080 x 1920, lw is 1 and lh is 0: match 0 gives 2, match 1
    // gives 1, and 0.5 gives 2^0.5, about 1.41.
    return std::exp2(Mathf::LerpUnclamped(lw, lh, m_Match));
}

// ---- CanvasGroup

bool CanvasGroup::AllowsInteraction(const GameObject* go) {
    // A null object skips the loop and counts as allowed.
    for (Transform* t = go ? go->GetTransform() : nullptr; t; t = t->GetParent()) {
        bool stop = false;
        for (CanvasGroup* g : t->GetGameObject()->GetComponents<CanvasGroup>()) {
            if (!g->IsActiveAndEnabled()) continue;
            if (!g->IsInteractable()) return false;
            // Only noted here, so the remaining groups on the same object can still refuse before
            // the climb ends.
            stop = stop || g->GetIgnoreParentGroups();
        }
        if (stop) break;
    }
    return true;
}

}  // namespace engine
