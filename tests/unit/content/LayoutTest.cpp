// Every level template the built bundles hold, laid out in the game window on the phone and tablet
// shapes the game supports: what the player touches and what a level marks as a clue shows whole,
// on the screen and below the top bar; nothing shows half cut by the screen's edge unless marked as
// reaching in from outside (LayoutMark), and then enough of it shows to see and to touch.
//
// Only geometry is built: the templates' rects and the components that say what takes touches or
// what shows; the levels' behaviours, pictures and callbacks are left out, so it runs in a blink.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Assets.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/templates/EngineComponents.h"
#include "engine/templates/Template.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widgets.h"
#include "game/ui/UIRoot.h"
#include "game/ui/Window_Game.h"

namespace {
using namespace engine;
namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kBundles = fs::path(QUELT_BUILD_DIR) / "StreamingAssets" / "AssetBundles" / "Linux";

struct Shape {
    const char* name;
    Vector2 pixels;
};
// The phone, the tall phone and the tablet: 1080 x 1920, 1080 x 2340 and 1440 x 1920 layout units.
const Shape kShapes[] = {{"1080x1920", {1080, 1920}}, {"1080x2340", {1080, 2340}}, {"1536x2048", {1536, 2048}}};

constexpr float kSlack = 2;        // layout units a rect may pass an edge by (rounded art, rotation)
constexpr float kMinShown = 120;
constexpr float kReferenceHalfWidth = 540;   // the smallest touch target: what must show of a part reaching in

// Keeps what the geometry needs: rects, layout, what takes touches and what draws. A picture keeps
// its colour and ray-cast flag but no sprite; widgets and triggers keep no callbacks.
void Strip(json& node) {
    static const std::set<std::string> kGraphics = {"Image", "RawImage"};
    static const std::set<std::string> kTouch = {"Button", "EventTrigger", "Toggle", "Slider"};
    static const std::set<std::string> kLayout = {"LayoutElement", "VerticalLayoutGroup", "HorizontalLayoutGroup",
                                                  "GridLayoutGroup", "ContentSizeFitter", "LayoutMark"};
    auto keepFields = [&](const std::string& type, json& fields) {
        if (kGraphics.count(type)) {
            json kept = json::object();
            for (const char* f : {"m_Color", "m_RaycastTarget"})
                if (fields.contains(f)) kept[f] = fields[f];
            fields = kept;
        } else if (kTouch.count(type)) {
            fields = json::object();
        }
    };
    if (node.is_object()) {
        if (node.contains("components") && node["components"].is_array()) {
            json kept = json::array();
            for (json& c : node["components"]) {
                std::string type = c.value("type", "");
                if (!kGraphics.count(type) && !kTouch.count(type) && !kLayout.count(type)) continue;
                if (c.contains("fields")) keepFields(type, c["fields"]);
                kept.push_back(c);
            }
            node["components"] = kept;
        }
        if (node.contains("fields") && node["fields"].is_object()) {  // an override's fields by type
            json kept = json::object();
            for (auto& [type, fields] : node["fields"].items())
                if (kGraphics.count(type) || kTouch.count(type) || kLayout.count(type)) {
                    kept[type] = fields;
                    keepFields(type, kept[type]);
                }
            node["fields"] = kept;
        }
        for (auto& [key, value] : node.items())
            if (key != "components" && key != "fields") Strip(value);
    } else if (node.is_array()) {
        for (json& v : node) Strip(v);
    }
}

struct Box {
    float left, right, bottom, top;
    float Width() const { return right - left; }
    float Height() const { return top - bottom; }
};

Box BoxOf(const RectTransform* rt) {
    Vector3 c[4];
    rt->GetWorldCorners(c);
    Box b{c[0].x, c[0].x, c[0].y, c[0].y};
    for (const Vector3& p : c) {
        b.left = std::min(b.left, p.x);
        b.right = std::max(b.right, p.x);
        b.bottom = std::min(b.bottom, p.y);
        b.top = std::max(b.top, p.y);
    }
    return b;
}

bool Takes(const GameObject* go) {
    for (const Component* c : go->GetComponents<Component>()) {
        auto* b = dynamic_cast<const Behaviour*>(c);
        if (b && !b->IsEnabled()) continue;
        if (dynamic_cast<const Selectable*>(c) || dynamic_cast<const EventTrigger*>(c)) return true;
        if (auto* g = dynamic_cast<const Graphic*>(c); g && g->GetRaycastTarget()) return true;
    }
    return false;
}

bool Draws(const GameObject* go) {
    for (const Graphic* g : go->GetComponents<Graphic>())
        if (g->IsEnabled() && g->GetColor().a > 0.01f) return true;
    return false;
}

// The box of an object's drawn, active subtree (itself counted as `own`).
Box DrawnReach(const RectTransform* rt, Box own) {
    for (int i = 0; i < rt->GetChildCount(); ++i) {
        auto* child = dynamic_cast<const RectTransform*>(rt->GetChild(i));
        if (!child || !child->GetGameObject()->ActiveInHierarchy()) continue;
        Box c = BoxOf(child);
        if (Draws(child->GetGameObject())) {
            own.left = std::min(own.left, c.left);
            own.right = std::max(own.right, c.right);
        }
        own = DrawnReach(child, own);
    }
    return own;
}

// The marks on the object and above it up to the level's root.
struct Marked {
    bool clue = false, fromOutside = false;
};
Marked Marks(const GameObject* go, const Transform* root) {
    Marked marks;
    for (const Transform* t = go->GetTransform(); t; t = t == root ? nullptr : t->GetParent())
        if (const LayoutMark* m = t->GetGameObject()->GetComponent<LayoutMark>()) {
            marks.clue |= m->clue && t == go->GetTransform();
            marks.fromOutside |= m->fromOutside;
        }
    return marks;
}

std::string PathOf(const Transform* t, const Transform* root) {
    std::string path;
    for (; t && t != root; t = t->GetParent()) path = "/" + t->GetGameObject()->GetName() + path;
    return path.empty() ? "/" : path;
}

std::string Str(const Box& b) {
    std::ostringstream s;
    s << "x " << b.left << ".." << b.right << ", y " << b.bottom << ".." << b.top;
    return s.str();
}

// The faults one laid-out level shows on one shape: "<what> at <path>: <why>". `screen` is the
// visible area, `playTop` the top bar's lower edge (world units, origin at the screen's centre).
std::vector<std::string> Check(const Transform* root, const Box& screen, float playTop) {
    std::vector<std::string> faults;
    const Box play{screen.left, screen.right, screen.bottom, playTop};
    std::vector<const Transform*> todo{root};
    while (!todo.empty()) {
        const Transform* t = todo.back();
        todo.pop_back();
        const GameObject* go = t->GetGameObject();
        if (!go->ActiveInHierarchy()) continue;
        for (int i = 0; i < t->GetChildCount(); ++i) todo.push_back(t->GetChild(i));
        auto* rt = dynamic_cast<const RectTransform*>(t);
        if (!rt || t == root) continue;
        const Box b = BoxOf(rt);
        if (b.Width() < 1 && b.Height() < 1) continue;
        const Marked marks = Marks(go, root);
        const bool touch = Takes(go), draws = Draws(go);
        const std::string at = PathOf(t, root) + " (" + Str(b) + ")";
        auto crossesOneEdge = [](float lo, float hi, float edgeLo, float edgeHi) {
            bool low = lo < edgeLo - kSlack, high = hi > edgeHi + kSlack;
            return low != high && hi > edgeLo && lo < edgeHi;  // cut by one edge, and partly shown
        };
        const bool inside = b.left >= screen.left - kSlack && b.right <= screen.right + kSlack &&
                            b.bottom >= screen.bottom - kSlack && b.top <= screen.top + kSlack;
        const bool seen = b.right > screen.left && b.left < screen.right && b.top > screen.bottom && b.bottom < screen.top;
        if (!marks.fromOutside && draws && seen && !inside &&
            (crossesOneEdge(b.left, b.right, screen.left, screen.right) ||
             crossesOneEdge(b.bottom, b.top, screen.bottom, screen.top)))
            faults.push_back("half off the screen: " + at + " (mark it LayoutMark m_FromOutside if it reaches in)");
        // What spans the reference width (a wall, a ceiling) or crosses its side edge (an arm from
        // the side) must reach on to the screen's edge where the screen is wider, or it ends in the
        // air in the extra width; its drawn children count with it (a ceiling carrying side pieces).
        if (screen.right > kReferenceHalfWidth + kSlack && draws && seen) {
            const Box reach = DrawnReach(rt, b);
            const bool spans = b.left <= -kReferenceHalfWidth + kSlack && b.right >= kReferenceHalfWidth - kSlack;
            const bool leftShort = reach.left > screen.left + kSlack, rightShort = reach.right < screen.right - kSlack;
            if ((spans && (leftShort || rightShort)) || (b.left < -kReferenceHalfWidth - kSlack && leftShort) ||
                (b.right > kReferenceHalfWidth + kSlack && rightShort))
                faults.push_back("ends in the wider screen's extra width: " + at + " (make it reach x " +
                                 std::to_string(int(screen.right)) + " on both sides, or keep it inside x " +
                                 std::to_string(int(kReferenceHalfWidth)) + ")");
        }
        if (!touch && !marks.clue) continue;
        const char* what = touch ? "touchable" : "clue";
        if (marks.fromOutside) {
            // Reaching in from outside: enough of it must show below the bar to see and touch.
            float w = std::min(b.right, play.right) - std::max(b.left, play.left);
            float h = std::min(b.top, play.top) - std::max(b.bottom, play.bottom);
            if (w < std::min(kMinShown, b.Width()) - kSlack || h < std::min(kMinShown, b.Height()) - kSlack)
                faults.push_back(std::string(what) + " reaching in shows too little below the top bar: " + at);
        } else if (!inside) {
            faults.push_back(std::string(what) + " not inside the screen (" + Str(screen) + "): " + at);
        } else if (b.top > playTop + kSlack) {
            faults.push_back(std::string(what) + " under the top bar (its lower edge at y " + std::to_string(int(playTop)) +
                             "): " + at);
        }
    }
    return faults;
}

class Layout : public ::testing::Test {
protected:
    Engine engine{std::make_unique<ManualClock>()};
    std::unique_ptr<AssetBundle> prefabs;
    std::map<std::string, json> stripped;

