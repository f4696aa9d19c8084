#pragma once
// Drives every live tween of one engine (filled in by the tween module).

namespace engine {

class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    // Advances game-time tweens by `deltaTime` and real-time tweens by `unscaledDeltaTime`.
    void Update(float deltaTime, float unscaledDeltaTime);
    void KillAll(bool complete = false);
};

}  // namespace engine
