#pragma once
// Placement in the hierarchy. Every game object carries a RectTransform: a transform with anchors,
// pivot and size inside its parent's rectangle. Layout units are the canvas's reference pixels;
// world units are the same units (one world unit = one layout unit of the root canvas at scale 1).
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Transform : public Component {
public:
    // Hierarchy
    Transform* GetParent() const { return m_Parent; }
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int GetChildCount() const { return int(m_Children.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return m_Children; }
    Transform* Find(const std::string& name) const;  // direct child; "a/b" walks down by names
    Transform* GetRoot();
    bool IsChildOf(const Transform* ancestor) const;  // true for itself too
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }

    // Local placement
    Vector3 GetLocalPosition() const;
    void SetLocalPosition(Vector3 p);
    Vector3 GetLocalEulerAngles() const { return m_LocalEuler; }
    void SetLocalEulerAngles(Vector3 degrees);
    Quaternion GetLocalRotation() const { return Quaternion::Euler(m_LocalEuler); }
    void SetLocalRotation(Quaternion q) { SetLocalEulerAngles(q.EulerAngles()); }
    Vector3 GetLocalScale() const { return m_LocalScale; }
    void SetLocalScale(Vector3 s);

    // World placement
    Vector3 GetPosition() const;
    void SetPosition(Vector3 p);
    Vector3 GetEulerAngles() const;
    void SetEulerAngles(Vector3 degrees);
    Quaternion GetRotation() const;
    void SetRotation(Quaternion q);
    Vector3 GetLossyScale() const;
    void Rotate(Vector3 eulerDegrees);  // about the local axes

    const Matrix4x4& LocalToWorld() const;
    Matrix4x4 WorldToLocal() const { return LocalToWorld().AffineInverse(); }
    Vector3 TransformPoint(Vector3 local) const { return LocalToWorld().MultiplyPoint(local); }
    Vector3 InverseTransformPoint(Vector3 world) const { return WorldToLocal().MultiplyPoint(world); }
    Vector3 TransformVector(Vector3 v) const { return LocalToWorld().MultiplyVector(v); }

    // Bumped whenever this transform's world placement may have changed.
    unsigned long long WorldVersion() const { return m_WorldVersion; }

protected:
    friend class GameObject;
    friend class Scene;
    void MarkWorldDirty();
    Vector2 AnchorReference() const;  // the point in the parent's rect the anchored position is measured from
    Vector2 ParentSize() const;
    void HierarchyChanged();

    Transform* m_Parent = nullptr;
    std::vector<Transform*> m_Children;

    Vector3 m_AnchoredPosition;  // x, y from the anchor reference; z as is
    Vector3 m_LocalEuler;
    Vector3 m_LocalScale{1, 1, 1};
    Vector2 m_AnchorMin{0.5f, 0.5f};
    Vector2 m_AnchorMax{0.5f, 0.5f};
    Vector2 m_Pivot{0.5f, 0.5f};
    Vector2 m_SizeDelta{100, 100};

    mutable Matrix4x4 m_World;
    mutable bool m_WorldDirty = true;
    mutable unsigned long long m_WorldVersion = 1;
};

class RectTransform : public Transform {
public:
    enum class Axis { Horizontal, Vertical };
    enum class Edge { Left, Right, Top, Bottom };

    Vector2 GetAnchoredPosition() const { return m_AnchoredPosition.XY(); }
    void SetAnchoredPosition(Vector2 p);
    Vector3 GetAnchoredPosition3D() const { return m_AnchoredPosition; }
    void SetAnchoredPosition3D(Vector3 p);
    Vector2 GetAnchorMin() const { return m_AnchorMin; }
    void SetAnchorMin(Vector2 a);
    Vector2 GetAnchorMax() const { return m_AnchorMax; }
    void SetAnchorMax(Vector2 a);
    Vector2 GetPivot() const { return m_Pivot; }
    void SetPivot(Vector2 p);  // keeps the anchored position (the rect moves around the pivot)
    Vector2 GetSizeDelta() const { return m_SizeDelta; }
    void SetSizeDelta(Vector2 s);
    Vector2 GetOffsetMin() const;
    void SetOffsetMin(Vector2 v);
    Vector2 GetOffsetMax() const;
    void SetOffsetMax(Vector2 v);
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // The rectangle in local units, relative to the pivot.
    Rect GetRect() const;
    Vector2 GetSize() const { return GetRect().Size(); }
    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 out[4]) const;
    void GetLocalCorners(Vector3 out[4]) const;

    // Bumped when this rect's size may have changed (layout and drawing caches watch it).
    unsigned long long RectVersion() const { return m_RectVersion; }

private:
    friend class Transform;
    friend class Scene;
    void RectChanged();
    void BumpRectVersions();
    unsigned long long m_RectVersion = 1;
};

}  // namespace engine
