#pragma once
// Fixture: an include of the game from inside the game.
#include "game/core/Game.h"
