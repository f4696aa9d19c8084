#pragma once
// The UI root and the coordinate mapping every UI module shares.
//
// Coordinates, decided once for the whole UI:
// - Screen pixels: origin at the bottom-left corner of the screen, y up (input arrives that way).
//   Draw lists are in target pixels with y down; only the last step of drawing flips y.
// - The root canvas's RectTransform is sized to the screen in layout units (screen size divided by
//   the scale factor), pivot 0.5, and it sits at the world origin. So world origin = the centre of
//   the screen, one world unit = one layout unit, and
//       screen = world.xy * scaleFactor + screenSize / 2      world = (screen - screenSize / 2) / scaleFactor
//   This is also what "through the main camera" means for game code: the main camera is the
//   mapping of the main (first enabled) root canvas.
// - Anything rotated about x or y is projected orthographically: the full 3D world transform is
//   applied and z is dropped (a card turned 90 degrees about y collapses to a line). Hit tests use
//   the same projection and invert it to get the local point.
// - Drawing order is hierarchy order (parent before children, siblings by index); root canvases
//   are ordered by sorting order, then by the order they were enabled. Ray casts take the top-most.
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/DrawList.h"
#include "engine/scene/Component.h"

namespace engine {

class Reflector;

class Graphic;
class RectMask2D;
class CanvasGroup;

class Canvas : public Behaviour {
public:
    void Reflect(Reflector& r);
    void OnEnable() override;
    void OnDisable() override;

    // Screen size in pixels; BuildDrawList sets it too. Applies the scaler and sizes the root rect.
    void SetScreenSize(Vector2 pixels);
    Vector2 GetScreenSize() const { return m_ScreenSize; }
    // Pixels per layout unit: from a CanvasScaler on this object when there is one, else SetScaleFactor.
    float GetScaleFactor() const;
    void SetScaleFactor(float s);
    int GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int order) { m_SortingOrder = order; }
    bool IsRootCanvas() const;

    // Mapping between world units and screen pixels (y up).
    Vector2 WorldToScreen(Vector3 world) const;
    Vector3 ScreenToWorld(Vector2 screen) const;

    // Runs pending layout, then emits every visible graphic below this canvas.
    void BuildDrawList(DrawList& out, Vector2 screenSize);
    // Every enabled root canvas in drawing order (lowest first).
    static void BuildAllDrawLists(DrawList& out, Vector2 screenSize);
    static std::vector<Canvas*> RootCanvases();  // drawing order, lowest first
    static Canvas* Main();                        // first enabled root canvas, or null
    static Canvas* RootCanvasOf(const Component* c);

    // Layout and size bookkeeping before input or drawing looks at the tree.
    void Prepare();

    // What the tree walk reports for each graphic, in drawing order.
    struct GraphicVisit {
        Graphic* graphic = nullptr;
        float groupAlpha = 1;
        bool blocksRaycasts = true;
        bool hasClip = false;
        Rect clip;  // screen pixels, y up: the intersection of every RectMask2D above
    };
    void WalkGraphics(const std::function<void(const GraphicVisit&)>& visit,
                      const std::function<void(const Rect&)>& pushClip = nullptr,
                      const std::function<void()>& popClip = nullptr) const;

    // Screen-space bounding box of a rect transform's projected corners.
    Rect ScreenBounds(const RectTransform* rt) const;

private:
    Vector2 m_ScreenSize{1080, 1920};
    float m_ScaleFactor = 1;
    int m_SortingOrder = 0;
    long long m_EnableSerial = 0;
};

// Picks the canvas scale factor from the screen size.
class CanvasScaler : public Behaviour {
public:
    void Reflect(Reflector& r);
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode GetScaleMode() const { return m_Mode; }
    void SetScaleMode(ScaleMode m) { m_Mode = m; }
    Vector2 GetReferenceResolution() const { return m_Reference; }
    void SetReferenceResolution(Vector2 r);
    // 0 matches the width, 1 the height, blended logarithmically in between.
    float GetMatchWidthOrHeight() const { return m_Match; }
    void SetMatchWidthOrHeight(float m) { m_Match = Mathf::Clamp01(m); }
    float GetConstantScaleFactor() const { return m_Constant; }
    void SetConstantScaleFactor(float s);

    float ComputeScaleFactor(Vector2 screen) const;
    float GetScaleFactor() const { return m_Last; }

private:
    friend class Canvas;
    ScaleMode m_Mode = ScaleMode::ScaleWithScreenSize;
    Vector2 m_Reference{1080, 1920};
    float m_Match = 0;
    float m_Constant = 1;
    mutable float m_Last = 1;
};

// Alpha, interactivity and ray-cast blocking for a whole subtree; nested groups multiply.
class CanvasGroup : public Behaviour {
public:
    void Reflect(Reflector& r);
    float GetAlpha() const { return m_Alpha; }
    void SetAlpha(float a) { m_Alpha = Mathf::Clamp01(a); }
    bool IsInteractable() const { return m_Interactable; }
    void SetInteractable(bool on) { m_Interactable = on; }
    bool GetBlocksRaycasts() const { return m_BlocksRaycasts; }
    void SetBlocksRaycasts(bool on) { m_BlocksRaycasts = on; }
    bool GetIgnoreParentGroups() const { return m_IgnoreParent; }
    void SetIgnoreParentGroups(bool on) { m_IgnoreParent = on; }

    // Whether widgets on `go` may be interacted with, by the groups above it (itself included).
    static bool AllowsInteraction(const GameObject* go);

private:
    float m_Alpha = 1;
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
    bool m_IgnoreParent = false;
};

// Clips drawing and ray casts below it to its rectangle (its screen bounding box when turned),
// inset by the padding (layout units), so a panel's rim drawn by the object itself stays over what
// scrolls inside. The object's own graphics are not clipped by it.
class RectMask2D : public Behaviour {
public:
    void Reflect(Reflector& r);
    float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
};

}  // namespace engine
