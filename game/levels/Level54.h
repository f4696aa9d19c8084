#pragma once
// Level 54: the light grid. 25 cells switch on and off; the confirm button judges. Exactly the
// 13 cells of the answer lit opens the door; any other number lit brings the ropes in.
#include <map>
#include <vector>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/levels/LevelBase.h"

namespace quelt {

class Level54 : public LevelBase {
public:
    void OnInit() override;
    void Reflect(engine::Reflector& r);

    // Bound by the template to a click on cell `index`.
    void ClickGird(int index);
    void SureButtonClick(engine::PointerEventData& data);

    // Set by the template.
    std::vector<engine::Ref<engine::Image>> girds;
    engine::Ref<engine::Image> m_SureButton;
    std::vector<engine::Ref<engine::GameObject>> ropes;
    engine::Ref<engine::GameObject> rope;
    engine::Ref<engine::Image> redMask;
    std::vector<int> correctIndex;

    std::map<int, bool> girdsDic;
    int number = 0;

private:
    void RopesFlyIn();

    std::vector<engine::Vector2> m_RopeHome;  // the ropes' template positions
};

}  // namespace quelt
