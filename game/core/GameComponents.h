#pragma once

namespace quelt {

// Registers every game component a template may name (windows, levels, effects), under its
// class name. Safe to call more than once.
void RegisterGameComponents();

}  // namespace quelt
