/*
 * Slides pieces along their rows and judges where the gaps end up. A press stores the pointer's
 * and the piece's starting x, a drag moves the piece between its neighbours, and the release snaps
 * it to a place and updates the row's gap flags. Button_OK reads those flags and not the pieces'
 * positions, so a piece's resting place and its flags must change together.
 */
#include "game/levels/Level53.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransformUtility.h"

namespace quelt {

namespace Tweens = engine::Tweens;

void Level53::Reflect(engine::Reflector& r) {
    LevelBase::Reflect(r);
    r.Required("rows", rows);
    r.Required("secondRow", secondRow);
    r.Required("thirdRow", thirdRow);
    r.Required("fouthRow", fouthRow);
    r.Required("fifthRow", fifthRow);
    r.Required("roller", roller);
    r.Field("correctBool", correctBool);
    r.Method("PointerDown", &Level53::PointerDown);
    r.Method("Drag", &Level53::Drag);
    r.Method("EndDrag", &Level53::EndDrag);
    r.Method("Button_OK", &Level53::Button_OK);
}

void Level53::OnInit() {
    LevelBase::OnInit();
    // Both maps point at this object's own members, so they hold only while the level stays at the
    // same address.
    masks = {{0, &secondRow}, {1, &thirdRow}, {2, &fouthRow}, {3, &fifthRow}};
    posBool = {{0, &bool0}, {1, &bool1}, {2, &bool2}, {3, &bool3}};
    if (rows.size() != size_t(kRows)) engine::Log::Error("Level53: the template needs 4 rows");
    bool answerOk = correctBool.size() == 4;
    for (int c : correctBool) answerOk = answerOk && c >= 0 && c < 5;
    if (!answerOk) engine::Log::Error("Level53: correctBool needs a gap place (0 to 4) for each of the 4 rows");
    // A row without its four pieces stays still: Piece() refuses its numbers.
    for (auto& [row, pieces] : masks)
        if (pieces->size() != size_t(kPieces))
            engine::Log::Error("Level53: row " + std::to_string(row) + " needs 4 pieces; it stays still");
}

// Piece 6 gives row 1, index 2, the third image of thirdRow. Both outputs are written even when
// the result is null. The sign check is needed because -1 / 4 is 0, which would pass as a real
// row.
engine::Image* Level53::Piece(int piece, int& row, int& index) {
    row = piece / kPieces;
    index = piece % kPieces;
    auto it = masks.find(row);
    if (piece < 0 || it == masks.end() || it->second->size() != size_t(kPieces) || size_t(row) >= rows.size()) {
        engine::Log::Warning("Level53: no piece " + std::to_string(piece));
        return nullptr;
    }
    return (*it->second)[size_t(index)].Get();
}

bool Level53::PointerInRow(int row, engine::Vector2 screen, float& x) const {
    engine::Vector2 local;
    if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rows[size_t(row)]->GetRectTransform(),
                                                                         screen, &local))
        return false;
    x = local.x;
    return true;
}

void Level53::PointerDown(engine::PointerEventData& data, int piece) {
    int row = 0, index = 0;
    engine::Image* image = Piece(piece, row, index);
    m_PickedPlace = -1;
    if (!image) return;
    PlaySound(SoundName::effect_click);
    PointerInRow(row, data.position, orginPos);
    maskPos = image->GetRectTransform()->GetAnchoredPosition();
    float x = maskPos.x;
    // With one gap in the row, the piece at `index` can rest only at place index or index + 1, so
    // the nearer one is where it was. Piece 1 at x 0 is 86 from place 1 and 0 from place 2, which
    // gives 2.
    m_PickedPlace = std::abs(x - pos[size_t(index)]) < std::abs(x - pos[size_t(index) + 1]) ? index : index + 1;
}

void Level53::Drag(engine::PointerEventData& data, int piece) {
    int row = 0, index = 0;
    engine::Image* image = Piece(piece, row, index);
    if (!image || !PointerInRow(row, data.position, currentPos)) return;
    offset = currentPos - orginPos;
    auto& pieces = *masks[row];
    auto xOf = [&](int k) { return pieces[size_t(k)]->GetRectTransform()->GetAnchoredPosition().x; };
    // A neighbour blocks the piece one place width (86) away. Piece 1 between neighbours at -172
    // and 86 may move from -86 to 0.
    float lo = index == 0 ? pos[0] : xOf(index - 1) + 86;
    float hi = index == 3 ? pos[4] : xOf(index + 1) - 86;
    // std::clamp needs lo <= hi, which can fail while a neighbour is still moving; max then pins
    // the piece at lo.
    float x = std::clamp(maskPos.x + offset, lo, std::max(lo, hi));
    image->GetRectTransform()->SetAnchoredPosition({x, 0});
}

void Level53::EndDrag(engine::PointerEventData&, int piece) {
    int row = 0, index = 0;
    engine::Image* image = Piece(piece, row, index);
    if (!image) return;
    float x = image->GetRectTransform()->GetAnchoredPosition().x;
    bool left = std::abs(x - pos[size_t(index)]) < std::abs(x - pos[size_t(index) + 1]);
    int place = left ? index : index + 1;
    Tweens::AnchorPosX(image->GetRectTransform(), pos[size_t(place)], 0.1f);
    // Only a real move changes the gap: a piece put back where it was leaves the flags alone.
    if (place == m_PickedPlace) return;
    // The place taken stops being the gap and the other of the two becomes it. Piece 1 going from
    // place 2 to place 1 clears flag 1 and sets flag 2.
    std::array<bool, 5>& flags = *posBool[row];
    flags[size_t(place)] = false;
    flags[size_t(left ? index + 1 : index)] = true;
    m_PickedPlace = place;
}

void Level53::Button_OK() {
    PlaySound(SoundName::effect_click);
    for (int row = 0; row < 4; ++row) {
        // A missing or out-of-range answer fails the row before the flags are indexed, and the
        // first wrong row ends the check.
        int want = size_t(row) < correctBool.size() ? correctBool[size_t(row)] : -1;
        if (want < 0 || want > 4 || !(*posBool[row])[size_t(want)]) {
            Failed(0, 0.5f);
            PlaySound(SoundName::effect_roller);
            Tweens::AnchorPosX(roller->GetRectTransform(), -850, 1).SetEase(engine::Ease::Linear);
            return;
        }
    }
    Success(0);
}

}  // namespace quelt
