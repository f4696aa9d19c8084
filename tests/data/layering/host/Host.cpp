// Fixture: host/ may use the engine but not the game.
#include "engine/core/Fine.h"
#include "game/core/GameManager.h"
