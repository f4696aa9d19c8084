#pragma once
// Fixture: an engine header that includes only the engine.
#include "engine/core/IncludesGame.h"
