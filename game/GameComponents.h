#pragma once
// The game's composition root: it sits above game/'s subsystem folders because it names a type
// from nearly every one of them.

namespace quelt {

// Registers every game component a template may name (windows, levels, effects), under its
// class name. Safe to call more than once.
void RegisterGameComponents();

}  // namespace quelt
