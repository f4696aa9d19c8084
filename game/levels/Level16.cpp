/*
 * Lets the player drag nine gems onto three points and judges each gem as it is set. OnInit checks
 * the template, records where the gems start and binds a drag and an end-of-drag handler to each
 * drag area; the named handlers all lead to GemDrag and GemDragEnd. On release FindPoint picks a
 * free point, and the gem either takes it or glides home. A gem that takes a point changes
 * m_RightCount or m_IsFailed at once, and CheckResult reads them when it arrives.
 */
#include "game/levels/Level16.h"

#include <set>

#include "engine/core/Log.h"
#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransformUtility.h"

namespace quelt {

using engine::EventTriggerType;
namespace Tweens = engine::Tweens;

namespace {
constexpr int kPoints = 3;
// Also the factor in a gem's number, colour * kSizes + size, so the handler tables and m_RightGem
// depend on it.
constexpr int kSizes = 3;
}  // namespace

void Level16::Reflect(engine::Reflector& r) {
    LevelBase::Reflect(r);
    r.Required("m_Point", m_Point);
    r.Required("m_RedGem", m_RedGem);
    r.Required("m_GreenGem", m_GreenGem);
    r.Required("m_YellowGem", m_YellowGem);
    r.Required("m_RedGemTrigger", m_RedGemTrigger);
    r.Required("m_GreenGemTrigger", m_GreenGemTrigger);
    r.Required("m_YellowGemTrigger", m_YellowGemTrigger);
    r.Required("m_Coffin1", m_Coffin1);
    r.Required("m_Coffin2", m_Coffin2);
    r.Field("m_RightGem", m_RightGem);
    r.Field("m_SnapStep", m_SnapStep);
}

void Level16::OnInit() {
    LevelBase::OnInit();
    // The loops below index every list up to these sizes without checks, so a mismatch has to stop
    // OnInit before them.
    bool sound = m_Point.size() == size_t(kPoints);
    for (auto* list : {&m_RedGem, &m_GreenGem, &m_YellowGem}) sound = sound && list->size() == size_t(kSizes);
    for (auto* list : {&m_RedGemTrigger, &m_GreenGemTrigger, &m_YellowGemTrigger})
        sound = sound && list->size() == size_t(kSizes);
    if (!sound) {
        engine::Log::Error("Level16: the template needs 3 points and 3 gems and 3 drag areas of each colour");
        return;  // nothing bound: the level cannot be played, but nothing breaks
    }
    std::set<int> colours;
    // Dividing by kSizes leaves the colour: {1, 5, 6} gives 0, 1 and 2 and passes, while {0, 1, 6}
    // gives 0, 0 and 2, only two colours, and is refused. The range test comes first because -1 /
    // 3 is 0 in integer division and would pass for red.
    for (int g : m_RightGem) colours.insert(g >= 0 && g < 9 ? g / kSizes : -1);
    if (m_RightGem.size() != size_t(kPoints) || colours.size() != size_t(kPoints) || colours.count(-1)) {
        engine::Log::Error("Level16: m_RightGem needs one gem (0 to 8) of a different colour for each of the 3 points");
        m_RightGem.assign(size_t(kPoints), -1);  // no gem is right: the door cannot open
    }

    for (int c = Red; c <= Yellow; ++c) {
        // Taken by reference so that the positions land in the member lists, in size order as
        // GemHome expects.
        auto& init = c == Red ? m_RedGemInit : c == Green ? m_GreenGemInit : m_YellowGemInit;
        for (int s = Small; s <= Big; ++s) init.push_back(Gem(c, s)->GetPosition());
    }
    using Handler = void (Level16::*)(engine::PointerEventData&);
    // Both tables must run by colour and then size, to match the index i below: green big is 1 * 3
    // + 2 = 5, the sixth entry.
    const Handler drags[] = {&Level16::RedGemSmallDrag,   &Level16::RedGemMiddleDrag,   &Level16::RedGemBigDrag,
                             &Level16::GreenGemSmallDrag, &Level16::GreeGemMiddleDrag,  &Level16::GreeGemBigDrag,
                             &Level16::YellowGemSmallDrag, &Level16::YellowGemMiddleDrag, &Level16::YellowGemBigDrag};
    const Handler ends[] = {&Level16::RedGemSmallDragEnd,   &Level16::RedGemMiddleDragEnd,   &Level16::RedGemBigDragEnd,
                            &Level16::GreeGemSmallDragEnd,  &Level16::GreeGemMiddleDragEnd,  &Level16::GreeGemBigDragEnd,
                            &Level16::YellowGemSmallDragEnd, &Level16::YellowGemMiddleDragEnd, &Level16::YellowGemBigDragEnd};
    for (int c = Red; c <= Yellow; ++c)
        for (int s = Small; s <= Big; ++s) {
            int i = c * kSizes + s;
            Bind(GemTrigger(c, s), EventTriggerType::Drag, [this, fn = drags[i]](auto& d) { (this->*fn)(d); });
            Bind(GemTrigger(c, s), EventTriggerType::EndDrag, [this, fn = ends[i]](auto& d) { (this->*fn)(d); });
        }
}

engine::RectTransform* Level16::Gem(int colour, int size) const {
    if (size < 0 || size >= kSizes) return nullptr;
    // An unknown colour falls through to the yellow list here and is turned away by the range test
    // in the return.
    const auto& list = colour == Red ? m_RedGem : colour == Green ? m_GreenGem : m_YellowGem;
    return colour < Red || colour > Yellow || size_t(size) >= list.size() ? nullptr : list[size_t(size)].Get();
}

engine::Image* Level16::GemTrigger(int colour, int size) const {
    if (size < 0 || size >= kSizes) return nullptr;
    const auto& list = colour == Red ? m_RedGemTrigger : colour == Green ? m_GreenGemTrigger : m_YellowGemTrigger;
    return colour < Red || colour > Yellow || size_t(size) >= list.size() ? nullptr : list[size_t(size)].Get();
}

int Level16::RightGem(int point) const {
    return point >= 0 && size_t(point) < m_RightGem.size() ? m_RightGem[size_t(point)] : -1;
}

// Returns a reference so that GemDragEnd can mark the point taken. Anything but 0 or 1 lands on
// the third flag, so callers must pass 0 to 2.
bool& Level16::HasGem(int point) { return point == 0 ? m_IsHasGeM1 : point == 1 ? m_IsHasGeM2 : m_IsHasGeM3; }

// The index is not checked: the start lists are filled in OnInit before any handler is bound.
engine::Vector3 Level16::GemHome(int colour, int size) const {
    const auto& init = colour == Red ? m_RedGemInit : colour == Green ? m_GreenGemInit : m_YellowGemInit;
    return init[size_t(size)];
}

int Level16::FindPoint(engine::Vector3 world) {
    m_MinIndex = -1;
    m_MinDistance = 100;
    // A step of zero or less is replaced by 1, which keeps the division below valid.
    float step = m_SnapStep > 0 ? m_SnapStep : 1;
    for (int p = 0; p < kPoints; ++p) {
        if (HasGem(p)) continue;
        engine::Vector3 d = m_Point[size_t(p)]->GetPosition() - world;
        // Only x and y count. With a step of 11, a drop 55 across and 66 down from a point is 5
        // and 6 steps off, so 25 + 36 = 61 and it qualifies; one 110 straight across gives 100,
        // which is not below the limit.
        float squared = (d.x * d.x + d.y * d.y) / (step * step);
        if (squared < m_MinDistance) {
            m_MinDistance = squared;
            m_MinIndex = p;
        }
    }
    return m_MinIndex;
}

void Level16::GemDrag(int colour, int size, engine::PointerEventData& data) {
    engine::RectTransform* gem = Gem(colour, size);
    if (!gem) return;
    Tweens::Kill(gem);  // caught again on its way home
    gem->SetAsLastSibling();  // over the other gems while it is carried
    // The gem is placed at the pointer itself and not shifted by the pointer's movement.
    gem->SetPosition(engine::RectTransformUtility::ScreenPointToWorldPoint(data.position));
}

void Level16::GemDragEnd(int colour, int size) {
    engine::RectTransform* gem = Gem(colour, size);
    if (!gem) return;
    engine::Vector3 at = gem->GetPosition();
    int point = FindPoint(at);
    engine::Vector3 home = GemHome(colour, size);
    // Must be the same step as in FindPoint, since the two squared distances are compared.
    float step = m_SnapStep > 0 ? m_SnapStep : 1;
    engine::Vector3 toHome = home - at;
    float homeSquared = (toHome.x * toHome.x + toHome.y * toHome.y) / (step * step);
    // A point wins only if it is strictly nearer than the gem's start. With the point at 61 and
    // home at 25 the gem goes home, as it does on a tie.
    if (point < 0 || !(m_MinDistance < homeSquared)) {
        Tweens::Move(gem, home, kSetTime).SetEase(engine::Ease::Linear);
        return;
    }
    // Marked at release and not on arrival, so a gem dropped during the glide cannot take the same
    // point.
    HasGem(point) = true;
    if (RightGem(point) == colour * kSizes + size)
        ++m_RightCount;
    else
        m_IsFailed = true;
    GemTrigger(colour, size)->SetEnabled(false);  // set for good
    Tweens::Move(gem, m_Point[size_t(point)]->GetPosition(), kSetTime).SetEase(engine::Ease::Linear).OnComplete([this] {
        // Another gem may have settled the attempt while this one was on its way.
        if (!m_GameFinish) CheckResult();
    });
}

// A wrong gem uses up one of the three points, so the count can reach 3 only while m_IsFailed is
// false. With neither condition met, play goes on.
void Level16::CheckResult() {
    if (m_RightCount > 2)
        Success(0);
    else if (m_IsFailed)
        GameOver();
}

void Level16::GameOver() {
    Failed(0, 0.2f);
    PlaySound(SoundName::effect_crash);
    // Both parts move to local x 0 in the same time, so they arrive together.
    Tweens::LocalMoveX(m_Coffin1.Get(), 0, 0.3f);
    Tweens::LocalMoveX(m_Coffin2.Get(), 0, 0.3f);
}

}  // namespace quelt
