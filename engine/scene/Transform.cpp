/*
 * Keeps the transform tree linked and turns anchors, pivot, size, angles and scale into rectangles
 * and world placement. What is stored is the anchored position; the local position is worked out
 * from it and the parent's rectangle, and the world matrix is built on demand and cached.
 * Placement setters therefore end in MarkWorldDirty, or in RectChanged where the rectangle may
 * change too, because everything below depends on it. Reparenting reads the world placement,
 * relinks, restores it and only then lets the scene recompute activation.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {
Vector3 NormalizeEuler(Vector3 e) {
    return {Mathf::NormalizeAngle(e.x), Mathf::NormalizeAngle(e.y), Mathf::NormalizeAngle(e.z)};
}

// True when no transform from `t` up turns about x or y: rotations then simply add up about z,
// which keeps world angles exact.
bool PlanarChain(const Transform* t) {
    for (; t; t = t->GetParent()) {
        Vector3 e = t->GetLocalEulerAngles();
        if (e.x != 0 || e.y != 0) return false;
    }
    return true;
}

// Means a world angle only where PlanarChain holds. The sum is not wrapped (350 under 20 gives
// 370), so callers normalize what they derive from it.
float ChainZ(const Transform* t) {
    double z = 0;
    for (; t; t = t->GetParent()) z += t->GetLocalEulerAngles().z;
    return float(z);
}

// A parent axis scaled to 0 has no local scale that could restore the old one; 0 keeps infinities
// out of the matrix.
float SafeDiv(float a, float b) { return b == 0 ? 0 : a / b; }
}  // namespace

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= int(m_Children.size())) {
        Log::Error(Str("Transform child out of bounds: ", index, " of ", m_Children.size()));
        return nullptr;
    }
    return m_Children[size_t(index)];
}

// Backtracks over equal names: for "a/b", when the first child "a" has no "b", the next child "a"
// is tried.
Transform* Transform::Find(const std::string& name) const {
    size_t slash = name.find('/');
    std::string first = name.substr(0, slash);
    for (Transform* c : m_Children) {
        if (c->GetGameObject()->GetName() != first) continue;
        if (slash == std::string::npos) return c;
        if (Transform* deeper = c->Find(name.substr(slash + 1))) return deeper;
    }
    return nullptr;
}

Transform* Transform::GetRoot() {
    Transform* t = this;
    while (t->m_Parent) t = t->m_Parent;
    return t;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->m_Parent)
        if (t == ancestor) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    const auto& siblings = m_Parent ? m_Parent->m_Children : m_GameObject->GetScene()->Roots();
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() ? 0 : int(it - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto& siblings = m_Parent ? m_Parent->m_Children : m_GameObject->GetScene()->RootsMutable();
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it == siblings.end()) return;
    siblings.erase(it);
    // Clamped after the removal, so the index counts the other siblings: for A in [A, B, C], 1 <<
    // 30 becomes 2 and gives [B, C, A].
    index = std::clamp(index, 0, int(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

// Without worldPositionStays the stored position, angles and scale keep their numbers and are read
// against the new parent. Anchors and size delta are untouched either way, so a stretched rect can
// change size.
void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_Parent) return;
    // IsChildOf also matches the transform itself. A cycle would make the walks up and down the
    // tree endless.
    if (parent && parent->IsChildOf(this)) {
        Log::Error(Str("SetParent: \"", m_GameObject->GetName(), "\" cannot become a child of its own descendant"));
        return;
    }
    Vector3 worldPos, lossy;
    Quaternion worldRot;
    bool planar = false;
    float worldZ = 0;
    // These all follow m_Parent, so they must be read before the relinking below.
    if (worldPositionStays) {
        worldPos = GetPosition();
        lossy = GetLossyScale();
        planar = PlanarChain(this) && (!parent || PlanarChain(parent));
        worldZ = ChainZ(this);
        worldRot = GetRotation();
    }
    Scene* scene = m_GameObject->GetScene();
    auto& oldSiblings = m_Parent ? m_Parent->m_Children : scene->RootsMutable();
    std::erase(oldSiblings, this);
    m_Parent = parent;
    (parent ? parent->m_Children : scene->RootsMutable()).push_back(this);
    MarkWorldDirty();
    // The cast holds because CreateObject gives every object a RectTransform.
    static_cast<RectTransform*>(this)->RectChanged();

    if (worldPositionStays) {
        if (planar) {
            // A world angle of 90 under a parent chain adding up to 30 becomes a local 60.
            m_LocalEuler = {0, 0, Mathf::NormalizeAngle(worldZ - (parent ? ChainZ(parent) : 0.f))};
        } else {
            Quaternion parentRot = parent ? parent->GetRotation() : Quaternion::Identity();
            m_LocalEuler = (parentRot.Inverse() * worldRot).EulerAngles();
        }
        Vector3 ps = parent ? parent->GetLossyScale() : Vector3::One();
        m_LocalScale = {SafeDiv(lossy.x, ps.x), SafeDiv(lossy.y, ps.y), SafeDiv(lossy.z, ps.z)};
        MarkWorldDirty();
        SetPosition(worldPos);
    }
    // Comes last because it can run Awake and other hooks, which should find the final placement.
    HierarchyChanged();
}

void Transform::HierarchyChanged() { m_GameObject->GetScene()->OnHierarchyActivation(m_GameObject); }

Vector2 Transform::ParentSize() const {
    return m_Parent ? static_cast<const RectTransform*>(m_Parent)->GetRect().Size() : Vector2{};
}

// The pivot's share of the way between the two anchors. With a parent 200 wide and pivot 0.5,
// anchors 0 and 1 lie at -100 and 100; an own pivot of 0.25 gives -50.
Vector2 Transform::AnchorReference() const {
    if (!m_Parent) return {};
    Rect pr = static_cast<const RectTransform*>(m_Parent)->GetRect();
    Vector2 lo = pr.Min() + Vector2::Scale(m_AnchorMin, pr.Size());
    Vector2 hi = pr.Min() + Vector2::Scale(m_AnchorMax, pr.Size());
    return {lo.x + (hi.x - lo.x) * m_Pivot.x, lo.y + (hi.y - lo.y) * m_Pivot.y};
}

Vector3 Transform::GetLocalPosition() const {
    Vector2 ref = AnchorReference();
    return {ref.x + m_AnchoredPosition.x, ref.y + m_AnchoredPosition.y, m_AnchoredPosition.z};
}

void Transform::SetLocalPosition(Vector3 p) {
    Vector2 ref = AnchorReference();
    m_AnchoredPosition = {p.x - ref.x, p.y - ref.y, p.z};
    MarkWorldDirty();
}

void Transform::SetLocalEulerAngles(Vector3 degrees) {
    m_LocalEuler = NormalizeEuler(degrees);
    MarkWorldDirty();
}

void Transform::SetLocalScale(Vector3 s) {
    m_LocalScale = s;
    MarkWorldDirty();
}

// A clean matrix relies on clean ancestors: MarkWorldDirty flags the whole subtree, and a rebuild
// brings the parent up to date first. The returned reference is to the cache, which a later
// rebuild overwrites.
const Matrix4x4& Transform::LocalToWorld() const {
    if (m_WorldDirty) {
        Matrix4x4 local = Matrix4x4::TRS(GetLocalPosition(), GetLocalRotation(), m_LocalScale);
        m_World = m_Parent ? m_Parent->LocalToWorld() * local : local;
        m_WorldDirty = false;
    }
    return m_World;
}

// Does not stop at transforms already dirty: their versions must still rise, or a cache comparing
// WorldVersion would miss the second change.
void Transform::MarkWorldDirty() {
    m_WorldDirty = true;
    ++m_WorldVersion;
    for (Transform* c : m_Children) c->MarkWorldDirty();
}

Vector3 Transform::GetPosition() const { return LocalToWorld().Translation(); }

void Transform::SetPosition(Vector3 p) {
    SetLocalPosition(m_Parent ? m_Parent->InverseTransformPoint(p) : p);
}

Quaternion Transform::GetRotation() const {
    Quaternion q = GetLocalRotation();
    for (const Transform* t = m_Parent; t; t = t->m_Parent) q = t->GetLocalRotation() * q;
    return q;
}

void Transform::SetRotation(Quaternion q) {
    Quaternion parentRot = m_Parent ? m_Parent->GetRotation() : Quaternion::Identity();
    SetLocalEulerAngles((parentRot.Inverse() * q).EulerAngles());
}

Vector3 Transform::GetEulerAngles() const {
    if (PlanarChain(this)) return {0, 0, Mathf::NormalizeAngle(ChainZ(this))};
    return GetRotation().EulerAngles();
}

void Transform::SetEulerAngles(Vector3 degrees) {
    // Only the parents need to be planar, since this transform's own x and y angles are
    // overwritten.
    if (degrees.x == 0 && degrees.y == 0 && (!m_Parent || PlanarChain(m_Parent))) {
        SetLocalEulerAngles({0, 0, degrees.z - (m_Parent ? ChainZ(m_Parent) : 0.f)});
        return;
    }
    SetRotation(Quaternion::Euler(degrees));
}

// Multiplies per axis and ignores rotation, so under turned parents with uneven scale it only
// approximates the matrix.
Vector3 Transform::GetLossyScale() const {
    Vector3 s = m_LocalScale;
    for (const Transform* t = m_Parent; t; t = t->m_Parent) s = Vector3::Scale(s, t->m_LocalScale);
    return s;
}

void Transform::Rotate(Vector3 e) {
    // In the screen plane angles simply add, which keeps them exact (no trip through a quaternion).
    if (e.x == 0 && e.y == 0 && m_LocalEuler.x == 0 && m_LocalEuler.y == 0) {
        SetLocalEulerAngles({0, 0, m_LocalEuler.z + e.z});
        return;
    }
    // Multiplying on the right turns about the local axes.
    SetLocalRotation(GetLocalRotation() * Quaternion::Euler(e));
}

// ---- RectTransform

void RectTransform::BumpRectVersions() {
    ++m_RectVersion;
    for (Transform* c : m_Children) static_cast<RectTransform*>(c)->BumpRectVersions();
}

void RectTransform::RectChanged() {
    BumpRectVersions();
    MarkWorldDirty();
}

// Size does not depend on position, so the rect versions stay as they are.
void RectTransform::SetAnchoredPosition(Vector2 p) {
    m_AnchoredPosition.x = p.x;
    m_AnchoredPosition.y = p.y;
    MarkWorldDirty();
}

void RectTransform::SetAnchoredPosition3D(Vector3 p) {
    m_AnchoredPosition = p;
    MarkWorldDirty();
}

void RectTransform::SetAnchorMin(Vector2 a) {
    m_AnchorMin = a;
    RectChanged();
}

void RectTransform::SetAnchorMax(Vector2 a) {
    m_AnchorMax = a;
    RectChanged();
}

void RectTransform::SetPivot(Vector2 p) {
    m_Pivot = p;
    RectChanged();
}

void RectTransform::SetSizeDelta(Vector2 s) {
    m_SizeDelta = s;
    RectChanged();
}

// A parent 200 wide, anchors 0 and 1 and a size delta of -20 give a width of 180, with x at -90
// for pivot 0.5. A root has a parent size of zero, so its size is the size delta.
Rect RectTransform::GetRect() const {
    Vector2 ps = ParentSize();
    Vector2 size = m_SizeDelta + Vector2::Scale(m_AnchorMax - m_AnchorMin, ps);
    return {-m_Pivot.x * size.x, -m_Pivot.y * size.y, size.x, size.y};
}

Vector2 RectTransform::GetOffsetMin() const {
    return GetAnchoredPosition() - Vector2::Scale(m_SizeDelta, m_Pivot);
}

// Moves the lower-left corner and keeps the upper-right one. From position 0, size delta 100 and
// pivot 0.5, going from -50 to -30 gives size delta 80 and position 10; the maximum stays 50.
void RectTransform::SetOffsetMin(Vector2 v) {
    Vector2 offset = v - GetOffsetMin();
    m_SizeDelta -= offset;
    Vector2 ap = GetAnchoredPosition() + Vector2::Scale(offset, Vector2::One() - m_Pivot);
    m_AnchoredPosition.x = ap.x;
    m_AnchoredPosition.y = ap.y;
    RectChanged();
}

Vector2 RectTransform::GetOffsetMax() const {
    return GetAnchoredPosition() + Vector2::Scale(m_SizeDelta, Vector2::One() - m_Pivot);
}

void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 offset = v - GetOffsetMax();
    m_SizeDelta += offset;
    Vector2 ap = GetAnchoredPosition() + Vector2::Scale(offset, m_Pivot);
    m_AnchoredPosition.x = ap.x;
    m_AnchoredPosition.y = ap.y;
    RectChanged();
}

// Solves GetRect for the size delta: 180 in a parent of 200 with anchors 0 and 1 stores -20. The
// rect still stretches when the parent changes later.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    Vector2 ps = ParentSize();
    if (axis == Axis::Horizontal)
        m_SizeDelta.x = size - ps.x * (m_AnchorMax.x - m_AnchorMin.x);
    else
        m_SizeDelta.y = size - ps.y * (m_AnchorMax.y - m_AnchorMin.y);
    RectChanged();
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    bool vertical = edge == Edge::Top || edge == Edge::Bottom;
    bool end = edge == Edge::Top || edge == Edge::Right;
    float anchor = end ? 1.f : 0.f;
    float pivot = vertical ? m_Pivot.y : m_Pivot.x;
    // The inset counts inwards from either edge. Inset 10, size 100 and pivot 0.5 give 60 from the
    // left edge and -60 from the right.
    float pos = end ? -inset - size * (1 - pivot) : inset + size * pivot;
    if (vertical) {
        m_AnchorMin.y = m_AnchorMax.y = anchor;
        m_SizeDelta.y = size;
        m_AnchoredPosition.y = pos;
    } else {
        m_AnchorMin.x = m_AnchorMax.x = anchor;
        m_SizeDelta.x = size;
        m_AnchoredPosition.x = pos;
    }
    RectChanged();
}

void RectTransform::GetLocalCorners(Vector3 out[4]) const {
    Rect r = GetRect();
    out[0] = {r.XMin(), r.YMin(), 0};
    out[1] = {r.XMin(), r.YMax(), 0};
    out[2] = {r.XMax(), r.YMax(), 0};
    out[3] = {r.XMax(), r.YMin(), 0};
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    GetLocalCorners(out);
    const Matrix4x4& m = LocalToWorld();
    // Each local corner is replaced in place, so the corner order is kept.
    for (int i = 0; i < 4; ++i) out[i] = m.MultiplyPoint(out[i]);
}

}  // namespace engine
