/*
 * Drives a row of clips home by keeping a thermometer warm enough but below bursting. The local y
 * of the mark is the temperature; the fan and the valve set a steady push up or down, and a random
 * drift drawn by timer is added to the play. Each frame Update finds the first clip that is not
 * home, moves it on, lets it rest or slides clips back according to the temperature, and then
 * moves the mark. All clips home opens the door, and a mark at kBurst loses.
 */
#include "game/levels/Level13.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"

namespace quelt {

namespace Tweens = engine::Tweens;
using engine::EventTriggerType;

namespace {
// The single first draw and the repeating draws share this name, so one CancelInvoke stops either
// kind.
constexpr const char* kDraw = "RandomThermometerY";
}

void Level13::Reflect(engine::Reflector& r) {
    LevelBase::Reflect(r);
    r.Required("m_Clip", m_Clip);
    r.Required("m_ThermometerMark", m_ThermometerMark);
    r.Required("m_Fan", m_Fan);
    r.Required("m_FanInitPoint", m_FanInitPoint);
    r.Required("m_N2Valve", m_N2Valve);
    r.Required("m_Hole", m_Hole);
    r.Required("m_SteamExplosion", m_SteamExplosion);
    r.Required("m_SteamEffect", m_SteamEffect);
    r.Required("m_HeatingMark", m_HeatingMark);
    r.Required("m_CoolingMark", m_CoolingMark);
}

void Level13::OnInit() {
    LevelBase::OnInit();
    // One tween slot for each clip, at the same index. Update indexes both lists alike, so m_Clip
    // must not grow after this.
    m_ClipTweener.assign(m_Clip.size(), {});
    Bind(m_Fan.Get(), EventTriggerType::PointerClick, [this](auto& d) { FanClikd(d); });
    Bind(m_N2Valve.Get(), EventTriggerType::PointerClick, [this](auto& d) { N2ValveClick(d); });
    // This draws once only; the drift then stays as it is until a click on the fan or the valve
    // starts the repeating draws.
    Invoke(kDraw, 0.2f, [this] { RandomThermometerY(); });
}

void Level13::Start() {
    LevelBase::Start();
    PlayLoop(SoundName::effect_gear);
}

float Level13::Temperature() const { return m_ThermometerMark->GetLocalPosition().y; }

void Level13::RandomThermometerY() {
    if (m_GameFinish) return;
    // The first drift always cools, so that a player who does nothing sees the clips stop.
    float sign = m_FirstIn ? -1.f : (engine::Random::Range(0, 2) == 0 ? -1.f : 1.f);
    m_FirstIn = false;
    // The size lies between 80 and 120, so a draw never leaves the drift near zero.
    m_ThermometerY = sign * engine::Random::Range(80.f, 120.f);
}

void Level13::StartDraws() {
    // Without this, each click would add one more repeating timer. The draw that follows gives the
    // click a new drift at once instead of a second later.
    CancelDraws();
    RandomThermometerY();
    InvokeRepeating(kDraw, 1, 1, [this] { RandomThermometerY(); });
}

void Level13::CancelDraws() { CancelInvoke(kDraw); }

void Level13::FanClikd(engine::PointerEventData&) {
    // Heating and cooling exclude each other: each control clears the other's push, and its own
    // lasts until the other is clicked.
    m_Rise = 120;
    m_Decline = 0;
    m_HeatingMark->SetEnabled(true);
    m_CoolingMark->SetEnabled(false);
    StartDraws();
    m_Fan->SetRaycastTarget(false);
    PlaySound(SoundName::effect_burning);

    engine::Ref<engine::Image> puff = m_SteamEffect;
    puff->SetEnabled(true);
    engine::RectTransform* puffRect = puff->GetRectTransform();
    Tweens::Kill(puffRect);
    Tweens::Kill(puff.Get());
    Tweens::Scale(puffRect, 1.5f, 0.2f);
    Tweens::Fade(puff.Get(), 0, 0.2f).OnComplete([puff] {
        if (!puff) return;
        // Back to no size and full white, so that the next puff again grows from nothing and has
        // something to fade.
        puff->GetRectTransform()->SetLocalScale({0, 0, 0});
        puff->SetColor(engine::Color::White());
    });

    // The bellows squash and open again; they stay on their rest point however the scale moves.
    engine::Ref<engine::Image> fan = m_Fan;
    engine::Ref<engine::RectTransform> rest = m_FanInitPoint;
    engine::RectTransform* fanRect = fan->GetRectTransform();
    // The squash starts from the current height, so a cut-off one must be reset to 1 first. The
    // tween then goes from 1 to 0.5 and back, 0.5 s each way, and the fan takes clicks again after
    // 1 s.
    m_FanTweener.Kill();
    fanRect->SetLocalScale({1, 1, 1});
    m_FanTweener = Tweens::To([fanRect] { return fanRect->GetLocalScale().y; },
                              [fanRect](float y) {
                                  engine::Vector3 s = fanRect->GetLocalScale();
                                  fanRect->SetLocalScale({s.x, y, s.z});
                              },
                              0.5f, 0.5f)
                       .SetTarget(fanRect)
                       .SetLoops(2, engine::LoopType::Yoyo)
                       .OnUpdate([fan, rest] {
                           if (fan && rest) fan->GetTransform()->SetLocalPosition(rest->GetLocalPosition());
                       })
                       .OnComplete([fan] {
                           if (fan) fan->SetRaycastTarget(true);
                       });
}

void Level13::N2ValveClick(engine::PointerEventData&) {
    m_Rise = 0;
    m_Decline = -120;
    m_HeatingMark->SetEnabled(false);
    m_CoolingMark->SetEnabled(true);
    // The yoyo returns to the height it started from. A click during the 0.2 s would take a
    // half-raised valve as its rest height, so clicks wait for the end.
    m_N2Valve->SetRaycastTarget(false);
    CancelDraws();
    PlaySound(SoundName::effect_cooling2);
    StartDraws();
    engine::Ref<engine::Image> valve = m_N2Valve;
    Tweens::LocalMoveY(valve->GetRectTransform(), 240, 0.1f)
        .SetLoops(2, engine::LoopType::Yoyo)
        .OnComplete([valve] {
            if (valve) valve->SetRaycastTarget(true);
        });
}

void Level13::StopClips() {
    for (auto& t : m_ClipTweener) t.Kill();
}

void Level13::Update() {
    // Runs every frame, past the verdict too: it stops there itself.
    if (m_GameFinish || m_Clip.empty()) return;
    const int count = int(m_Clip.size());
    m_IndexClip = 0;
    while (m_IndexClip < count && m_Clip[size_t(m_IndexClip)]->GetLocalPosition().x >= kHome) ++m_IndexClip;
    // Tested before the burst, so a frame in which the last clip is home and the mark has reached
    // kBurst still wins.
    if (m_IndexClip >= count) {
        // The frame's work ends here: there is no clip in work past the last one.
        OpenDoor();
        return;
    }

    const float t = Temperature();
    if (t >= kBurst) {
        GameOver();
        return;
    }
    // Clip tweens live for one frame and are rebuilt below, so the speed follows the temperature.
    // From kSlideBack up to and including kWork neither branch runs and the clips stand still.
    StopClips();
    if (t < kSlideBack) {
        // Clips slide back in reverse order: the search steps down past those already at the
        // start. The 0.25 s slide begins anew each frame, so at 60 frames a second it covers about
        // 1/15 of the remaining way each time and only creeps up to 0; hence the test against 1.
        m_IndexClip2 = m_IndexClip;
        while (m_IndexClip2 > 0 && m_Clip[size_t(m_IndexClip2)]->GetLocalPosition().x <= 1) --m_IndexClip2;
        engine::RectTransform* clip = m_Clip[size_t(m_IndexClip2)].Get();
        m_ClipTweener[size_t(m_IndexClip2)] = Tweens::LocalMoveX(clip, 0, 0.25f).SetEase(engine::Ease::Linear);
    } else if (t > kWork) {
        engine::RectTransform* clip = m_Clip[size_t(m_IndexClip)].Get();
        const float x = clip->GetLocalPosition().x;
        // Warmer is faster: 34.8 units a second at t = 0, 52.2 at 120. The speed falls to 0 at t =
        // -240, so kWork must not lie below that, and the target of 88 must not lie below kHome or
        // the clip would never count as home.
        const float speed = (t + 240) / 240 * 34.8f;
        m_ClipTweener[size_t(m_IndexClip)] =
            Tweens::LocalMoveX(clip, 88, (kHome - x) / speed).SetEase(engine::Ease::Linear);
    }

    // The mark moves at the summed rate: a one-second slide to t + rate, restarted every frame.
    m_ThermometerTweener.Kill();
    // Below the floor the mark is put back on it without a tween. The next frame then reads
    // exactly kFloor and passes this test, so a positive rate can lift the mark again.
    if (t >= kFloor) {
        m_ThermometerTweener =
            Tweens::LocalMoveY(m_ThermometerMark.Get(), t + Rate(), 1).SetEase(engine::Ease::Linear);
    } else {
        m_ThermometerMark->SetLocalPosition({0, kFloor, 0});
    }
}

void Level13::OpenDoor() {
    Success(0);
    StopLoop();
    // Update does no more work once m_GameFinish is set, so the timer and the tweens it last
    // started have to be stopped here, as in GameOver.
    CancelDraws();
    StopClips();
    m_ThermometerTweener.Kill();
    for (auto& hole : m_Hole) hole->SetEnabled(false);
    m_Fan->SetEnabled(false);
}

void Level13::GameOver() {
    StopLoop();
    PlaySound(SoundName::effect_air);
    Failed(0, 0);
    CancelDraws();
    StopClips();
    m_ThermometerTweener.Kill();
    m_SteamExplosion->SetEnabled(true);
}

}  // namespace quelt
