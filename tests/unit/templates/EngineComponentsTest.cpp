/*
 * Checks that engine components can be described, built from JSON templates and used right away.
 * Registration fills a shared registry with component names and their fields; a template is then
 * validated against a context, instantiated into a tree of objects, and inspected through ordinary
 * getters. The later tests create an engine before they instantiate anything, while the first one
 * needs that no engine exists. They also cover behaviour that begins in a template, such as click
 * handlers, touch flags and toggle groups.
 */
#include <gtest/gtest.h>

#include "engine/assets/Sprite.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/templates/ComponentRegistry.h"
#include "engine/templates/EngineComponents.h"
#include "engine/templates/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"

using namespace engine;
using nlohmann::json;

namespace {

// Registration describes every component by building one of each: it must work with no engine
// running (the content builder registers before it makes one).
TEST(EngineComponents, RegisterWithoutAnEngineListsTheirFields) {
    // An assertion that ends the test, because with an engine already running the registration
    // below would prove nothing about working without one.
    ASSERT_EQ(Engine::TryCurrent(), nullptr);
    RegisterEngineComponents();
    RegisterEngineComponents();  // twice is harmless
    auto& reg = ComponentRegistry::Instance();
    for (const char* name : {"Canvas", "Image", "Text", "Button", "ScrollRect", "AudioSource", "CircleCollider2D",
                             "GridLayoutGroup", "TemplateAnimation"})
        EXPECT_NE(reg.Find(name), nullptr) << name;
    EXPECT_NE(reg.Find("Image")->FindField("m_Sprite"), nullptr);
    EXPECT_NE(reg.Find("Image")->FindField("m_Color"), nullptr) << "fields of the Graphic base are listed too";
    EXPECT_NE(reg.Find("Button")->FindField("m_OnClick"), nullptr);
    // The counterpart to the lookups above: a field belonging to another component gives null, so
    // a found field really means that this component has it.
    EXPECT_EQ(reg.Find("Text")->FindField("m_Sprite"), nullptr);
}

// Receives the button's click. Reflect publishes the method under a string name, which is how the
// template can refer to it, and the starting value -1 tells a click that never arrived from one
// carrying a number.
class Clicker : public Behaviour {
public:
    int clicked = -1;
    void Btn_Level(int n) { clicked = n; }
    void Reflect(Reflector& r) { r.Method("Btn_Level", &Clicker::Btn_Level); }
};

TEST(EngineComponents, AUiTemplateBuildsWorkingWidgets) {
    Engine engine(std::make_unique<ManualClock>());
    RegisterEngineComponents();
    // The registry is shared and outlives this test's engine, so a repeated run in the same
    // process would find the name already there.
    if (!ComponentRegistry::Instance().Find("Clicker")) ComponentRegistry::Instance().Register<Clicker>("Clicker");
    Texture2D tex(64, 32);
    Sprite sprite("door_closed", &tex, Rect{0, 0, 64, 32});
    TemplateContext ctx;
    // Both the requested type and the name have to match. Anything else resolves to null, so a
    // sprite name used for another kind of asset would not be found.
    ctx.resolveAsset = [&](std::type_index t, const std::string& n) -> Object* {
        return t == std::type_index(typeid(Sprite)) && n == "door_closed" ? &sprite : nullptr;
    };
    // Enum values are written as names, the colour as a hex string and vectors as arrays. The
    // button's handler names a component, a method and an argument, and the test expects the click
    // at the Clicker on the root.
    json doc = json::parse(R"({ "name": "Root",
      "components": [ { "type": "Canvas" }, { "type": "CanvasScaler", "fields": { "m_Reference": [1080, 1920], "m_Match": 1 } },
                      { "type": "Clicker" } ],
      "children": [
        { "name": "Door", "components": [ { "type": "Image", "fields": {
            "m_Sprite": "door_closed", "m_Type": "Filled", "m_FillMethod": "Vertical", "m_FillAmount": 0.25,
            "m_Color": "#ff0000" } } ] },
        { "name": "Label", "components": [ { "type": "Text", "fields": {
            "m_Text": "Level 3", "m_FontSize": 72, "m_Alignment": "MiddleCenter" } } ] },
        { "name": "Go", "components": [ { "type": "Image" }, { "type": "Button", "fields": {
            "m_OnClick": [ { "target": "", "component": "Clicker", "method": "Btn_Level", "arg": 3 } ] } } ] },
        { "name": "Ball", "components": [ { "type": "CircleCollider2D", "fields": { "m_IsTrigger": true, "m_Radius": 40 } } ] }
      ] })");
    // Validate returns the problems it found, so an empty result means the document passed.
    EXPECT_TRUE(Templates::Validate(doc, ctx, "t.json").empty());
    GameObject* root = Templates::Instantiate(doc, nullptr, ctx);
    // The lines below dereference root, so a failed build has to stop the test here.
    ASSERT_TRUE(root);
    Image* door = root->GetTransform()->Find("Door")->GetGameObject()->GetComponent<Image>();
    EXPECT_EQ(door->GetSpriteAsset(), &sprite);
    EXPECT_EQ(door->GetSprite().texture.Get(), &tex) << "the drawn sprite follows the asset set by the template";
    EXPECT_EQ(door->GetType(), Image::Type::Filled);
    EXPECT_EQ(door->GetFillMethod(), Image::FillMethod::Vertical);
    EXPECT_FLOAT_EQ(door->GetFillAmount(), 0.25f);
    EXPECT_EQ(door->GetColor(), Color(1, 0, 0, 1));
    Text* label = root->GetTransform()->Find("Label")->GetGameObject()->GetComponent<Text>();
    EXPECT_EQ(label->GetText(), "Level 3");
    EXPECT_EQ(label->GetFontSize(), 72);
    EXPECT_EQ(label->GetAlignment(), TextAnchor::MiddleCenter);
    EXPECT_FLOAT_EQ(root->GetComponent<CanvasScaler>()->GetMatchWidthOrHeight(), 1);
    EXPECT_TRUE(root->GetTransform()->Find("Ball")->GetGameObject()->GetComponent<CircleCollider2D>()->IsTrigger());

