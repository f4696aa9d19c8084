#pragma once
// Level 53: the sliding pieces. Four rows of four pieces, each row with five places and one gap;
// the player slides pieces sideways and presses OK. Each row's gap must be at its own place, or
// the roller comes.
#include <array>
#include <map>
#include <vector>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/levels/LevelBase.h"

namespace quelt {

class Level53 : public LevelBase {
public:
    void OnInit() override;
    void Reflect(engine::Reflector& r);

    // Pointer down, drag and end of drag on a piece, called by each piece's event trigger in the
    // template with the piece's number. The pieces are numbered row by row: piece i of row r is
    // r * kPieces + i.
    void PointerDown(engine::PointerEventData& data, int piece);
    void Drag(engine::PointerEventData& data, int piece);
    void EndDrag(engine::PointerEventData& data, int piece);
    void Button_OK();

    static constexpr int kRows = 4;
    static constexpr int kPieces = 4;  // per row, with one place more than pieces

    static constexpr std::array<float, 5> pos = {-172, -86, 0, 86, 172};

    // Set by the template.
    std::vector<engine::Ref<engine::Image>> rows;
    std::vector<engine::Ref<engine::Image>> secondRow, thirdRow, fouthRow, fifthRow;
    engine::Ref<engine::GameObject> roller;
    std::vector<int> correctBool;

    std::map<int, std::vector<engine::Ref<engine::Image>>*> masks;
    std::array<bool, 5> bool0{true, false, false, false, false};
    std::array<bool, 5> bool1{true, false, false, false, false};
    std::array<bool, 5> bool2{true, false, false, false, false};
    std::array<bool, 5> bool3{true, false, false, false, false};
    std::map<int, std::array<bool, 5>*> posBool;
    engine::Vector2 maskPos;
    float orginPos = 0, currentPos = 0, offset = 0;

private:
    // The piece numbered `piece`, with its row and its index in the row; null (and a warning)
    // for a number that names no piece of a well-formed row.
    engine::Image* Piece(int piece, int& row, int& index);
    bool PointerInRow(int row, engine::Vector2 screen, float& x) const;

    int m_PickedPlace = -1;  // the place the piece rested at when it was picked up
};

}  // namespace quelt