    void SetUp() override {
        RegisterEngineComponents();
        prefabs = AssetBundle::LoadFromFile(kBundles / "prefabs.quelt3d");
        ASSERT_TRUE(prefabs && prefabs->IsValid()) << "no built bundles in " << kBundles << " (is the content built?)";
    }

    const json* Template(const std::string& name) {
        auto it = stripped.find(name);
        if (it != stripped.end()) return &it->second;
        auto* t = prefabs->LoadAsset<TemplateAsset>(name);
        if (!t) return nullptr;
        json doc = t->Document();
        Strip(doc);
        return &stripped.emplace(name, std::move(doc)).first->second;
    }

    GameObject* Build(const std::string& name, Transform* parent) {
        const json* doc = Template(name);
        if (!doc) return nullptr;
        TemplateContext ctx;
        ctx.findTemplate = [this](const std::string& n) { return Template(n); };
        return Templates::Instantiate(*doc, parent, ctx, name);
    }

    // The game window fitted to `shape` as the game fits it, with `level` in its game root; the
    // faults found, each naming the template, the object and the shape.
    std::vector<std::string> Faults(const std::string& level, const Shape& shape) {
        quelt::UIRoot::Fit fit = quelt::UIRoot::FitScreen(shape.pixels, {1080, 1920}, false);
        GameObject* window = Build("Window_Game", nullptr);
        if (!window) return {"no Window_Game template"};
        window->GetRectTransform()->SetSizeDelta(fit.fullScreenSize);
        auto* bar = dynamic_cast<RectTransform*>(window->GetTransform()->Find("TopBar"));
        auto* gameRoot = window->GetTransform()->Find("GameRoot");
        std::vector<std::string> faults;
        if (!bar || !gameRoot) faults.push_back("Window_Game has no TopBar or GameRoot");
        GameObject* go = gameRoot ? Build(level, gameRoot) : nullptr;
        if (gameRoot && !go) faults.push_back(level + " does not build");
        if (bar && go) {
            bar->SetAnchoredPosition({0, quelt::Window_Game::TopBarY(bar->GetAnchoredPosition().y, fit.upPos)});
            LayoutRebuilder::ForceRebuildLayoutImmediate(window->GetRectTransform());
            Vector2 half = fit.fullScreenSize * 0.5f;
            for (const std::string& f : Check(go->GetTransform(), {-half.x, half.x, -half.y, half.y}, BoxOf(bar).bottom))
                faults.push_back(level + " on " + shape.name + ": " + f);
        }
        Object::DestroyImmediate(window);
        return faults;
    }

