/*
 * Registers the effect components under their template names and checks that the registry knows
 * the fields, methods, enumeration names and reference kinds that content relies on. The field
 * lists are exact because their number is compared too, while methods are only looked up by name,
 * so a component may have more of them than are listed.
 */
#include <gtest/gtest.h>

#include "engine/templates/ComponentRegistry.h"
#include "game/effects/EraseMask.h"
#include "game/effects/EraserPaint.h"
#include "game/effects/PlayFrameBySprites.h"
#include "game/effects/SwitchSprit.h"
#include "game/effects/WorldPosStay.h"

using namespace engine;

namespace {

// Templates set these components by the names content uses; a renamed field would silently load nothing.
TEST(EffectsReflection, TemplatesSeeTheFieldsAndMethodsByName) {
    auto& reg = ComponentRegistry::Instance();
    reg.Register<quelt::EraseMask>("fx.EraseMask");
    reg.Register<quelt::EraserPaint>("fx.EraserPaint");
    reg.Register<quelt::PlayFrameBySprites>("fx.PlayFrameBySprites");
    reg.Register<quelt::SwitchSprit>("fx.SwitchSprit");
    reg.Register<quelt::WorldPosStay>("fx.WorldPosStay");
    struct Case {
        const char* type;
        std::vector<const char*> fields;
        std::vector<const char*> methods;
    };
    // A field that is added to or removed from one of these components needs the same change here,
    // or the count check fails.
    const Case cases[] = {
        {"fx.EraseMask", {"uiTex", "brushSize", "rate"}, {}},
        {"fx.EraserPaint", {"m_DrawShape", "m_DrawType", "m_BrushSize", "m_CompleteRate"}, {"Init", "ResetTex"}},
        {"fx.PlayFrameBySprites",
         {"m_SpriteList", "m_PlayType", "m_EndType", "m_PlaySpd", "m_PlayOnEnable", "m_StartDelay", "m_LoopDelay",
          "m_RepeatTime", "m_RealTime"},
         {"Play", "Stop", "End"}},
        {"fx.SwitchSprit",
         {"swicthGos", "startTime", "intervalTime", "repeatCount", "isDisappear", "indexSave", "LastIndex"},
         {"switchSprit", "addSprit", "Stop", "allFalse"}},
        {"fx.WorldPosStay", {}, {}},
    };
    for (const Case& c : cases) {
        const ComponentType* t = reg.Find(c.type);
        // The test ends here if the type is missing, because t is dereferenced in the next lines.
        ASSERT_NE(t, nullptr) << c.type;
        EXPECT_EQ(t->fields.size(), c.fields.size()) << c.type;
        // With the counts equal and the listed names distinct, finding each name also means that
        // no unlisted field exists.
        for (const char* f : c.fields) EXPECT_NE(t->FindField(f), nullptr) << c.type << "." << f;
        for (const char* m : c.methods) EXPECT_EQ(t->methods.count(m), 1u) << c.type << "." << m;
    }
    // Enumerations are written by name, in their numeric order.
    const FieldInfo* shape = reg.Find("fx.EraserPaint")->FindField("m_DrawShape");
    // The whole vector is compared, so a swapped or added name fails as well as a missing one.
    EXPECT_EQ(shape->enumNames, (std::vector<std::string>{"Diamond", "Circle"}));
    const FieldInfo* type = reg.Find("fx.EraserPaint")->FindField("m_DrawType");
    EXPECT_EQ(type->enumNames, (std::vector<std::string>{"Eraser", "Draw"}));
    const FieldInfo* end = reg.Find("fx.PlayFrameBySprites")->FindField("m_EndType");
    EXPECT_EQ(end->enumNames, (std::vector<std::string>{"None", "Disable", "Destroy"}));
    // The list of objects has to be a RefList and the single texture a Ref, since the kind tells a
    // list of references from a single one.
    EXPECT_EQ(reg.Find("fx.SwitchSprit")->FindField("swicthGos")->kind, FieldInfo::Kind::RefList);
    EXPECT_EQ(reg.Find("fx.EraseMask")->FindField("uiTex")->kind, FieldInfo::Kind::Ref);
}

}  // namespace
