/*
 * Shows a list of sprites on an Image from a coroutine that sets one picture, waits and moves on.
 * Play starts it on the game or the real clock, replacing a run already under way, and OnDisable
 * stops it. When the passes are used up, Animate calls End, which applies m_EndType; Stop alone
 * leaves the current picture and skips that step.
 */
#include "game/effects/PlayFrameBySprites.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/templates/Reflection.h"
#include "game/effects/SpriteLookup.h"

using namespace engine;

namespace quelt {

void PlayFrameBySprites::Reflect(Reflector& r) {
    r.Field("m_SpriteList", m_SpriteNames);
    r.Enum("m_PlayType", m_PlayType, {"Forward", "PingPong"});
    r.Enum("m_EndType", m_EndType, {"None", "Disable", "Destroy"});
    r.Field("m_PlaySpd", m_PlaySpd);
    r.Field("m_PlayOnEnable", m_PlayOnEnable);
    r.Field("m_StartDelay", m_StartDelay);
    r.Field("m_LoopDelay", m_LoopDelay);
    r.Field("m_RepeatTime", m_RepeatTime);
    r.Field("m_RealTime", m_RealTime);
    r.Method("Play", &PlayFrameBySprites::Play);
    r.Method("Stop", &PlayFrameBySprites::Stop);
    r.Method("End", &PlayFrameBySprites::End);
}

void PlayFrameBySprites::Awake() {
    m_MyImage = GetComponent<Image>();
    if (!m_MyImage) Log::Error(Str("PlayFrameBySprites on ", GetGameObject()->GetPath(), ": no Image on the object"));
    // A list already filled by code wins; the names are looked up only when it is empty.
    if (m_SpriteList.empty() && !m_SpriteNames.empty()) m_SpriteList = SpriteLookup::ResolveAll(m_SpriteNames);
}

void PlayFrameBySprites::OnEnable() {
    if (m_PlayOnEnable) Play();
}

void PlayFrameBySprites::OnDisable() { Stop(); }

void PlayFrameBySprites::Play() {
    // Ends the earlier run first, so that two routines never set the same image in turn.
    Stop();
    if (!m_MyImage) {
        Log::Warning(Str("PlayFrameBySprites on ", GetGameObject()->GetPath(), ": nothing to play on, no Image"));
        return;
    }
    m_Routine = StartRoutine(m_RealTime ? AnimStartRealTime() : AnimStart());
}

void PlayFrameBySprites::Stop() {
    if (m_Routine.IsRunning()) StopRoutine(m_Routine);
    m_Routine = {};
}

// Disable and Destroy act on the object that runs the routine, so Animate returns straight after
// each call to this.
void PlayFrameBySprites::End() {
    switch (m_EndType) {
        case PlayFrameEndType::Destroy: Object::Destroy(GetGameObject()); break;
        case PlayFrameEndType::Disable: GetGameObject()->SetActive(false); break;
        case PlayFrameEndType::None: break;
    }
}

Routine PlayFrameBySprites::AnimStart() { return Animate(false); }
Routine PlayFrameBySprites::AnimStartRealTime() { return Animate(true); }

TimedWait PlayFrameBySprites::Wait(bool realTime, float seconds) const {
    // A frame always lasts at least one engine frame, so a pace of 0 cannot spin inside one frame.
    if (!(seconds > 0)) return NextFrame();
    return realTime ? WaitRealSeconds(seconds) : WaitSeconds(seconds);
}

// The frame must be a valid index into m_SpriteList; it is not checked here.
void PlayFrameBySprites::Show(int frame) {
    m_Current = frame;
    if (Image* img = m_MyImage.Get()) img->SetSprite(m_SpriteList[size_t(frame)]);
}

Routine PlayFrameBySprites::Animate(bool realTime) {
    if (m_StartDelay > 0) co_await Wait(realTime, m_StartDelay);
    // Counted after the start delay, so pictures added during the delay are included, but later
    // changes in length are not noticed.
    const int n = int(m_SpriteList.size());
    if (n == 0) {
        Log::Warning(Str("PlayFrameBySprites on ", GetGameObject()->GetPath(), ": no frames to play"));
        co_return;
    }
    PlayFrameType type = m_PlayType;
    // With a single picture the turns below would pick frame -1 or 1, both outside the list.
    if (type == PlayFrameType::PingPong && n < 2) {
        Log::Warning(Str("PlayFrameBySprites on ", GetGameObject()->GetPath(),
                         ": back and forth needs 2 frames or more; playing forwards"));
        type = PlayFrameType::Forward;
    }
    // Ends without showing a picture, though the start delay has already passed.
    if (m_RepeatTime == 0) {
        End();
        co_return;
    }
    int count = m_RepeatTime;  // a negative count never reaches 0
    if (type == PlayFrameType::Forward) {
        for (;;) {
            for (int i = 0; i < n; ++i) {
                Show(i);
                // m_PlaySpd is the seconds each picture stays, so a larger value plays slower. It
                // is read afresh for each wait.
                co_await Wait(realTime, m_PlaySpd);
            }
            // Comes before the count is checked, so the delay also follows the last pass and holds
            // End back.
            if (m_LoopDelay > 0) co_await Wait(realTime, m_LoopDelay);
            if (count > 0 && --count == 0) {
                End();
                co_return;
            }
        }
    }
    // Back and forth: each turn at either end counts as one pass.
    int frame = 0, dir = 1;
    for (;;) {
        // Tested before the next picture, so the last one has had its full time. With 3 pictures,
        // one pass shows 0 1 2 and two passes show 0 1 2 1 0.
        if (count == 0) {
            End();
            co_return;
        }
        Show(frame);
        int next = frame + dir;
        if (next > n - 1) {
            dir = -1;
            // Steps back from the end at once, so the last picture is not shown twice in a row.
            frame = n - 2;
            if (count > 0) --count;
            co_await Wait(realTime, m_PlaySpd);
        } else if (next < 0) {
            dir = 1;
            frame = 1;
            if (count > 0) --count;
            // The loop delay applies only at the first picture, which stays for this delay plus
            // the usual m_PlaySpd.
            if (m_LoopDelay > 0) co_await Wait(realTime, m_LoopDelay);
            co_await Wait(realTime, m_PlaySpd);
        } else {
            frame = next;
            co_await Wait(realTime, m_PlaySpd);
        }
    }
}

}  // namespace quelt
