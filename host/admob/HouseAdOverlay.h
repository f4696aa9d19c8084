#pragma once
// What the desktop ad clients show: house ads drawn by the engine on a canvas above every other.
// A banner is a promotion card at the medium-rectangle size, centred; a video covers the screen,
// counts down its seconds of real time and has a close button. Closing before the end forfeits
// the reward. Main thread only.
#include <functional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace engine { class Sprite; }

namespace host::admob {

class HouseAdOverlay : public engine::Behaviour {
public:
    // Where the cards come from (the game's `others` bundle); null or a null sprite draws a plain card.
    using ArtSource = std::function<engine::Sprite*(const std::string& name)>;
    static void SetArtSource(ArtSource source);
    // The words on the cards and around the video, by text id, in the player's language; without a
    // source, or for an id it lacks (an empty answer), the English given is shown.
    using TextSource = std::function<std::string(const std::string& id)>;
    static void SetTextSource(TextSource source);
    static constexpr int kCardCount = 3;
    static std::string CardName(int index);  // "ad_card_1" ...
    static constexpr int kSortingOrder = 30000;
    static constexpr float kDpToLayout = 2.5f;  // a 1080-wide phone at about 420 dpi

    // A banner card (hidden at first). Destroy its object to remove it.
    static HouseAdOverlay* CreateBanner(int widthDp, int heightDp, const std::string& name);
    // A full-screen video. `onWatched` runs when the countdown reaches 0, `onClosed` when closed.
    static HouseAdOverlay* PlayVideo(bool rewarded, float seconds, std::function<void()> onWatched,
                                     std::function<void()> onClosed, const std::string& name);

    void Close();  // the close button
    bool IsVideo() const { return m_Video; }
    bool Watched() const { return m_Watched; }
    float Remaining() const { return m_Remaining; }

    void Update() override;
    void OnDestroy() override;

private:
    static engine::GameObject* MakeCanvas(const std::string& name);
    void BuildCard(engine::RectTransform* parent, engine::Vector2 size);
    void RefreshCountdown();

    bool m_Video = false;
    bool m_Rewarded = false;
    bool m_Watched = false;
    bool m_Closed = false;
    float m_Remaining = 0;
    std::function<void()> m_OnWatched;
    std::function<void()> m_OnClosed;
    engine::Ref<engine::Text> m_Countdown;
};

}  // namespace host::admob
