/*
 * Tracks a fixed sequence of rope pulls and turns it into one verdict. The order is rope 2, rope
 * 1, ropes 1 and 3 together, then ropes 2 and 3 together. A drag moves the rope, notes a full pull
 * and seals a failure at once if the rope is out of turn; progress is counted only on release, in
 * RopeDragEnd. m_IndexState holds the verdict: -1 open, 0 won, 1 lost.
 */
#include "game/levels/Level4.h"

#include "engine/anim/TemplateAnimation.h"
#include "engine/core/Log.h"
#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"

namespace quelt {

using engine::EventTriggerType;

// m_StepDone is a list whose length ShowStepsDone checks; the single parts are used without a
// test.
void Level4::Reflect(engine::Reflector& r) {
    LevelBase::Reflect(r);
    r.Required("m_Rope1Trigger", m_Rope1Trigger);
    r.Required("m_Rope2Trigger", m_Rope2Trigger);
    r.Required("m_Rope3Trigger", m_Rope3Trigger);
    r.Required("m_Rope1", m_Rope1);
    r.Required("m_Rope2", m_Rope2);
    r.Required("m_Rope3", m_Rope3);
    r.Required("m_Thorn", m_Thorn);
    r.Required("m_StepDone", m_StepDone);
}

void Level4::OnInit() {
    LevelBase::OnInit();
    // Events come in on the grip images, while the rope transforms are what RopeDrag moves.
    Bind(m_Rope1Trigger.Get(), EventTriggerType::Drag, [this](auto& d) { Rope1Drag(d); });
    Bind(m_Rope2Trigger.Get(), EventTriggerType::Drag, [this](auto& d) { Rope2Drag(d); });
    Bind(m_Rope3Trigger.Get(), EventTriggerType::Drag, [this](auto& d) { Rope3Drag(d); });
    Bind(m_Rope1Trigger.Get(), EventTriggerType::EndDrag, [this](auto& d) { Rope1DragEnd(d); });
    Bind(m_Rope2Trigger.Get(), EventTriggerType::EndDrag, [this](auto& d) { Rope2DragEnd(d); });
    Bind(m_Rope3Trigger.Get(), EventTriggerType::EndDrag, [this](auto& d) { Rope3DragEnd(d); });
}

// Ropes are numbered 1 to 3, as the handlers name them.
engine::RectTransform* Level4::Rope(int rope) const {
    // Callers must pass 1 to 3: there is no range check, and 0 or 4 would read outside the table.
    const engine::Ref<engine::RectTransform>* ropes[] = {&m_Rope1, &m_Rope2, &m_Rope3};
    return ropes[rope - 1]->Get();
}

engine::Image* Level4::Grip(int rope) const {
    const engine::Ref<engine::Image>* grips[] = {&m_Rope1Trigger, &m_Rope2Trigger, &m_Rope3Trigger};
    return grips[rope - 1]->Get();
}

// Returns a reference so that callers can set the flag as well as read it. A number other than 1
// or 2 means rope 3.
bool& Level4::Pulled(int rope) {
    return rope == 1 ? m_isSuccessDragRope1 : rope == 2 ? m_isSuccessDragRope2 : m_isSuccessDragRope3;
}

bool& Level4::Dragging(int rope) {
    return rope == 1 ? m_isDragingRope1 : rope == 2 ? m_isDragingRope2 : m_isDragingRope3;
}

// Judges by finished steps and half steps, not by how far the rope has come, so the first drag
// event of a rope out of turn is enough. Rope 3, for example, is right in step 3 until
// m_isThirdlyOverHasThree is set, wrong until rope 1 completes the step, and right again for step
// 4.
bool Level4::TouchIsWrong(int rope) const {
    switch (rope) {
        case 1: return !m_isFirstOver || (m_isSecondOver && (m_isThirdlyOver || m_isThirdlyOverHasOne));
        case 2:
            return m_isFirstOver && (!m_isSecondOver || !m_isThirdlyOver || m_isFourthlyOver || m_isFourthlyOverHasTwo);
        case 3:
            return !m_isFirstOver || !m_isSecondOver || (m_isThirdlyOverHasThree && !m_isThirdlyOver) ||
                   (m_isThirdlyOver && (m_isFourthlyOver || m_isFourthlyOverHasThree));
        default: return true;
    }
}

void Level4::RopeDrag(int rope, engine::PointerEventData& data) {
    engine::RectTransform* t = Rope(rope);
    // A rope grabbed again while it springs back follows the finger, not the spring.
    m_Return[rope - 1].Kill();
    engine::Vector3 p = t->GetLocalPosition();
    // Moves down only, and a move that would reach kLowest is refused whole: from 330 a delta of
    // -30 gives 300, which counts as pulled, while -45 would give 285 and leaves the rope at 330.
    if (data.delta.y < 0 && p.y + data.delta.y > kLowest) t->SetLocalPosition({p.x, p.y + data.delta.y, 0});
    if (t->GetLocalPosition().y <= kPulled) Pulled(rope) = true;
    if (TouchIsWrong(rope)) Fail();
    Dragging(rope) = true;
}

// Scores the release against the current step. In a two-rope step the first rope let go must find
// its partner still held and scores half; the second must find that half and completes the step.
// In step 3, letting go of rope 1 while rope 3 is held sets m_isThirdlyOverHasOne, and releasing
// rope 3 fully pulled then sets m_isThirdlyOver.
void Level4::RopeDragEnd(int rope) {
    engine::RectTransform* t = Rope(rope);
    Dragging(rope) = false;
    bool p = Pulled(rope);
    if (p) PlaySound(SoundName::effect_selectorSwitch);

    // Too short a pull costs nothing in the two single-rope steps, but fails in the two-rope
    // steps.
    if (rope == 2 && !m_isFirstOver) {
        if (p) m_isFirstOver = true;
    } else if (rope == 1) {
        if (!m_isFirstOver) Fail();
        else if (!m_isSecondOver) {
            if (p) m_isSecondOver = true;
        } else if (m_isThirdlyOver || m_isThirdlyOverHasOne || !p) Fail();
        else if (m_isDragingRope3) m_isThirdlyOverHasOne = true;
        else if (m_isThirdlyOverHasThree) m_isThirdlyOver = m_isThirdlyOverHasOne = true;
        else Fail();
    } else if (rope == 3) {
        if (!m_isFirstOver) Fail();
        else if (m_isSecondOver && !m_isThirdlyOver && !m_isThirdlyOverHasThree) {
            if (!p) Fail();
            else if (m_isDragingRope1) m_isThirdlyOverHasThree = true;
            else if (m_isThirdlyOverHasOne) m_isThirdlyOver = m_isThirdlyOverHasThree = true;
            else Fail();
        } else if (!m_isSecondOver || !m_isThirdlyOver || m_isFourthlyOver || m_isFourthlyOverHasThree || !p) Fail();
        else if (m_isDragingRope2) m_isFourthlyOverHasThree = true;
        else if (m_isFourthlyOverHasTwo) {
            m_isFourthlyOver = m_isFourthlyOverHasThree = true;
            Win();
        } else Fail();
    } else {  // rope 2 after step 1
        if (!m_isSecondOver || !m_isThirdlyOver || m_isFourthlyOver || m_isFourthlyOverHasTwo || !p) Fail();
        else if (m_isDragingRope3) m_isFourthlyOverHasTwo = true;
        else if (m_isFourthlyOverHasThree) {
            m_isFourthlyOver = m_isFourthlyOverHasTwo = true;
            Win();
            // With rope 2 let go last, success follows at once instead of after the spring. Win
            // keeps an earlier failure, hence the test.
            if (m_IndexState == 0) Success(0);
        } else Fail();
    }

    // Each rope is needed in two steps, so it must be pulled anew for the second one.
    Pulled(rope) = false;
    ShowStepsDone();
    if (m_IndexState == 0 || m_IndexState == 1)
        for (int i = 1; i <= 3; ++i) Grip(i)->SetRaycastTarget(false);
    // The rope springs back; the verdict is carried out when it arrives. The spring dies with the rope.
    m_Return[rope - 1] = engine::Tweens::LocalMoveY(t, kRest, 0.5f).OnComplete([this] {
        // Ropes let go together spring back together: the first one home carries out the verdict.
        if (m_GameFinish) return;
        // While the state is still -1, the arrival changes nothing and play goes on.
        if (m_IndexState == 1) GameOver();
        else if (m_IndexState == 0) Success(0);
    });
}

void Level4::ShowStepsDone() {
    // A sealed wrong verdict lights nothing more: the mark answers correct pulls only.
    if (m_IndexState == 1) return;
    const bool done[] = {m_isFirstOver, m_isSecondOver, m_isThirdlyOver, m_isFourthlyOver};
    // A shorter list lights fewer marks, and entries past the fourth stay untouched.
    for (size_t i = 0; i < m_StepDone.size() && i < 4; ++i)
        if (done[i]) m_StepDone[i]->SetEnabled(true);
}

// The failure is reported before the thorns are looked up, so it does not depend on their having
// an animation.
void Level4::GameOver() {
    Failed(0, 0.5f);
    PlaySound(SoundName::effect_thorn);
    auto* anim = m_Thorn->GetComponent<engine::TemplateAnimation>();
    if (!anim) {
        engine::Log::Warning("Level4: the thorns have no template animation to start");
        return;
    }
    anim->SetBool("IsPlay", true);
}

}  // namespace quelt
