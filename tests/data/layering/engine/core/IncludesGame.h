#pragma once
// Fixture for tests/layering/check_layering.sh: engine headers reaching up into the game.
#include <vector>

#include "engine/core/Fine.h"
#include "game/ui/Window_Game.h"
#include <tools/content/Synth.h>
// #include "host/QueltTool.h" is only a comment
#include "Fine.h"
