/*
 * Builds a small scene whose pictures and click sound are computed in memory, with no bundle to
 * load. One root object carries the canvas, the audio parts and the owner of the generated assets;
 * everything else hangs below it and borrows plain pointers from that owner. The scene is built
 * once in a single call, after which looping tweens supply the motion and the button's handler
 * reacts to taps.
 */
#include <cmath>
#include <memory>
#include <vector>

#include "app/scenes/StartScenes.h"
#include "engine/assets/Texture2D.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/EventLog.h"
#include "engine/runtime/Player.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "tools/content/Synth.h"

namespace app {

using namespace engine;

namespace {

// Keeps the demo's own textures and clip alive as long as its scene.
class DemoAssets : public Behaviour {
public:
    // Filled in a fixed order: index 0 is the wheel's disc, 1 the ember's. The sprites are made
    // from raw pointers into it.
    std::vector<std::unique_ptr<Texture2D>> textures;
    // Stays null when the sound recipe is rejected, so the click handler tests it before playing.
    std::unique_ptr<AudioClip> click;
};

// A soft-edged disc with a rim, so rotation and tint read clearly.
std::unique_ptr<Texture2D> MakeDisc(int size, Color fill, Color rim) {
    auto tex = std::make_unique<Texture2D>(size, size);
    // One pixel short of half the side, which keeps the soft edge inside the texture: size 256
    // gives a radius of 127.
    float r = size * 0.5f - 1;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Measured from pixel centres, so the disc is symmetrical: at size 256 the columns run
            // from -127.5 to 127.5.
            float dx = x + 0.5f - size * 0.5f, dy = y + 0.5f - size * 0.5f;
            float d = std::sqrt(dx * dx + dy * dy);
            // Coverage drops from 1 to 0 over the last pixel of the radius: with r = 127, d =
            // 126.4 gives 0.6 and d = 127 or more gives 0.
            float a = Mathf::Clamp01(r - d);
            Color c = d > r * 0.8f ? rim : fill;
            if (dx > 0 && dy < -r * 0.3f && d < r * 0.8f) c = Color::Lerp(fill, Color::White(), 0.15f);  // a notch that shows turning
            // Set last because both the plain colour and the notch's blend bring their own alpha.
            c.a = a;
            tex->SetPixel(x, y, c);
        }
    tex->Apply();
    return tex;
}

// Leaves the anchors as Create made them; the stretched background sets its own instead of coming
// through here.
RectTransform* Place(GameObject* go, Vector2 pos, Vector2 size) {
    RectTransform* rt = go->GetRectTransform();
    rt->SetAnchoredPosition(pos);
    rt->SetSizeDelta(size);
    return rt;
}

}  // namespace

