#pragma once
// The engine's draw list as a bare SDL frame: each quad one copy of its texture (turned and
// flipped as the quad is) or one fill, what is no rectangle left as triangles, clips kept.
#include <vector>

#include "bench/support/BareFrame.h"
#include "engine/assets/Texture2D.h"
#include "engine/render/DrawList.h"

namespace bench {

// `textures`, when given, receives the engine texture behind each of the frame's textures.
BareFrame BareFrameOf(const engine::DrawList& list, int width, int height,
                      std::vector<const engine::Texture2D*>* textures = nullptr);

}  // namespace bench
