#pragma once
// Conversions between screen pixels (bottom-left origin, y up), world units and a rect's local
// units, through the canvas mapping written down in Canvas.h. A rect turned about x or y is seen
// orthographically, so the local point is found by inverting the projected transform.
#include "engine/core/Math.h"

namespace engine {

class RectTransform;
class Canvas;

namespace RectTransformUtility {
// False (and `local` untouched) when the rect is not under a canvas or is seen edge-on.
bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint, Vector2* local);
// The point of the rect's plane under the screen point, in world units.
bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint, Vector3* world);
bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint);
// Through the main canvas (the game's "main camera"); z is 0. Without a canvas: identity, with a warning.
Vector3 ScreenPointToWorldPoint(Vector2 screenPoint);
Vector2 WorldToScreenPoint(Vector3 world);

// The local point of the rect whose projection lands on `world.xy` (z ignored).
bool WorldToLocalProjected(const RectTransform* rect, Vector2 worldXY, Vector2* local);
}  // namespace RectTransformUtility

}  // namespace engine
