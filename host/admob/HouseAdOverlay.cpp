/*
 * Draws house ads from ordinary UI objects: a still card for a banner, or the same card with a
 * backdrop, countdown and close button for a video. Every ad has its own canvas. Pictures and
 * words come from sources that can be installed from outside, with plain colours and English text
 * to fall back on. A video counts down in Update, reports once when it has been watched, and ends
 * in Close, which reports the closing and then destroys the object.
 */
#include "host/admob/HouseAdOverlay.h"

#include <cmath>

#include "engine/assets/Sprite.h"
#include "engine/core/EventLog.h"
#include "engine/core/Time.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"

namespace host::admob {

namespace {
HouseAdOverlay::ArtSource g_Art;
HouseAdOverlay::TextSource g_Text;
// Shared by banners and videos, so the cards take turns across both.
int g_NextCard = 0;

// The English text is used both when no source is installed and when the source returns an empty
// string.
std::string Say(const std::string& id, const std::string& english) {
    std::string text = g_Text ? g_Text(id) : std::string();
    return text.empty() ? english : text;
}

// "{0}" in a text becomes the number.
std::string WithNumber(std::string text, int n) {
    // Only the first "{0}" is replaced: "Reward in {0} s" with 5 becomes "Reward in 5 s". A
    // translation without the placeholder comes back unchanged.
    if (size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, std::to_string(n));
    return text;
}

// Both arrays are indexed by card number, so each needs an entry for every index below kCardCount.
const char* const kCardLineIds[] = {"511", "512", "513"};
const char* const kCardLines[] = {"61 new ways to die", "Blades, gears and fire", "Free to play - try it now"};

constexpr engine::Color kBrass{0xc9 / 255.f, 0xa2 / 255.f, 0x27 / 255.f, 1};
constexpr engine::Color kPanel{0x23 / 255.f, 0x1f / 255.f, 0x2b / 255.f, 1};
constexpr engine::Color kCream{0xf2 / 255.f, 0xe6 / 255.f, 0xc9 / 255.f, 1};

// Anchors keep their defaults here; a caller that wants a stretched child sets them afterwards, as
// the video's backdrop does.
engine::RectTransform* Child(engine::Transform* parent, const std::string& name, engine::Vector2 size,
                             engine::Vector2 pos = {0, 0}) {
    engine::GameObject* go = engine::GameObject::Create(name, parent);
    engine::RectTransform* rt = go->GetRectTransform();
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return rt;
}

engine::Text* Label(engine::Transform* parent, const std::string& name, const std::string& text, int size,
                    engine::Vector2 box, engine::Vector2 pos, engine::Color color) {
    engine::Text* t = Child(parent, name, box, pos)->GetGameObject()->AddComponent<engine::Text>();
    t->SetText(text);
    t->SetFontSize(size);
    t->SetAlignment(engine::TextAnchor::MiddleCenter);
    t->SetColor(color);
    // Labels let touches through, so the "X" drawn over the close button does not take the press
    // meant for it.
    t->SetRaycastTarget(false);
    return t;
}
}  // namespace

void HouseAdOverlay::SetArtSource(ArtSource source) { g_Art = std::move(source); }
void HouseAdOverlay::SetTextSource(TextSource source) { g_Text = std::move(source); }

// Indexes count from 0 and art names from 1: index 0 gives "ad_card_1".
std::string HouseAdOverlay::CardName(int index) { return "ad_card_" + std::to_string(index + 1); }

engine::GameObject* HouseAdOverlay::MakeCanvas(const std::string& name) {
    engine::GameObject* go = engine::GameObject::Create(name);
    auto* canvas = go->AddComponent<engine::Canvas>();
    canvas->SetSortingOrder(kSortingOrder);
    auto* scaler = go->AddComponent<engine::CanvasScaler>();
    scaler->SetReferenceResolution({1080, 1920});
    // Fitted as the game fits its own screen: the whole 1080 x 1920 always shows, the spare room
    // goes to the longer side, so the card and its close button stay on every shape.
    const float w = float(engine::Screen::Width()), h = float(engine::Screen::Height());
    // 0 fits the width and 1 the height. A 1080 x 2400 screen is taller than the reference, so it
    // fits the width and the layout is 1080 x 2400; a 1536 x 2048 screen fits the height and the
    // layout is 1440 x 1920. The first test keeps a zero width out of the division.
    scaler->SetMatchWidthOrHeight(w > 0 && h / w > 1920.f / 1080.f ? 0.f : 1.f);
    return go;
}

void HouseAdOverlay::BuildCard(engine::RectTransform* parent, engine::Vector2 size) {
    // The counter moves on for every card built, with or without art, and the remainder wraps it
    // back to the first card.
    int index = g_NextCard++ % kCardCount;
    engine::Sprite* sprite = g_Art ? g_Art(CardName(index)) : nullptr;
    engine::RectTransform* card = Child(parent, "Card", size);
    auto* image = card->GetGameObject()->AddComponent<engine::Image>();
    if (sprite) {
        image->SetSprite(sprite);
        image->SetPreserveAspect(true);
        // The words sit where the art leaves room for them (a 750 x 625 card): the title and the
        // line under the picture, the word on the button, the mark in the top corner.
        const float w = size.x, h = size.y;
        // Sizes and positions are fractions of the card, so the words keep their places at any
        // size. On the 750 x 625 card the title gets font size 62 in a box of 675 x 75 at a y of
        // about -96.
        Label(card, "Title", Say("510", "More trap doors"), int(h * 0.1f), {w * 0.9f, h * 0.12f}, {0, -h * 0.153f}, kCream)
            ->SetBestFit(true);
        Label(card, "Line", Say(kCardLineIds[index], kCardLines[index]), int(h * 0.064f), {w * 0.9f, h * 0.09f},
              {0, -h * 0.27f}, {0xf0 / 255.f, 0xd3 / 255.f, 0x6b / 255.f, 1})
            ->SetBestFit(true);
        Label(card, "Play", Say("514", "PLAY"), int(h * 0.054f), {w * 0.3f, h * 0.085f}, {0, -h * 0.38f}, kPanel)
            ->SetBestFit(true);
        Label(card, "Mark", Say("515", "AD"), int(h * 0.042f), {w * 0.2f, h * 0.06f}, {w * 0.39f, h * 0.394f},
              {0xb7 / 255.f, 0xbe / 255.f, 0xc7 / 255.f, 1})
            ->SetBestFit(true);
        return;
    }
    // No art: a plain brass card with the message in text.
    image->SetColor(kBrass);
    // The face is 40 units smaller each way, which leaves a brass border 20 units wide around it.
    engine::RectTransform* face = Child(card, "Face", {size.x - 40, size.y - 40});
    face->GetGameObject()->AddComponent<engine::Image>()->SetColor(kPanel);
    Label(face, "Title", Say("510", "More trap doors"), int(size.y * 0.14f), {size.x - 80, size.y * 0.3f}, {0, size.y * 0.12f}, kCream);
    Label(face, "Line", Say("521", "Another game from the makers of this one"), int(size.y * 0.07f), {size.x - 80, size.y * 0.2f},
          {0, -size.y * 0.16f}, kBrass);
}

HouseAdOverlay* HouseAdOverlay::CreateBanner(int widthDp, int heightDp, const std::string& name) {
    engine::GameObject* go = MakeCanvas(name);
    auto* self = go->AddComponent<HouseAdOverlay>();
    engine::Vector2 size{widthDp * kDpToLayout, heightDp * kDpToLayout};
    self->BuildCard(go->GetRectTransform(), size);
    // Handed over inactive, so nothing appears until the caller switches it on.
    go->SetActive(false);
    return self;
}

HouseAdOverlay* HouseAdOverlay::PlayVideo(bool rewarded, float seconds, std::function<void()> onWatched,
                                          std::function<void()> onClosed, const std::string& name) {
    engine::GameObject* go = MakeCanvas(name);
    auto* self = go->AddComponent<HouseAdOverlay>();
    self->m_Video = true;
    self->m_Rewarded = rewarded;
    // A negative length becomes zero, and the first Update then counts the video as watched.
    self->m_Remaining = std::max(0.0f, seconds);
    self->m_OnWatched = std::move(onWatched);
    self->m_OnClosed = std::move(onClosed);
    engine::RectTransform* root = go->GetRectTransform();
    // The black screen of the player takes every touch, so nothing of the game reacts beneath.
    engine::RectTransform* back = Child(root, "Screen", {0, 0});
    // Anchors in opposite corners with a zero size delta stretch the backdrop over the whole
    // canvas. It is created before the card and the controls, so they are drawn on top of it.
    back->SetAnchorMin({0, 0});
    back->SetAnchorMax({1, 1});
    back->SetSizeDelta({0, 0});
    back->GetGameObject()->AddComponent<engine::Image>()->SetColor({0.02f, 0.02f, 0.03f, 1});
    self->BuildCard(root, {1000, 833});
    self->m_Countdown = Label(root, "Countdown", "", 48, {700, 90}, {-150, 800}, kCream);
    engine::RectTransform* close = Child(root, "Close", {140, 140}, {430, 800});
    auto* ring = close->GetGameObject()->AddComponent<engine::Image>();
    // The game's own close button when its art is at hand, a plain brass square otherwise.
    if (engine::Sprite* art = g_Art ? g_Art("button_icon_close") : nullptr) {
        ring->SetSprite(art);
    } else {
        ring->SetColor(kBrass);
        Label(close, "X", "X", 64, {120, 120}, {0, 0}, kPanel);
    }
    auto* button = close->GetGameObject()->AddComponent<engine::Button>();
    button->SetTargetGraphic(ring);
    // The click handler holds a reference rather than a bare pointer, so a press that arrives
    // after the overlay is gone does nothing.
    engine::Ref<HouseAdOverlay> ref = self;
    button->AddOnClick([ref] {
        if (HouseAdOverlay* o = ref.Get()) o->Close();
    });
    Label(root, "Kind", rewarded ? Say("517", "Watch to the end for your reward") : Say("516", "Advertisement"), 40, {1000, 80}, {0, -560},
          kBrass);
    // The label was created empty; this gives it its text before the first Update.
    self->RefreshCountdown();
    engine::EventLog::Emit("house_ad_video", {{"rewarded", rewarded}, {"seconds", seconds}});
    return self;
}

void HouseAdOverlay::RefreshCountdown() {
    if (!m_Countdown) return;
    // Rounded up, so 4.2 seconds left reads 5, and the count shows 1 until the time has really run
    // out.
    int seconds = int(std::ceil(m_Remaining));
    if (m_Watched) m_Countdown->SetText(m_Rewarded ? Say("520", "Reward earned") : "");
    else m_Countdown->SetText(WithNumber(m_Rewarded ? Say("518", "Reward in {0} s") : Say("519", "{0} s"), seconds));
}

void HouseAdOverlay::Update() {
    // Banners stop here because only PlayVideo sets m_Video. A watched video stops too, which
    // keeps its callback from firing twice.
    if (!m_Video || m_Watched || m_Closed) return;
    // Unscaled time keeps the countdown running even if the game has set its time scale to zero.
    m_Remaining -= engine::Time::UnscaledDeltaTime();
    if (m_Remaining <= 0) {
        m_Remaining = 0;
        // Set before the callback, so code called from there already sees the video as finished.
        m_Watched = true;
        if (m_OnWatched) m_OnWatched();
    }
    RefreshCountdown();
}

void HouseAdOverlay::Close() {
    if (m_Closed) return;
    // Set before the callback, so a second press or a nested call returns at once. Closing is
    // allowed at any time; if it comes before the countdown ends, the watched callback never runs
    // and only the closing is reported.
    m_Closed = true;
    engine::EventLog::Emit("house_ad_closed", {{"watched", m_Watched}});
    if (m_OnClosed) m_OnClosed();
    // Destroyed last, because the callback just called is a member of this object.
    engine::Object::Destroy(GetGameObject());
}

void HouseAdOverlay::OnDestroy() {
    // Releases whatever the callbacks captured. Neither is called here, so an overlay destroyed
    // without Close does not report a closing.
    m_OnWatched = nullptr;
    m_OnClosed = nullptr;
}

}  // namespace host::admob
