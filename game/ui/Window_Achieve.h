#pragma once
// Shows the picture and text of one earned achievement; closed by its close button.
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/ui/WindowBase.h"

namespace quelt {

class Window_Achieve : public WindowBase {
public:
    // The key "{level}A{type}" names both the picture (textures bundle) and the text id.
    void OpenAchieve(const std::string& ahcieveName);
    void Reflect(engine::Reflector& r);

    engine::Ref<engine::Image> m_AchieveIcon;
    engine::Ref<engine::Text> m_AchieveText;
};

}  // namespace quelt
