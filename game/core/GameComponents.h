#pragma once

namespace quelt {

// Registers every game component a template may name, under its class name.
void RegisterGameComponents();

}  // namespace quelt
