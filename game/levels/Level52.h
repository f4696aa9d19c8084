#pragma once
// Level 52: the balls on the table. Four balls lie in a tray below a 3 x 3 grid; the player drags
// them onto cells. When the fourth ball is on the grid the arrangement is judged: the four answer
// cells open the door, anything else throws the tableware down.
#include <map>
#include <vector>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/levels/LevelBase.h"

namespace quelt {

class Level52 : public LevelBase {
public:
    void OnInit() override;
    void Reflect(engine::Reflector& r);

    // Pointer down, drag and pointer up on ball `index`, called by each ball's event trigger in
    // the template with the ball's index. The ball that moves is the one last pressed,
    // `currentBall`; the index names the ball hit.
    void PointerDown(engine::PointerEventData& data, int index);
    void Drag(engine::PointerEventData& data, int index);
    void PointerUp(engine::PointerEventData& data, int index);

    // The cell (0 to 8) under an anchored position of the grid, -1 outside it.
    static int CellAt(engine::Vector2 anchored);

    // Set by the template.
    std::vector<engine::Ref<engine::Image>> balls;
    std::vector<engine::Ref<engine::GameObject>> shadows;
    std::vector<engine::Vector2> setPos;
    std::vector<engine::Ref<engine::GameObject>> cups;
    std::vector<engine::Ref<engine::Image>> knifeAndFork;
    std::vector<engine::Ref<engine::GameObject>> plates;
    std::vector<int> correctIndex;

    std::map<int, bool> posBool;
    std::map<int, int> ballPosIndex;
    int number = 0;
    int currentBall = -1;
    int inActiveShadow = -1;
    engine::Vector2 ballPos, originPos, currentPos, offset;

private:
    bool PointerInDoor(engine::Vector2 screen, engine::Vector2& local) const;
    void MoveBall(int ball, engine::Vector2 to);
    void Arrived(int ball);
    void Judge(int cell);
    void Verdict();
    void ThrowTableware();
};

}  // namespace quelt
