// Fixture: a relative include that climbs out of the engine into host/.
#include "../core/Fine.h"
#include "../../host/QueltTool.h"
  #  include "app/scenes/GameScene.h"
