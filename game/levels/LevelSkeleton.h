#pragma once
// The starting point of every new level: a small but complete puzzle that shows each piece of the
// level kit. Two levers hang beside the door under a blade; one opens the door, the other (and
// touching the blade) drops the blade on the player.
//
// To write level N from it (README, "Adding a level"): copy this file pair to LevelN.{h,cpp}, the
// template content/templates/LevelSkeleton.json to LevelN.json, the language rows
// content/language/LevelSkeleton.json to LevelN.json and tests/unit/levels/LevelSkeletonTest.cpp to
// LevelNTest.cpp; rename Skeleton to N everywhere; then replace the example puzzle. The build finds
// the new class by itself: no shared file changes.
#include <vector>

#include "game/levels/LevelBase.h"

namespace engine {
class Image;
}

namespace quelt {

class LevelSkeleton : public LevelBase {
public:
    void OnInit() override;
    void Reflect(engine::Reflector& r);

    // Bound in the template: an event trigger on each lever calls this with the lever's index as
    // its argument, so per-item handlers need no code to tell the items apart.
    void LeverDown(engine::PointerEventData& data, int index);

    // Parts the template must set (declared required in Reflect, so no null checks below).
    std::vector<engine::Ref<engine::Image>> m_Levers;
    engine::Ref<engine::Image> m_Blade;
    // A setting of the template: which lever opens the door.
    int m_RightLever = 1;

private:
    void Die();
};

}  // namespace quelt
