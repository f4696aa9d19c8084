#pragma once
// What the player starts with. The game's start scene is one object carrying GameManager; the
// demo scene shows the engine on its own (images, text in four scripts, a tween, a click sound).
namespace engine { class Player; }

namespace app {

void BuildDemoScene(engine::Player& player);
// One object carrying GameManager, which brings up the rest of the game.
void BuildGameStartScene(engine::Player& player);
// Starts reading the game's bundles before the game exists (before the player makes its window);
// the start scene takes the reads over. Drop ends the reads it did not take.
void StartEarlyGameLoads();
void DropEarlyGameLoads();
// The game shows its first screen: the start window, or the damaged-files notice in its place.
bool GameStartShown();

}  // namespace app
