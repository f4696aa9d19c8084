// Fixture: app/ sits on top and may include anything.
#include "game/core/Game.h"
#include "tools/content/Synth.h"
