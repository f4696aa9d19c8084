/*
 * Maps points between the screen, the world and a rect's own plane. A screen point goes through a
 * canvas into the world, then through the inverse of the rect's projected axes into local units;
 * the world-point and containment queries build on that local point. The rect queries return false
 * and leave the output unwritten when a step fails.
 */
#include "engine/ui/RectTransformUtility.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine::RectTransformUtility {

namespace {
// A rect without a root canvas falls back to the main one, so the result is null only when there
// is neither.
const Canvas* CanvasFor(const RectTransform* rect) {
    const Canvas* c = Canvas::RootCanvasOf(rect);
    return c ? c : Canvas::Main();
}
}  // namespace

bool WorldToLocalProjected(const RectTransform* rect, Vector2 w, Vector2* local) {
    const Matrix4x4& m = rect->LocalToWorld();
    // Screen-plane image of the local x and y axes; z is dropped by the orthographic projection.
    double a = m.m[0][0], b = m.m[1][0], c = m.m[0][1], d = m.m[1][1];
    // With both axes scaled by 2 and no turn this is 4, so an offset of 4 in x gives 2 * 4 / 4 = 2
    // local units.
    double det = a * d - b * c;
    // Relative to the axes' lengths: a rect turned edge-on (to float precision) has no inverse.
    double scale = std::hypot(a, c, double(m.m[0][2])) * std::hypot(b, d, double(m.m[1][2]));
    // Comparing with the scale keeps a tiny but face-on rect invertible; the negated test also
    // rejects a NaN scale.
    if (!(scale > 0) || std::fabs(det) < 1e-5 * scale) return false;
    double px = double(w.x) - m.m[3][0], py = double(w.y) - m.m[3][1];
    if (local) *local = {float((d * px - b * py) / det), float((-c * px + a * py) / det)};
    return true;
}

bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint, Vector2* local) {
    if (!rect) {
        Log::Error("RectTransformUtility: no rect given");
        return false;
    }
    const Canvas* canvas = CanvasFor(rect);
    if (!canvas) {
        Log::Warning(Str("RectTransformUtility: \"", rect->GetGameObject()->GetName(), "\" is not under a canvas"));
        return false;
    }
    return WorldToLocalProjected(rect, canvas->ScreenToWorld(screenPoint).XY(), local);
}

bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint, Vector3* world) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, &local)) return false;
    if (world) *world = rect->TransformPoint({local.x, local.y, 0});
    return true;
}

bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, &local)) return false;
    Rect r = rect->GetRect();
    // Edges count as inside, so a point on a border shared by two rects is in both.
    return local.x >= r.XMin() && local.x <= r.XMax() && local.y >= r.YMin() && local.y <= r.YMax();
}

Vector3 ScreenPointToWorldPoint(Vector2 screenPoint) {
    if (const Canvas* c = Canvas::Main()) return c->ScreenToWorld(screenPoint);
    Log::Warning("RectTransformUtility: no canvas; screen point used as world point");
    return {screenPoint.x, screenPoint.y, 0};
}

Vector2 WorldToScreenPoint(Vector3 world) {
    if (const Canvas* c = Canvas::Main()) return c->WorldToScreen(world);
    Log::Warning("RectTransformUtility: no canvas; world point used as screen point");
    return world.XY();
}

}  // namespace engine::RectTransformUtility
