/*
 * Runs a small animated template through the engine frame by frame and checks what its tracks do
 * to the objects they drive. The fixture registers the component types, instantiates the template
 * and keeps pointers to the root, its two children and the animation; tests then advance time in
 * steps of 0.1 s and read angles, positions, scale, colour and active state back from the scene.
 * Clip choice goes through a bool parameter that the controller maps to clip names. A separate
 * test feeds faulty clip descriptions straight to the parser and counts the logged errors.
 */
#include <gtest/gtest.h>

#include "engine/anim/AnimationTargets.h"
#include "engine/anim/TemplateAnimation.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "engine/templates/ComponentRegistry.h"
#include "engine/templates/Template.h"

using namespace engine;
using nlohmann::json;

namespace {

// Gives the alpha track something to write to: the animation reaches the colour through
// ColorTarget, and the tests read m_Color directly.
class Tint : public Behaviour, public ColorTarget {
public:
    Color m_Color = Color::White();
    Color GetColor() const override { return m_Color; }
    void SetColor(Color c) override { m_Color = c; }
    void Reflect(Reflector&) {}
};

// Swing loops over 2 s and is the default. Spin lasts 1 s, does not loop, and is chosen when
// IsPlay is true; false maps to an empty clip name. Spark starts inactive, so the active track has
// a visible change to make at 0.5 s.
const json kSwing = json::parse(R"({
  "name": "Trap",
  "components": [ { "type": "TemplateAnimation", "fields": {
      "m_Default": "Swing",
      "m_Controller": { "parameter": "IsPlay", "true": "Spin", "false": "" },
      "m_Clips": [
        { "name": "Swing", "length": 2, "loop": true, "tracks": [
            { "path": "Blade", "property": "rotation", "keys": [[0, -40], [1, 40], [2, -40]] },
            { "path": "Blade", "property": "position", "keys": [[0, [0, 0]], [2, [100, -50]]] } ] },
        { "name": "Spin", "length": 1, "tracks": [
            { "path": "Blade", "property": "alpha", "keys": [[0, 1], [1, 0]] },
            { "path": "Spark", "property": "active", "keys": [[0, 0], [0.5, 1]] },
            { "path": "Blade", "property": "scale", "interp": "step", "keys": [[0, 1], [0.5, 2]] } ] } ] } } ],
  "children": [ { "name": "Blade", "components": [ { "type": "Tint" } ] },
                { "name": "Spark", "active": false } ]
})");

class TemplateAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& reg = ComponentRegistry::Instance();
        // The registry is a singleton shared by the tests in the process, so a type is registered
        // only if it is not there yet. Both types must be known before Instantiate builds the
        // template.
        if (!reg.Find("TemplateAnimation")) reg.Register<TemplateAnimation>("TemplateAnimation");
        if (!reg.Find("Tint")) reg.Register<Tint>("Tint");
        m_Root = Templates::Instantiate(kSwing, nullptr, {});
        ASSERT_TRUE(m_Root);
        m_Anim = m_Root->GetComponent<TemplateAnimation>();
        m_Blade = m_Root->GetTransform()->Find("Blade")->GetGameObject();
        m_Spark = m_Root->GetTransform()->Find("Spark")->GetGameObject();
    }
    float BladeAngle() const { return m_Blade->GetTransform()->GetLocalEulerAngles().z; }
    void Frames(int n) {
        // Each frame adds 0.1 s, so n frames move a playing clip on by n / 10 seconds at normal
        // time scale.
        for (int i = 0; i < n; ++i) m_Engine.StepFrame(0.1f);
    }

    Engine m_Engine{std::make_unique<ManualClock>()};
    GameObject* m_Root = nullptr;
    GameObject* m_Blade = nullptr;
    GameObject* m_Spark = nullptr;
    TemplateAnimation* m_Anim = nullptr;
};

TEST_F(TemplateAnimationTest, DefaultClipPlaysOnWakeAndInterpolatesKeys) {
    EXPECT_EQ(m_Anim->CurrentClip(), "Swing");
    EXPECT_FLOAT_EQ(BladeAngle(), 320);  // -40 read back in [0, 360)
    Frames(5);                            // t = 0.5: halfway from -40 to 40
    // The angle may read as slightly above 0 or slightly below 360, so the signed difference from
    // 0 is compared rather than the raw value.
    EXPECT_NEAR(Mathf::DeltaAngle(0, BladeAngle()), 0, 1e-3);
    // The position track takes 2 s to go from x = 0 to 100, so at 0.5 s it is a quarter of the
    // way: 25.
    EXPECT_NEAR(m_Blade->GetRectTransform()->GetAnchoredPosition().x, 25, 1e-3);
    Frames(5);  // t = 1
    EXPECT_NEAR(BladeAngle(), 40, 1e-3);
}