    // The result is read straight after the press with no frame in between, so the handler must
    // run inside Press, with the template's argument 3 passed on as n.
    root->GetTransform()->Find("Go")->GetGameObject()->GetComponent<Button>()->Press();
    EXPECT_EQ(root->GetComponent<Clicker>()->clicked, 3);
}

// Pictures and texts in templates are mostly decoration: from a template they take touches only
// when it says so, while one made by code (and a copy of it) keeps taking them.
TEST(EngineComponents, GraphicsFromATemplateTakeTouchesOnlyWhenTheySaySo) {
    Engine engine(std::make_unique<ManualClock>());
    RegisterEngineComponents();
    json doc = json::parse(R"({ "name": "Root", "children": [
        { "name": "Wall", "components": [ { "type": "Image" } ] },
        { "name": "Handle", "components": [ { "type": "Image", "fields": { "m_RaycastTarget": true } } ] },
        { "name": "Rust", "components": [ { "type": "RawImage" } ] },
        { "name": "Scratch", "components": [ { "type": "RawImage", "fields": { "m_RaycastTarget": true } } ] },
        { "name": "Label", "components": [ { "type": "Text" } ] },
        { "name": "Link", "components": [ { "type": "Text", "fields": { "m_RaycastTarget": true } } ] } ] })");
    EXPECT_TRUE(Templates::Validate(doc, TemplateContext{}, "t.json").empty());
    GameObject* root = Templates::Instantiate(doc, nullptr, TemplateContext{});
    ASSERT_TRUE(root);
    // Image, RawImage and Text each appear once without the field and once with it set to true, so
    // the default and the override are checked for all three.
    const std::pair<const char*, bool> cases[] = {{"Wall", false}, {"Handle", true}, {"Rust", false},
                                                  {"Scratch", true}, {"Label", false}, {"Link", true}};
    // Asking for the Graphic base finds whichever of the three types the object carries, so one
    // loop covers them.
    for (auto& [name, takes] : cases)
        EXPECT_EQ(root->GetTransform()->Find(name)->GetGameObject()->GetComponent<Graphic>()->GetRaycastTarget(), takes) << name;

    GameObject* made = GameObject::Create("Made");
    Image* image = made->AddComponent<Image>();
    EXPECT_TRUE(image->GetRaycastTarget());
    // Leaving the flag out of a template turns touches off, so the copy has to carry the
    // original's true value along explicitly or it would stop taking touches.
    GameObject* copy = Templates::Clone(made, nullptr);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->GetComponent<Image>()->GetRaycastTarget()) << "a copy goes through the template path";
}

// A choice group built by a template: its toggles join the group named in their m_Group, so one
// on switches the others off, and each toggle's mark shows only while it is on.
TEST(EngineComponents, TogglesFromATemplateJoinTheirGroup) {
    Engine engine(std::make_unique<ManualClock>());
    RegisterEngineComponents();
    // The mark paths start at the template's root and not at the toggle: A names its own child as
    // A/Mark. Toggle B leaves out m_IsOn and is expected to start off.
    json doc = json::parse(R"({ "name": "Root", "components": [ { "type": "ToggleGroup" } ], "children": [
        { "name": "A", "components": [ { "type": "Image" }, { "type": "Toggle", "fields": {
            "m_Group": "", "m_Graphic": "A/Mark", "m_IsOn": true } } ],
          "children": [ { "name": "Mark", "components": [ { "type": "Image" } ] } ] },
        { "name": "B", "components": [ { "type": "Image" }, { "type": "Toggle", "fields": {
            "m_Group": "", "m_Graphic": "B/Mark" } } ],
          "children": [ { "name": "Mark", "components": [ { "type": "Image" } ] } ] } ] })");
    ASSERT_TRUE(Templates::Validate(doc, TemplateContext{}, "t.json").empty());
    GameObject* root = Templates::Instantiate(doc, nullptr, TemplateContext{});
    ASSERT_TRUE(root);
    auto toggle = [&](const char* name) { return root->GetTransform()->Find(name)->GetGameObject()->GetComponent<Toggle>(); };
    // A mark counts as shown when its graphic component is enabled; its object is not consulted.
    auto mark = [&](const char* name) { return toggle(name)->GetGraphic()->IsEnabled(); };
    EXPECT_TRUE(mark("A"));
    EXPECT_FALSE(mark("B")) << "a toggle starting off hides its mark";
    // Switching B on has to go through the group: A turns off, A's mark is disabled, B's mark is
    // enabled, and one active toggle remains. No frame is run in between, so all of it must happen
    // within this call.
    toggle("B")->SetIsOn(true);
    EXPECT_FALSE(toggle("A")->GetIsOn()) << "the group switched the other toggle off";
    EXPECT_FALSE(mark("A"));
    EXPECT_TRUE(mark("B"));
    ASSERT_EQ(root->GetComponent<ToggleGroup>()->ActiveToggles().size(), 1u);
}

}  // namespace
