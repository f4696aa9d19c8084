#include "game/levels/Level49.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/templates/Reflection.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransformUtility.h"

namespace quelt {

using engine::Ease;
using engine::EventTriggerType;
namespace Tweens = engine::Tweens;
using engine::Vector3;

namespace {
constexpr float kChainRest = 1540;
constexpr float kChainLow = 1110;
}  // namespace

void Level49::Reflect(engine::Reflector& r) {
    LevelBase::Reflect(r);
    r.Required("m_IronChain", m_IronChain);
    r.Required("m_IronBall", m_IronBall);
    r.Required("m_BallTargetPoint", m_BallTargetPoint);
    r.Required("m_CrashImage", m_CrashImage);
    r.Required("m_IronThorn", m_IronThorn);
    r.Field("m_HookRadius", m_HookRadius);
}

void Level49::OnInit() {
    LevelBase::OnInit();
    Bind(m_IronChain.Get(), EventTriggerType::Drag, [this](auto& d) { IronChainDrag(d); });
    Bind(m_IronChain.Get(), EventTriggerType::EndDrag, [this](auto& d) { IronChainDragEnd(d); });
    Bind(m_IronBall.Get(), EventTriggerType::Drag, [this](auto& d) { IronBallDrag(d); });
    Bind(m_IronBall.Get(), EventTriggerType::EndDrag, [this](auto& d) { IronBallDragEnd(d); });

    // The ceiling clock: four 5 s cycles, a step down at the end of each, death after the fourth.
    // It runs on after a success too (stepping nothing down); it dies with the ceiling.
    Tweens::Scale(m_IronThorn->GetTransform(), 1.f, 5)
        .SetEase(Ease::Linear)
        .SetLoops(4, engine::LoopType::Yoyo)
        .OnStepComplete([this] { LowerCeiling(); })
        .OnComplete([this] { GameOver(); });
}

void Level49::LowerCeiling() {
    if (m_GameFinish) return;  // the clock runs on after the win, but the lifted spikes stay up
    engine::Transform* thorn = m_IronThorn->GetTransform();
    m_ThornShake.Kill();
    m_ThornShake = Tweens::NewSequence()
                       .Append(Tweens::LocalMoveY(thorn, thorn->GetLocalPosition().y - 150, 0.2f))
                       .AppendInterval(0.2f)
                       .Append(Tweens::ShakePosition(thorn, 0.5f, {0, 20, 0}, 10, 90, true))
                       .SetTarget(thorn);
}

void Level49::IronChainDrag(engine::PointerEventData& data) {
    engine::Transform* chain = m_IronChain->GetTransform();
    Vector3 p = chain->GetLocalPosition();
    if (data.delta.y < 0) {
        float y = p.y + data.delta.y;
        chain->SetLocalPosition(y < kChainLow ? Vector3{0, kChainLow, 0} : Vector3{p.x, y, 0});
    }
    if (chain->GetLocalPosition().y < kChainLow + 1) m_IronChainDragSuccess = true;
}

void Level49::IronChainDragEnd(engine::PointerEventData&) {
    engine::Transform* chain = m_IronChain->GetTransform();
    if (!m_IronChainDragSuccess) {
        Tweens::LocalMoveY(chain, kChainRest, 0.3f).SetEase(Ease::Linear);
        return;
    }
    m_IronChain->SetRaycastTarget(false);
    chain->SetLocalPosition({0, kChainLow, 0});
    m_IsDragBall = true;
    if (m_IsIronBallOn && !m_IsIronBallRotate) {
        m_IsCrash = true;
        StartSwing();
    }
}

void Level49::IronBallDrag(engine::PointerEventData& data) {
    m_IronBall->GetTransform()->SetPosition(engine::RectTransformUtility::ScreenPointToWorldPoint(data.position));
}

void Level49::IronBallDragEnd(engine::PointerEventData& data) {
    engine::Transform* ball = m_IronBall->GetTransform();
    Vector3 hook = m_BallTargetPoint->GetTransform()->GetPosition();
    Vector3 at = ball->GetPosition();
    float dx = hook.x - at.x, dy = hook.y - at.y;
    if (dx * dx + dy * dy >= m_HookRadius * m_HookRadius) {
        Tweens::LocalMove(ball, {290, -530, 0}, 0.3f).SetEase(Ease::Linear);
        return;
    }
    m_IsIronBallOn = true;
    ball->SetParent(m_IronChain->GetTransform(), false);
    ball->SetPosition(engine::RectTransformUtility::ScreenPointToWorldPoint(data.position));
    m_IronBall->SetRaycastTarget(false);
    Tweens::LocalMove(ball, {0, -kChainLow, 0}, 0.1f).SetEase(Ease::Linear).OnComplete([this] {
        // The ceiling may have fallen while the ball went onto the hook: no swing after that.
        if (m_GameFinish || !m_IsDragBall) return;
        m_IsCrash = true;
        m_IsIronBallRotate = true;
        StartSwing();
    });
}

void Level49::StartSwing() {
    // Only one swing at a time: a second start replaces the first instead of leaving it running.
    m_IronBallTweener.Kill();
    m_BallTweener.Kill();
    engine::Transform* chain = m_IronChain->GetTransform();
    m_IronBallTweener = Tweens::LocalRotate(chain, {0, 0, 5}, 0.5f).SetEase(Ease::Linear).OnComplete([this] {
        PlaySound(SoundName::effect_flyOver);
        m_BallTweener = Tweens::LocalRotate(m_IronChain->GetTransform(), {0, 0, -5}, 1)
                            .SetEase(Ease::Linear)
                            .SetLoops(-1, engine::LoopType::Yoyo)
                            .OnStepComplete([] { PlaySound(SoundName::effect_flyOver); });
    });
}

void Level49::Update() {
    // The hint and confirm windows stop the game with a time scale of 0: no swings meanwhile.
    if (!m_IsIronBallOn || m_GameFinish || engine::Time::TimeScale() == 0) return;
    // Half a g counts, bounds included: the desktop's arrow keys tilt by exactly that much.
    float y = engine::Input::Acceleration().y;
    if (shakeDirection == 1) {
        if (y <= -0.5f) {
            ++shakeCount;
            shakeDirection = -1;
        }
    } else if (y >= 0.5f) {
        ++shakeCount;
        shakeDirection = 1;
    }
    if (shakeCount >= 2) {
        shakeCount = 0;
        CrashClick();
    }
}

void Level49::CrashClick() {
    m_BallTweener.Kill();
    m_IronBallTweener.Kill();
    bool full = m_IsCrash;
    m_IsCrash = false;
    if (full) {
        ++m_CrashCount;
        Smash(45, 1.4f);
        if (m_CrashCount > 3) OpenDoor();
    } else {
        Smash(25, 1.2f);
    }
}

void Level49::Smash(float angle, float scale) {
    engine::Transform* chain = m_IronChain->GetTransform();
    engine::Transform* ball = m_IronBall->GetTransform();
    Tweens::NewSequence()
        .Append(Tweens::LocalRotate(chain, {angle, 0, 0}, 0.5f).SetEase(Ease::Linear))
        .Append(Tweens::LocalRotate(chain, {0, 0, 0}, 0.3f).SetEase(Ease::Linear))
        .AppendCallback([this] {
            ShowCrack(m_CrashCount);
            PlaySound(SoundName::effect_stone);
            m_IsCrash = true;
        })
        .SetTarget(chain);
    Tweens::NewSequence()
        .Append(Tweens::LocalRotate(ball, {-angle, 0, 0}, 0.5f).SetEase(Ease::Linear))
        .Append(Tweens::LocalRotate(ball, {0, 0, 0}, 0.3f).SetEase(Ease::Linear))
        .SetTarget(ball);
    Tweens::NewSequence()
        .Append(Tweens::Scale(ball, scale, 0.5f).SetEase(Ease::Linear))
        .Append(Tweens::Scale(ball, 1.f, 0.3f).SetEase(Ease::Linear))
        .SetTarget(ball);
}

void Level49::ShowCrack(int count) {
    for (auto& c : m_CrashImage) c->SetEnabled(false);
    if (count < 0 || count >= int(m_CrashImage.size())) {
        engine::Log::Warning("Level49: no crack picture for " + std::to_string(count) + " smashes");
        return;
    }
    m_CrashImage[size_t(count)]->SetEnabled(true);
}

void Level49::OpenDoor() {
    Success(1);
    m_ThornShake.Kill();
    Tweens::LocalMoveY(m_IronThorn->GetTransform(), 700, 0.5f).SetEase(Ease::Linear);
}

void Level49::GameOver() {
    if (m_GameFinish) return;  // the ceiling clock runs on after a success: it kills no one then
    Failed(0, 0.7f);
    engine::Transform* thorn = m_IronThorn->GetTransform();
    Tweens::DelayedCall(0.7f, [this, thorn] {
        // A step's shake would put the ceiling back where it started; the fall wins.
        m_ThornShake.Kill();
        Tweens::LocalMoveY(thorn, -200, 0.2f).SetEase(Ease::Linear);
    }).SetTarget(thorn);
}

}  // namespace quelt
