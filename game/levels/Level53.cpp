#include "game/levels/Level53.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransformUtility.h"
#include "game/core/Extension.h"
#include "game/sound/SoundManager.h"

namespace quelt {

namespace Tweens = engine::Tweens;
using engine::EventTriggerType;

void Level53::Reflect(engine::Reflector& r) {
    LevelBase::Reflect(r);
    r.Field("rows", rows);
    r.Field("secondRow", secondRow);
    r.Field("thirdRow", thirdRow);
    r.Field("fouthRow", fouthRow);
    r.Field("fifthRow", fifthRow);
    r.Field("roller", roller);
    r.Field("correctBool", correctBool);
    r.Method("PointerDown", &Level53::PointerDown);
    r.Method("Drag", &Level53::Drag);
    r.Method("EndDrag", &Level53::EndDrag);
    r.Method("Button_OK", &Level53::Button_OK);
}

void Level53::OnInit() {
    LevelBase::OnInit();
    masks = {{0, &secondRow}, {1, &thirdRow}, {2, &fouthRow}, {3, &fifthRow}};
    posBool = {{0, &bool0}, {1, &bool1}, {2, &bool2}, {3, &bool3}};
    if (rows.size() != 4) engine::Log::Error("Level53: the template needs 4 rows");
    bool answerOk = correctBool.size() == 4;
    for (int c : correctBool) answerOk = answerOk && c >= 0 && c < 5;
    if (!answerOk) engine::Log::Error("Level53: correctBool needs a gap place (0 to 4) for each of the 4 rows");
    // The engine's event trigger holds no template calls, so each piece is bound here with its
    // "row+index", keeping the pointer's position for the handlers.
    for (auto& [row, pieces] : masks) {
        if (pieces->size() != 4) engine::Log::Error("Level53: row " + std::to_string(row) + " needs 4 pieces");
        for (size_t i = 0; i < pieces->size(); ++i) {
            engine::Image* p = (*pieces)[i].Get();
            if (!p) continue;
            std::string id = std::to_string(row) + "+" + std::to_string(i);
            Extension::AddListener(p, EventTriggerType::PointerDown, [this, id](auto& d) {
                m_Pointer = d.position;
                PointerDown(id);
            });
            Extension::AddListener(p, EventTriggerType::Drag, [this, id](auto& d) {
                m_Pointer = d.position;
                Drag(id);
            });
            Extension::AddListener(p, EventTriggerType::EndDrag, [this, id](auto& d) {
                m_Pointer = d.position;
                EndDrag(id);
            });
        }
    }
}

engine::Image* Level53::Piece(const std::string& rowAndIndex, int& row, int& index) {
    size_t plus = rowAndIndex.find('+');
    if (plus == std::string::npos) {
        engine::Log::Warning("Level53: not a piece: \"" + rowAndIndex + "\"");
        return nullptr;
    }
    row = Extension::ToInt(rowAndIndex.substr(0, plus));
    index = Extension::ToInt(rowAndIndex.substr(plus + 1));
    auto it = masks.find(row);
    if (it == masks.end() || index < 0 || size_t(index) >= it->second->size() || size_t(row) >= rows.size() ||
        !rows[size_t(row)]) {
        engine::Log::Warning("Level53: no piece \"" + rowAndIndex + "\"");
        return nullptr;
    }
    return (*it->second)[size_t(index)].Get();
}

bool Level53::PointerInRow(int row, float& x) const {
    engine::Vector2 local;
    if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rows[size_t(row)]->GetRectTransform(),
                                                                         m_Pointer, &local))
        return false;
    x = local.x;
    return true;
}

void Level53::PointerDown(std::string rowAndIndex) {
    int row = 0, index = 0;
    engine::Image* piece = Piece(rowAndIndex, row, index);
    m_PickedPlace = -1;
    if (!piece) return;
    if (SoundManager* s = SoundManager::Instance()) s->PlayEffect(SoundName::effect_click, 1);
    PointerInRow(row, orginPos);
    maskPos = piece->GetRectTransform()->GetAnchoredPosition();
    float x = maskPos.x;
    m_PickedPlace = std::abs(x - pos[size_t(index)]) < std::abs(x - pos[size_t(index) + 1]) ? index : index + 1;
}

void Level53::Drag(std::string rowAndIndex) {
    int row = 0, index = 0;
    engine::Image* piece = Piece(rowAndIndex, row, index);
    if (!piece || !PointerInRow(row, currentPos)) return;
    offset = currentPos - orginPos;
    auto& pieces = *masks[row];
    auto xOf = [&](int k) { return pieces[size_t(k)] ? pieces[size_t(k)]->GetRectTransform()->GetAnchoredPosition().x : pos[size_t(k) + 1]; };
    float lo = index == 0 ? pos[0] : xOf(index - 1) + 86;
    float hi = index == 3 ? pos[4] : xOf(index + 1) - 86;
    float x = std::clamp(maskPos.x + offset, lo, std::max(lo, hi));
    piece->GetRectTransform()->SetAnchoredPosition({x, 0});
}

void Level53::EndDrag(std::string rowAndIndex) {
    int row = 0, index = 0;
    engine::Image* piece = Piece(rowAndIndex, row, index);
    if (!piece) return;
    float x = piece->GetRectTransform()->GetAnchoredPosition().x;
    bool left = std::abs(x - pos[size_t(index)]) < std::abs(x - pos[size_t(index) + 1]);
    int place = left ? index : index + 1;
    Tweens::AnchorPosX(piece->GetRectTransform(), pos[size_t(place)], 0.1f);
    // Only a real move changes the gap: a piece put back where it was leaves the flags alone.
    if (place == m_PickedPlace) return;
    std::array<bool, 5>& flags = *posBool[row];
    flags[size_t(place)] = false;
    flags[size_t(left ? index + 1 : index)] = true;
    m_PickedPlace = place;
}

void Level53::Button_OK() {
    if (m_GameFinish) return;  // the roller comes once
    if (SoundManager* s = SoundManager::Instance()) s->PlayEffect(SoundName::effect_click, 1);
    for (int row = 0; row < 4; ++row) {
        int want = size_t(row) < correctBool.size() ? correctBool[size_t(row)] : -1;
        if (want < 0 || want > 4 || !(*posBool[row])[size_t(want)]) {
            Failed(0, 0.5f);
            if (SoundManager* s = SoundManager::Instance()) s->PlayEffect(SoundName::effect_roller, 1);
            if (roller)
                Tweens::AnchorPosX(roller->GetRectTransform(), -850, 1).SetEase(engine::Ease::Linear);
            return;
        }
    }
    Success(0);
}

}  // namespace quelt
