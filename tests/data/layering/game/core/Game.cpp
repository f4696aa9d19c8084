// Fixture: game/ may use host/ and the engine, not app/ or tools/.
#include "engine/core/Fine.h"
#include "game/levels/Level.h"
#include "host/Host.h"
#include "tools/content/Synth.h"
#include "app/scenes/GameScene.h"
