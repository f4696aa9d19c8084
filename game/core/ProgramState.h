#pragma once

namespace quelt {

// Puts the program's static state (the ad clients, the host bridge) back to how a fresh process has
// it; the data store goes with its engine. The scenario runner's "restart" uses it between two players.
void ResetProgramState();

}  // namespace quelt
