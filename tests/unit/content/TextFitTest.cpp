// Every level's hint, answer and death texts fit the boxes that show them, in every language, at
// the size best fit lays them out at, on phone screens of several sizes: the built bundles' window templates and language table,
// measured by the real text renderer on the system CJK font with each language's regional face.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Assets.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/render/TtfTextRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/templates/EngineComponents.h"
#include "engine/templates/Template.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "game/data/SaveCodec.h"

namespace {
using namespace engine;
namespace fs = std::filesystem;

const fs::path kBundles = fs::path(QUELT_BUILD_DIR) / "StreamingAssets" / "AssetBundles" / "Linux";
// Canvas scales of common phone screens (720 to 2160 pixels wide on the 1080 reference): line
// breaks and font metrics round differently at each, so a text close to its box may not fit at all.
const float kScales[] = {2.f / 3, 0.75f, 1, 4.f / 3, 1.5f, 2};
const char* const kLanguages[] = {"", "Chinese", "English", "Japanese", "Korean", "Spanish", "French", "Russian"};

// The regional glyph forms the game picks for a language (its column in the language table).
FontFace FaceOf(int language) {
    return language == 3 ? FontFace::Japanese : language == 4 ? FontFace::Korean : FontFace::SimplifiedChinese;
}

// The window's texts and their rects as the template lays them out; everything else (the
// window's own behaviour, pictures, buttons) is left out, so no other asset is needed.
nlohmann::json TextsAndLayout(nlohmann::json node) {
    static const std::vector<std::string> kept = {"Text", "VerticalLayoutGroup", "HorizontalLayoutGroup",
                                                  "GridLayoutGroup", "LayoutElement", "ContentSizeFitter"};
    if (node.contains("components")) {
        nlohmann::json components = nlohmann::json::array();
        for (auto& c : node["components"])
            if (std::find(kept.begin(), kept.end(), c.value("type", "")) != kept.end()) components.push_back(c);
        node["components"] = components;
    }
    if (node.contains("children"))
        for (auto& child : node["children"]) child = TextsAndLayout(child);
    return node;
}

struct Box {
    const char* window;
    const char* path;
};

struct Rule {
    char kind;  // the text id's ending after "Level<name>": H, D or A<n>
    std::vector<Box> boxes;
};

class TextFit : public ::testing::Test {
protected:
    Engine engine{std::make_unique<ManualClock>()};
    TtfTextRenderer ttf;
    std::unique_ptr<AssetBundle> prefabs, datas;

    void SetUp() override {
        if (!fs::exists(TtfTextRenderer::kDefaultFontPath)) GTEST_SKIP() << "no system CJK font";
        RegisterEngineComponents();
        prefabs = AssetBundle::LoadFromFile(kBundles / "prefabs.quelt3d");
        datas = AssetBundle::LoadFromFile(kBundles / "gamedatas.quelt3d");
        ASSERT_TRUE(prefabs && prefabs->IsValid() && datas && datas->IsValid())
            << "no built bundles in " << kBundles << " (is the content built?)";
        Text::SetRenderer(&ttf);
    }
    void TearDown() override {
        Text::SetRenderer(nullptr);
        Text::SetDefaultFace(FontFace::SimplifiedChinese);
    }

    Text* Open(const Box& box) {
        auto* t = prefabs->LoadAsset<TemplateAsset>(box.window);
        if (!t) return nullptr;
        GameObject* root = Templates::Instantiate(TextsAndLayout(t->Document()), nullptr, TemplateContext{}, box.window);
        if (!root) return nullptr;
        LayoutRebuilder::ForceRebuildLayoutImmediate(root->GetRectTransform());
        Transform* found = root->GetTransform()->Find(box.path);
        return found ? found->GetGameObject()->GetComponent<Text>() : nullptr;
    }
};

TEST_F(TextFit, LevelTextsFitTheirBoxesInEveryLanguage) {
    auto* table = datas->LoadAsset<TextAsset>("GameData_Language");
    ASSERT_TRUE(table);
    auto rows = quelt::ParseDataTable(table->GetText());
    ASSERT_TRUE(rows);

    // The hint and the answer are shown by the hint window; a death text by the failure window
    // and, once earned, by the achievement window.
    const Rule rules[] = {
        {'H', {{"Window_Hint", "Root/HintArea/HintText"}}},
        {'D', {{"Window_Hint", "Root/AnswerArea/AnswerText"}}},
        {'A', {{"Window_Result", "UI/Panel/DeathText"}, {"Window_Achieve", "Root/Text"}}},
    };
    const std::regex id("Level[A-Za-z0-9]+?(H|D|A[0-9]+)");
    int checked = 0;
    for (const Rule& rule : rules)
        for (const Box& box : rule.boxes) {
            Text* text = Open(box);
            ASSERT_TRUE(text) << box.window << " has no text at " << box.path;
            EXPECT_TRUE(text->GetBestFit()) << box.window << "/" << box.path << " has no best fit";
            Rect rect = text->GetRectTransform()->GetRect();
            for (const quelt::GameData& row : *rows) {
                std::smatch m;
                if (row.Data.empty() || !std::regex_match(row.Data[0], m, id) || m.str(1)[0] != rule.kind) continue;
                ASSERT_EQ(row.Data.size(), 8u) << row.Data[0];
                for (int language = 1; language <= 7; ++language)
                    for (float scale : kScales) {
                        Text::SetDefaultFace(FaceOf(language));
                        text->SetText(row.Data[size_t(language)]);
                        int size = text->GetLaidOutFontSize(scale);
                        Vector2 block = ttf.Measure(text->MakeRequest(scale));
                        ++checked;
                        EXPECT_TRUE(block.y / scale <= rect.height + 1e-3f && block.x <= rect.width * scale + 0.5f)
                            << row.Data[0] << " in " << kLanguages[language] << " overflows " << box.window << "/"
                            << box.path << " (" << rect.width << " x " << rect.height << ") by "
                            << block.y / scale - rect.height << " at " << size << " px, canvas scale " << scale
                            << " (block " << block.x / scale << " x " << block.y / scale << ")";
                    }
            }
        }
    EXPECT_GT(checked, 7 * 3 * 10 * int(std::size(kScales))) << "the language table has fewer level texts than expected";
}

}  // namespace
