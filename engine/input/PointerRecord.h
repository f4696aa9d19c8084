#pragma once
// One pointer in one frame, as Input's update leaves it and the event system reads it.
#include "engine/core/Math.h"

namespace engine {

struct PointerRecord {
    int id = -1;            // -1 the mouse (left button), 0.. fingers, -2.. fingers pinned with the mouse
    Vector2 position;       // screen pixels, y up
    Vector2 delta;          // since the last frame
    bool downThisFrame = false;
    bool upThisFrame = false;
    bool held = false;      // pressed now (true on the down frame, false on the up frame)
    bool canceled = false;  // went up because the system took it away: not a click
    bool isTouch = false;
};

}  // namespace engine
