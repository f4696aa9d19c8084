#include "game/levels/Level51.h"

#include "engine/core/Log.h"
#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/EventSystem.h"

namespace quelt {

namespace Tweens = engine::Tweens;
using engine::Ease;

void Level51::Reflect(engine::Reflector& r) {
    LevelBase::Reflect(r);
    r.Required("doorknob", doorknob);
    r.Required("doorknobShadow", doorknobShadow);
    r.Required("rust", rust);
    r.Required("doorDown", doorDown);
    r.Required("brokenBG1", brokenBG1);
    r.Required("brokenBG2", brokenBG2);
    r.Method("PointerClick", &Level51::PointerClick);
}

void Level51::OnInit() {
    LevelBase::OnInit();
    // The rust lies over the knob and passes its presses on to the knob's click. A rub is a
    // drag of the rust: taking it here keeps the end of every rub from counting as a click.
    Bind(rust.Get(), engine::EventTriggerType::Drag, [] {});
}

void Level51::PointerClick() {
    // The rust lies over the knob and passes its clicks on to it: while the knob is rattling it
    // takes none.
    if (!doorknob->GetRaycastTarget()) return;
    doorknob->SetRaycastTarget(false);
    ++number;
    if (rust->ChargeComplete()) {
        Success(0);
        doorknob->GetGameObject()->SetActive(false);
        doorknobShadow->SetActive(false);
        return;
    }
    PlaySound(SoundName::effect_doorknob);
    if (number == 1) {
        Rattle(true);
        return;
    }
    Failed(0, 5);
    Rattle(false);
    engine::RectTransform* shadow = doorknobShadow->GetRectTransform();
    float floorY = shadow->GetAnchoredPosition().y - 475;
    Tweens::NewSequence()
        .AppendInterval(1)
        .Append(Tweens::AnchorPosY(doorknob->GetRectTransform(), floorY, 1).SetEase(Ease::InQuad))
        .Join(Tweens::AnchorPosY(shadow, floorY, 1).SetEase(Ease::InQuad))
        .AppendCallback([] { PlaySound(SoundName::effect_doorknobdown); })
        .AppendInterval(0.9f)
        .AppendCallback([this] { doorknobShadow->SetActive(false); })
        .AppendInterval(1)
        .AppendCallback([this] { DoorFallStep(0); })
        .AppendInterval(0.1f)
        .AppendCallback([this] { DoorFallStep(1); })
        .AppendInterval(0.1f)
        .AppendCallback([this] { DoorFallStep(2); })
        .AppendInterval(0.1f)
        .AppendCallback([this] {
            DoorFallStep(3);
            PlaySound(SoundName::effect_doordown);
        })
        .SetTarget(this);
}

void Level51::DoorFallStep(int step) {
    brokenBG1->SetActive(true);
    brokenBG2->SetActive(true);
    m_DoorClose->SetActive(false);
    // The first step has no frame before it to hide.
    if (step > 0 && size_t(step - 1) < doorDown.size()) doorDown[size_t(step - 1)]->SetActive(false);
    if (size_t(step) < doorDown.size())
        doorDown[size_t(step)]->SetActive(true);
    else
        engine::Log::Warning("Level51: no falling-door frame " + std::to_string(step));
}

void Level51::Rattle(bool thenClickable) {
    engine::Transform* knob = doorknob->GetTransform();
    engine::Transform* shadow = doorknobShadow->GetTransform();
    auto turn = [knob, shadow](engine::Sequence seq, float angle, bool append) {
        auto a = Tweens::LocalRotate(knob, {0, 0, angle}, 0.05f).SetEase(Ease::Linear);
        auto b = Tweens::LocalRotate(shadow, {0, 0, angle}, 0.05f).SetEase(Ease::Linear);
        return append ? seq.Append(a).Join(b) : seq.Join(a).Join(b);
    };
    engine::Sequence seq = Tweens::NewSequence();
    seq = turn(seq, 0.5f, true);
    for (int i = 0; i < 5; ++i) {
        seq = turn(seq, -1, true);
        seq = turn(seq, 1, true);
    }
    seq = turn(seq, 0, true);
    seq.AppendInterval(0.05f);
    if (thenClickable)
        seq.AppendCallback([this] { doorknob->SetRaycastTarget(true); });
    seq.SetTarget(this);
}

}  // namespace quelt