void BuildDemoScene(Player&) {
    GameObject* root = GameObject::Create("DemoRoot");
    root->AddComponent<Canvas>();
    auto* scaler = root->AddComponent<CanvasScaler>();
    // Positions and sizes below are in these units: on a 540x960 screen the scale is 0.5, so the
    // 480x160 button covers 240x80 pixels.
    scaler->SetReferenceResolution({1080, 1920});
    scaler->SetScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    auto* assets = root->AddComponent<DemoAssets>();
    root->AddComponent<AudioListener>();
    auto* source = root->AddComponent<AudioSource>();

    GameObject* bg = GameObject::Create("Background", root->GetTransform());
    RectTransform* bgrt = bg->GetRectTransform();
    // Anchors on opposite corners with no extra size make the background follow its parent's full
    // area.
    bgrt->SetAnchorMin({0, 0});
    bgrt->SetAnchorMax({1, 1});
    bgrt->SetSizeDelta({0, 0});
    bg->AddComponent<Image>()->SetColor({0.204f, 0.192f, 0.239f, 1});

    Color brass{0.788f, 0.635f, 0.153f, 1}, brassLight{0.941f, 0.827f, 0.420f, 1};
    assets->textures.push_back(MakeDisc(256, brass, brassLight));
    assets->textures.push_back(MakeDisc(256, {1, 0.353f, 0.122f, 1}, {1, 0.827f, 0.302f, 1}));

    GameObject* wheel = GameObject::Create("Wheel", root->GetTransform());
    Place(wheel, {0, 420}, {360, 360});
    wheel->AddComponent<Image>()->SetSprite(UISprite::FromTexture(assets->textures[0].get()));
    // FullTurns keeps -360 from counting as no rotation at all, and linear easing hides the seam
    // where one four-second turn meets the next.
    Tweens::LocalRotate(wheel->GetTransform(), {0, 0, -360}, 4, RotateMode::FullTurns).SetEase(Ease::Linear).SetLoops(-1);

    GameObject* ember = GameObject::Create("Ember", root->GetTransform());
    Place(ember, {-300, 420}, {160, 160});
    auto* emberImage = ember->AddComponent<Image>();
    emberImage->SetSprite(UISprite::FromTexture(assets->textures[1].get()));
    Tweens::Fade(emberImage, 0.25f, 1.2f).SetLoops(-1, LoopType::Yoyo);

    const char* lines[] = {"Open the door", "打开这扇门", "扉を開けろ", "문을 여세요"};
    for (int i = 0; i < 4; ++i) {
        GameObject* t = GameObject::Create(Str("Text", i), root->GetTransform());
        // Rows sit at 80, -30, -140 and -250; a step of 110 leaves 10 units between boxes 100
        // high.
        Place(t, {0, 80.f - 110.f * i}, {1000, 100});
        auto* text = t->AddComponent<Text>();
        text->SetText(lines[i]);
        text->SetFontSize(64);
        text->SetAlignment(TextAnchor::MiddleCenter);
        text->SetColor({0.949f, 0.902f, 0.788f, 1});
    }

    auto recipe = content::RenderRecipe("layer square\n dur 0.05\n freq 1600 to 700 exp\n env 0.001 0.01 0.3 0.03\n gain 0.5\n"
                                        "layer noise\n dur 0.02\n env 0 0.005 0 0.01\n gain 0.3\n lowpass 5000\n");
    if (recipe.ok) {
        std::vector<int16_t> pcm(recipe.samples.size());
        // Expects samples within -1..1, which keeps the product in 16-bit range: 0.5 becomes
        // 16384.
        for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(std::lround(recipe.samples[i] * 32767.f));
        assets->click = std::make_unique<AudioClip>("demo_click", 1, recipe.rate, std::move(pcm));
    }

    GameObject* button = GameObject::Create("Button", root->GetTransform());
    Place(button, {0, -520}, {480, 160});
    auto* image = button->AddComponent<Image>();
    image->SetColor(brass);
    auto* btn = button->AddComponent<Button>();
    GameObject* label = GameObject::Create("Label", button->GetTransform());
    Place(label, {0, 0}, {480, 160});
    auto* labelText = label->AddComponent<Text>();
    labelText->SetText("Tap");
    labelText->SetFontSize(72);
    labelText->SetAlignment(TextAnchor::MiddleCenter);
    labelText->SetColor({0.09f, 0.086f, 0.114f, 1});
    // The label covers the whole button, so it must let taps through to the image underneath.
    labelText->SetRaycastTarget(false);
    Ref<AudioSource> src(source);
    Ref<DemoAssets> owner(assets);
    Ref<Transform> wheelRef(wheel->GetTransform());
    // Captures Refs and tests each before use, so the sound and the pulse are skipped
    // independently while the event is still emitted.
    btn->AddOnClick([src, owner, wheelRef] {
        if (src && owner && owner->click) src->PlayOneShot(owner->click.get(), 1);
        // Two yoyo loops make one pulse: up to 1.15 and back in 0.24 seconds.
        if (wheelRef) Tweens::Scale(wheelRef.Get(), 1.15f, 0.12f).SetLoops(2, LoopType::Yoyo);
        EventLog::Emit("demo_click");
    });
}

}  // namespace app
