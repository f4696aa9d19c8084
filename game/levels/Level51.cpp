#include "game/levels/Level51.h"

#include "engine/core/Log.h"
#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"
#include "game/core/Extension.h"
#include "game/sound/SoundManager.h"

namespace quelt {

namespace Tweens = engine::Tweens;
using engine::Ease;

namespace {
void Play(SoundName name) {
    if (SoundManager* s = SoundManager::Instance()) s->PlayEffect(name, 1);
}
}  // namespace

void Level51::Reflect(engine::Reflector& r) {
    LevelBase::Reflect(r);
    r.Field("doorknob", doorknob);
    r.Field("doorknobShadow", doorknobShadow);
    r.Field("rust", rust);
    r.Field("doorDown", doorDown);
    r.Field("brokenBG1", brokenBG1);
    r.Field("brokenBG2", brokenBG2);
    r.Method("PointerClick", &Level51::PointerClick);
}

void Level51::OnInit() {
    LevelBase::OnInit();
    // The rust lies over the knob and passes its presses on to the knob's click. A rub is a
    // drag of the rust: taking it here keeps the end of every rub from counting as a click.
    if (rust) Extension::AddListener(rust.Get(), engine::EventTriggerType::Drag, [](engine::PointerEventData&) {});
}

void Level51::PointerClick() {
    if (!doorknob || !doorknobShadow || !rust) {
        engine::Log::Error("Level51: the template lacks the knob, its shadow or the rust");
        return;
    }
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
    Play(SoundName::effect_doorknob);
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
        .AppendCallback([] { Play(SoundName::effect_doorknobdown); })
        .AppendInterval(0.9f)
        .AppendCallback([this] {
            if (doorknobShadow) doorknobShadow->SetActive(false);
        })
        .AppendInterval(1)
        .AppendCallback([this] { DoorFallStep(0); })
        .AppendInterval(0.1f)
        .AppendCallback([this] { DoorFallStep(1); })
        .AppendInterval(0.1f)
        .AppendCallback([this] { DoorFallStep(2); })
        .AppendInterval(0.1f)
        .AppendCallback([this] {
            DoorFallStep(3);
            Play(SoundName::effect_doordown);
        })
        .SetTarget(this);
}

void Level51::DoorFallStep(int step) {
    if (brokenBG1) brokenBG1->SetActive(true);
    if (brokenBG2) brokenBG2->SetActive(true);
    if (m_DoorClose) m_DoorClose->SetActive(false);
    // The first step has no frame before it to hide.
    if (step > 0 && size_t(step - 1) < doorDown.size() && doorDown[size_t(step - 1)])
        doorDown[size_t(step - 1)]->SetActive(false);
    if (size_t(step) < doorDown.size() && doorDown[size_t(step)])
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
        seq.AppendCallback([this] {
            if (doorknob) doorknob->SetRaycastTarget(true);
        });
    seq.SetTarget(this);
}

}  // namespace quelt