TEST_F(TemplateAnimationTest, LoopingClipWrapsAndKeepsPlaying) {
    Frames(25);  // t = 2.5 -> 0.5 of the next round
    EXPECT_TRUE(m_Anim->IsPlaying());
    EXPECT_NEAR(m_Anim->Time(), 0.5f, 1e-4);
    // The blade turns 80 degrees per second here, so a time error of 0.0001 s already moves it by
    // 0.008 degrees; hence the wider tolerance.
    EXPECT_NEAR(Mathf::DeltaAngle(0, BladeAngle()), 0, 1e-2);
}

TEST_F(TemplateAnimationTest, ControllerParameterPicksTheClipAndOnceClipsHoldTheirEnd) {
    m_Anim->SetBool("IsPlay", true);
    EXPECT_EQ(m_Anim->CurrentClip(), "Spin");
    EXPECT_FALSE(m_Spark->ActiveSelf());
    EXPECT_EQ(m_Blade->GetTransform()->GetLocalScale().x, 1);
    Frames(4);  // t = 0.4: stepped tracks have not switched yet
    EXPECT_FALSE(m_Spark->ActiveSelf());
    EXPECT_EQ(m_Blade->GetTransform()->GetLocalScale().x, 1);
    // Alpha runs linearly from 1 to 0 over one second, so 0.4 s leaves 0.6, while the active track
    // and the "step" scale track still hold their first keys.
    EXPECT_NEAR(m_Blade->GetComponent<Tint>()->m_Color.a, 0.6f, 1e-4);
    Frames(1);  // t = 0.5
    EXPECT_TRUE(m_Spark->ActiveSelf());
    EXPECT_EQ(m_Blade->GetTransform()->GetLocalScale().x, 2);
    // These frames run past the clip's 1 s length. Spin does not loop, so it stops with its last
    // values applied: alpha 0 and a normalized time of 1.
    Frames(10);
    EXPECT_FALSE(m_Anim->IsPlaying());
    EXPECT_FLOAT_EQ(m_Blade->GetComponent<Tint>()->m_Color.a, 0);
    EXPECT_FLOAT_EQ(m_Anim->NormalizedTime(), 1);

    // The same value again does not restart; the other value stops (its clip is "").
    m_Anim->SetBool("IsPlay", true);
    EXPECT_FALSE(m_Anim->IsPlaying());
    m_Anim->SetBool("IsPlay", false);
    EXPECT_FALSE(m_Anim->GetBool("IsPlay"));
}

TEST_F(TemplateAnimationTest, StandsStillWhileTimeIsStoppedAndWhenPaused) {
    Frames(3);
    float angle = BladeAngle();
    // The time scale is global, so it is set back to 1 below; left at 0 it would also make the
    // pause check pass for the wrong reason.
    Time::SetTimeScale(0);
    Frames(10);
    EXPECT_FLOAT_EQ(BladeAngle(), angle);
    Time::SetTimeScale(1);
    m_Anim->Pause();
    Frames(10);
    EXPECT_FLOAT_EQ(BladeAngle(), angle);
    m_Anim->Resume();
    Frames(1);
    // The angle goes from -16 degrees at 0.3 s to -8 at 0.4 s, which shows that playback went on
    // from where it stood.
    EXPECT_NE(BladeAngle(), angle);
}

TEST(TemplateAnimationParse, BadTracksAreLoggedAndLeftOut) {
    Log::SetEcho(false);
    int errors = 0;
    // The listener captures the local counter by reference, so it has to be removed before the
    // test returns.
    int id = Log::AddListener([&](const std::string&, const std::string&, LogType t) { errors += t == LogType::Error; });
    auto clips = TemplateAnimation::ParseClips(json::parse(R"([
        { "name": "A", "tracks": [
            { "property": "wobble", "keys": [[0, 1]] },
            { "property": "position", "keys": [[0, 5]] },
            { "property": "color", "keys": [[0, "#zz0000"]] },
            { "property": "x", "keys": [[1, 3], [0, 1]] } ] },
        { "tracks": [] } ])"),
                                               "Test");
    Log::RemoveListener(id);
    Log::SetEcho(true);
    // One error each for the unknown property, the single number given as a position, the
    // malformed colour and the clip without a name. Keys out of order are not an error; they are
    // sorted. Clip "A" survives with its one good track.
    EXPECT_EQ(errors, 4);
    ASSERT_EQ(clips.size(), 1u);
    ASSERT_EQ(clips[0].tracks.size(), 1u);
    EXPECT_EQ(clips[0].tracks[0].keys.front().time, 0) << "keys are sorted by time";
}

}  // namespace
