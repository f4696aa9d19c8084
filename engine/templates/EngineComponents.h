#pragma once

namespace engine {

// Registers every engine component a template may name (UI, sound, physics, animation), under
// its class name. Safe to call more than once.
void RegisterEngineComponents();

}  // namespace engine
