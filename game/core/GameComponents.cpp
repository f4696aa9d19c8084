#include "game/core/GameComponents.h"

namespace quelt {

// No game component is reflected yet.
void RegisterGameComponents() {}

}  // namespace quelt