    std::vector<std::string> Levels() {
        std::vector<std::string> names;
        const std::regex level("Level[A-Za-z0-9]+");
        for (const std::string& n : prefabs->AssetNames())
            if (std::regex_match(n, level) && prefabs->LoadAsset<TemplateAsset>(n)) names.push_back(n);
        return names;
    }
};


TEST_F(Layout, EveryLevelShowsWhatThePlayerNeedsOnEveryShape) {
    std::vector<std::string> levels = Levels();
    ASSERT_GE(levels.size(), 14u) << "the bundles hold fewer level templates than expected";
    for (const std::string& level : levels)
        for (const Shape& shape : kShapes)
            for (const std::string& fault : Faults(level, shape)) ADD_FAILURE() << fault;
}

// The check itself, on small levels made here: each fault it must see, and the layouts it must let pass.
TEST_F(Layout, CatchesPartsUnderTheBarOffTheScreenOrHalfCut) {
    struct Case {
        const char* what;
        json child;
        const char* shape;
        const char* fault;  // the start of the one fault expected, "" for none
    };
    auto part = [](std::vector<float> pos, std::vector<float> size, json components) {
        return json{{"name", "Part"}, {"rect", {{"pos", pos}, {"size", size}}}, {"components", components}};
    };
    const json touch = json::array({{{"type", "Image"}, {"fields", {{"m_RaycastTarget", true}}}}});
    const json clue = json::array({{{"type", "Image"}}, {{"type", "LayoutMark"}, {"fields", {{"m_Clue", true}}}}});
    const json picture = json::array({{{"type", "Image"}}});
    const json reachingClue = json::array(
        {{{"type", "Image"}}, {{"type", "LayoutMark"}, {"fields", {{"m_Clue", true}, {"m_FromOutside", true}}}}});
    const Case cases[] = {
        // the cistern as it hung above level 2's door: a named clue under the phone's bar
        {"clue under the bar", part({323, 720}, {260, 320}, clue), "1080x1920", "clue under the top bar"},
        {"clue past the screen's top", part({323, 850}, {260, 320}, clue), "1080x1920", "clue not inside the screen"},
        {"the same clue lower", part({323, 600}, {260, 320}, clue), "1080x1920", ""},
        {"the same clue on the tall phone", part({323, 720}, {260, 320}, clue), "1080x2340", ""},
        {"button under the bar", part({-440, 850}, {140, 140}, touch), "1536x2048", "touchable under the top bar"},
        {"button off the side", part({560, 0}, {140, 140}, touch), "1080x1920", "touchable not inside the screen"},
        {"button in the tablet's extra width", part({620, 0}, {140, 140}, touch), "1536x2048",
         "ends in the wider screen's extra width"},
        {"button at the phone's edge", part({470, 0}, {140, 140}, touch), "1536x2048", ""},
        // level 49's ceiling as it was: 1080 wide, so it stopped in the air on the tablet
        {"ceiling only as wide as the phone", part({0, 1240}, {1080, 1200}, reachingClue), "1536x2048",
         "ends in the wider screen's extra width"},
        // level 53's roller as it waited beside the 1080 width: shows on the tablet
        {"picture half off", part({850, -300}, {400, 400}, picture), "1536x2048", "half off the screen"},
        {"picture wholly off", part({1180, -300}, {400, 400}, picture), "1536x2048", ""},
        {"picture spanning the screen", part({0, 0}, {1440, 2400}, picture), "1080x2340", ""},
        {"ceiling reaching in, enough shown", part({0, 1240}, {1080, 1200}, reachingClue), "1080x1920", ""},
        {"ceiling reaching in, hidden by the bar", part({0, 1320}, {1080, 1200}, reachingClue), "1080x1920",
         "clue reaching in shows too little"},
    };
    for (const Case& c : cases) {
        json level = {{"name", "LevelProbe"}, {"children", json::array({c.child})}};
        stripped["LevelProbe"] = level;
        const Shape* shape = nullptr;
        for (const Shape& s : kShapes)
            if (std::string(s.name) == c.shape) shape = &s;
        ASSERT_TRUE(shape);
        std::vector<std::string> faults = Faults("LevelProbe", *shape);
        if (std::string(c.fault).empty()) {
            EXPECT_TRUE(faults.empty()) << c.what << ": " << (faults.empty() ? "" : faults[0]);
        } else {
            const std::string want = std::string("LevelProbe on ") + c.shape + ": " + c.fault;
            bool found = std::any_of(faults.begin(), faults.end(), [&](const std::string& f) {
                return f.rfind(want, 0) == 0 && f.find("/Part") != std::string::npos;
            });
            EXPECT_TRUE(found) << c.what << ": wanted \"" << want << "\" among " << ::testing::PrintToString(faults);
        }
    }
}

}  // namespace
