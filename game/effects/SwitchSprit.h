#pragma once
// A set of objects shown one at a time in turn on a game-time timer (a blinking or cycling
// display), or one more at each tick. Stopping hides them all (or shows only indexSave) and adds
// the position of the object that was showing to LastIndex, which levels read.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace engine { class Reflector; }

namespace quelt {

class SwitchSprit : public engine::Behaviour {
public:
    // Settings (from the template).
    std::vector<engine::Ref<engine::GameObject>> swicthGos;
    float startTime = 0;
    float intervalTime = 0;
    int repeatCount = 0;
    bool isDisappear = false;
    int indexSave = 0;
    int LastIndex = 0;  // setting and result

    // Results and state.
    float swicthTime = 0;
    int index = 0;
    int count = 0;

    void Start() override;

    void switchSprit();
    void addSprit();
    void Stop();
    void allFalse();

    void Reflect(engine::Reflector& r);

private:
    void SwitchTick();
    void AddTick();
    void SetShown(int i, bool shown);
};

}  // namespace quelt
