#pragma once
// Level 51: the rusty door knob. The player rubs the rust off the knob and clicks it. With too
// much rust left the first click only rattles the knob; the second tears it off and the door
// falls on the player.
#include <vector>

#include "engine/ui/Graphic.h"
#include "game/effects/EraserPaint.h"
#include "game/levels/LevelBase.h"

namespace quelt {

class Level51 : public LevelBase {
public:
    void OnInit() override;
    void Reflect(engine::Reflector& r);

    // Bound by the template to a click on the knob.
    void PointerClick();

    // Set by the template.
    engine::Ref<engine::Image> doorknob;
    engine::Ref<engine::GameObject> doorknobShadow;
    engine::Ref<EraserPaint> rust;
    std::vector<engine::Ref<engine::GameObject>> doorDown;
    engine::Ref<engine::GameObject> brokenBG1;
    engine::Ref<engine::GameObject> brokenBG2;

    int number = 0;

private:
    void Rattle(bool thenClickable);
    void DoorFallStep(int step);
};

}  // namespace quelt
