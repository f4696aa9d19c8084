#pragma once
// What the player starts with. The game's start scene is one object carrying GameManager; the
// demo scene shows the engine on its own (images, text in four scripts, a tween, a click sound).
namespace engine { class Player; }

namespace app {

void BuildDemoScene(engine::Player& player);
// One object carrying GameManager, which brings up the rest of the game.
void BuildGameStartScene(engine::Player& player);

}  // namespace app
