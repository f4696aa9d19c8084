#pragma once
// What keyframe tracks can drive besides transforms. Graphics implement these so that colour,
// alpha and sprite tracks reach them without the animation knowing the UI classes.
#include <string>

#include "engine/core/Math.h"

namespace engine {

class ColorTarget {
public:
    virtual ~ColorTarget() = default;
    virtual Color GetColor() const = 0;
    virtual void SetColor(Color c) = 0;
};

class SpriteTarget {
public:
    virtual ~SpriteTarget() = default;
    // Names a sprite of the textures the element already draws from; false when unknown.
    virtual bool SetSpriteByName(const std::string& name) = 0;
};

}  // namespace engine
