/*
 * Turns JSON clip descriptions into typed keyframe tracks, then advances a clock each frame and
 * writes the sampled values onto the animated element and the children its tracks name. Play,
 * Sample and Update all end in Apply, which poses everything from m_Current and m_Time alone;
 * SetBool chooses between Play and Stop. Clips must be parsed before anything plays, so Awake and
 * Play both go through EnsureParsed. m_Current indexes m_Parsed and is -1 until the first
 * successful Play.
 */
#include "engine/anim/TemplateAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationTargets.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/templates/Reflection.h"

namespace engine {

using json = nlohmann::json;

namespace {
// Ties a JSON property name to its enum value and the shape of its keys. The width bounds how many
// numbers ParseValue writes, so it must not exceed the four floats of Key::v; sprite has 0 because
// its keys hold a name.
struct PropertyName {
    const char* name;
    TemplateAnimation::Property p;
    int width;  // numbers per key value
};
constexpr PropertyName kProperties[] = {
    {"position", TemplateAnimation::Property::Position, 2}, {"x", TemplateAnimation::Property::X, 1},
    {"y", TemplateAnimation::Property::Y, 1},               {"rotation", TemplateAnimation::Property::Rotation, 1},
    {"euler", TemplateAnimation::Property::Euler, 3},       {"scale", TemplateAnimation::Property::Scale, 2},
    {"color", TemplateAnimation::Property::Color, 4},       {"alpha", TemplateAnimation::Property::Alpha, 1},
    {"active", TemplateAnimation::Property::Active, 1},     {"sprite", TemplateAnimation::Property::Sprite, 0},
};

// Fills key.v or key.name according to the property and returns false when the JSON has the wrong
// shape. Components that are not written keep the zeros Key starts with.
bool ParseValue(const json& j, const PropertyName& pn, TemplateAnimation::Key& key) {
    if (pn.p == TemplateAnimation::Property::Sprite) {
        if (!j.is_string()) return false;
        key.name = j.get<std::string>();
        return true;
    }
    if (pn.p == TemplateAnimation::Property::Color && j.is_string()) {
        Color c;
        if (!Color::FromHex(j.get<std::string>().c_str(), c)) return false;
        key.v[0] = c.r, key.v[1] = c.g, key.v[2] = c.b, key.v[3] = c.a;
        return true;
    }
    // One number scales both axes: 1.5 is stored as {1.5, 1.5}. An array falls through to the
    // length check below.
    if (pn.p == TemplateAnimation::Property::Scale && j.is_number()) {
        key.v[0] = key.v[1] = j.get<float>();
        return true;
    }
    if (pn.width == 1) {
        // Booleans work for every one-number property, which lets "active" keys say true or false
        // as well as 1 or 0.
        if (j.is_boolean()) {
            key.v[0] = j.get<bool>() ? 1.f : 0.f;
            return true;
        }
        if (!j.is_number()) return false;
        key.v[0] = j.get<float>();
        return true;
    }
    // The array length must equal the width, except that a colour may have three or four numbers.
    // For position (width 2), [3, 4] passes while [3] and [3, 4, 5] are refused.
    if (!j.is_array() || int(j.size()) < (pn.p == TemplateAnimation::Property::Color ? 3 : pn.width) ||
        int(j.size()) > pn.width)
        return false;
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        key.v[i] = j[i].get<float>();
    }
    // A colour without alpha is opaque; left at its default of 0 it would be fully transparent.
    if (pn.p == TemplateAnimation::Property::Color && j.size() == 3) key.v[3] = 1;
    return true;
}
}  // namespace

// Drops as little as it can: a clip without a name is skipped, a track with an unknown property or
// one bad key is left out whole, and a clip stays even when no track survives. Clips that share a
// name are all kept, and Play picks the first.
std::vector<TemplateAnimation::Clip> TemplateAnimation::ParseClips(const json& clips, const std::string& owner) {
    std::vector<Clip> out;
    if (!clips.is_array()) {
        Log::Error(Str("animation on \"", owner, "\": clips must be an array"));
        return out;
    }
    for (auto& cj : clips) {
        if (!cj.is_object() || !cj.contains("name") || !cj["name"].is_string()) {
            Log::Error(Str("animation on \"", owner, "\": a clip needs a name"));
            continue;
        }
        Clip clip;
        clip.name = cj["name"].get<std::string>();
        clip.length = cj.value("length", 1.0f);
        clip.loop = cj.value("loop", false);
        // The negated test also turns NaN into 0, which "length <= 0" would let through. Update
        // ends a clip of length 0 on its first step.
        if (!(clip.length > 0)) clip.length = 0;
        for (auto& tj : cj.value("tracks", json::array())) {
            std::string where = Str("animation on \"", owner, "\", clip ", clip.name, ": ");
            Track t;
            t.path = tj.value("path", "");
            std::string prop = tj.value("property", "");
            const PropertyName* pn = nullptr;
            for (auto& k : kProperties)
                if (prop == k.name) pn = &k;
            if (!pn) {
                Log::Error(where + "unknown property \"" + prop + "\"");
                continue;
            }
            t.property = pn->p;
            // Active and sprite tracks step whatever "interp" says, since a name or an on/off
            // state has nothing in between.
            t.step = tj.value("interp", "linear") == "step" || pn->p == Property::Active || pn->p == Property::Sprite;
            bool ok = true;
            for (auto& kj : tj.value("keys", json::array())) {
                Key key;
                if (!kj.is_array() || kj.size() != 2 || !kj[0].is_number() || !ParseValue(kj[1], *pn, key)) {
                    Log::Error(where + "bad key " + kj.dump() + " for " + prop);
                    ok = false;
                    break;
                }
                key.time = kj[0].get<float>();
                t.keys.push_back(key);
            }
            // Apply takes keys.front() unchecked, so a track without keys must not get into a
            // clip.
            if (!ok || t.keys.empty()) continue;
            // Stable, so keys with equal times keep their file order and can make a jump: with [1,
            // 0], [1, 5] the value runs towards 0 until time 1 and is 5 right after it.
            std::stable_sort(t.keys.begin(), t.keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
            clip.tracks.push_back(std::move(t));
        }
        out.push_back(std::move(clip));
    }
    return out;
}

void TemplateAnimation::Reflect(Reflector& r) {
    r.Field("m_Clips", m_Clips);
    r.Field("m_Default", m_Default);
    r.Field("m_Controller", m_Controller);
    r.Method("Play", &TemplateAnimation::PlayByCall);
    r.Method("Stop", &TemplateAnimation::Stop);
}

// Parses once, even if the result is empty, so errors are logged a single time. Changes to m_Clips
// after that have no effect.
void TemplateAnimation::EnsureParsed() {
    if (m_ParsedOnce) return;
    m_ParsedOnce = true;
    m_Parsed = ParseClips(m_Clips, m_GameObject ? m_GameObject->GetName() : "");
}

void TemplateAnimation::Awake() {
    EnsureParsed();
    if (!m_Default.empty()) Play(m_Default);
}

// Applies the pose at time 0 at once instead of waiting for the next Update. An unknown name
// leaves the clip in progress untouched.
bool TemplateAnimation::Play(const std::string& clip) {
    EnsureParsed();
    for (size_t i = 0; i < m_Parsed.size(); ++i)
        if (m_Parsed[i].name == clip) {
            m_Current = int(i);
            m_Time = 0;
            m_Paused = false;
            m_Finished = false;
            Apply();
            return true;
        }
    Log::Error(Str("animation on \"", m_GameObject ? m_GameObject->GetName() : "", "\": no clip \"", clip, "\""));
    return false;
}

void TemplateAnimation::PlayByCall(const std::string& clip) { Play(clip); }

// Keeps m_Current and m_Time, so Sample still works afterwards. Resume does not undo this; only
// Play clears m_Finished.
void TemplateAnimation::Stop() {
    m_Finished = true;
}

std::string TemplateAnimation::CurrentClip() const {
    return m_Current >= 0 ? m_Parsed[size_t(m_Current)].name : std::string();
}

// A clip of length 0 counts as complete, which avoids dividing by zero. The result can exceed 1
// after Sample has gone past the end.
float TemplateAnimation::NormalizedTime() const {
    if (m_Current < 0) return 0;
    float len = m_Parsed[size_t(m_Current)].length;
    return len > 0 ? m_Time / len : 1.f;
}

// Clamps only below zero; past the last key Apply holds the final value. The paused and finished
// flags stay as they are, so a playing clip carries on from the new time.
void TemplateAnimation::Sample(float time) {
    if (m_Current < 0) return;
    m_Time = std::max(0.f, time);
    Apply();
}

void TemplateAnimation::SetBool(const std::string& parameter, bool value) {
    if (!m_Controller.is_object() || m_Controller.value("parameter", "") != parameter) {
        Log::Warning(Str("animation on \"", m_GameObject ? m_GameObject->GetName() : "", "\": no parameter \"", parameter, "\""));
        return;
    }
    // Setting the same value again must not restart the clip. m_ParameterSet lets the first call
    // through even when it passes false, the value m_Parameter starts with.
    if (m_ParameterSet && m_Parameter == value) return;
    m_ParameterSet = true;
    m_Parameter = value;
    std::string clip = m_Controller.value(value ? "true" : "false", "");
    if (clip.empty()) Stop();
    else Play(clip);
}

bool TemplateAnimation::GetBool(const std::string& parameter) const {
    return m_Controller.is_object() && m_Controller.value("parameter", "") == parameter && m_Parameter;
}

void TemplateAnimation::Update() {
    if (!IsPlaying()) return;
    const Clip& clip = m_Parsed[size_t(m_Current)];
    m_Time += Time::DeltaTime();
    if (m_Time >= clip.length) {
        if (clip.loop && clip.length > 0) {
            // Keeps the overshoot so a loop does not drift: with length 2, a time of 2.1 becomes
            // 0.1. Length 0 must take the other branch, as fmod by zero gives NaN.
            m_Time = std::fmod(m_Time, clip.length);
        } else {
            // Lands exactly on the end, so the Apply below shows the final pose however long the
            // last frame was.
            m_Time = clip.length;
            m_Finished = true;
        }
    }
    Apply();
}

void TemplateAnimation::Apply() {
    if (m_Current < 0 || !m_GameObject) return;
    const Clip& clip = m_Parsed[size_t(m_Current)];
    for (const Track& t : clip.tracks) {
        GameObject* go = m_GameObject;
        if (!t.path.empty()) {
            Transform* found = m_GameObject->GetTransform()->Find(t.path);
            if (!found) continue;
            go = found->GetGameObject();
        }
        // Value at m_Time: hold the ends, interpolate (or step) in between.
        const Key* a = &t.keys.front();
        const Key* b = a;
        // Leaves a at the last key not after m_Time and b at the first key not before it. With
        // keys at 0, 1 and 2 and m_Time 0.5, a is the key at 0 and b the one at 1. Before the
        // first key or after the last, both point at that end key.
        for (size_t i = 0; i < t.keys.size(); ++i) {
            if (t.keys[i].time <= m_Time) a = &t.keys[i];
            if (t.keys[i].time >= m_Time) {
                b = &t.keys[i];
                break;
            }
            b = &t.keys[i];
        }
        float u = 0;
        // When a and b are the same key, u stays 0, which holds its value and avoids dividing by
        // zero. Between -45 at 0 and 45 at 1, time 0.5 gives u = 0.5 and the value 0.
        if (!t.step && b->time > a->time) u = (m_Time - a->time) / (b->time - a->time);
        float v[4];
        for (int i = 0; i < 4; ++i) v[i] = a->v[i] + (b->v[i] - a->v[i]) * u;
        RectTransform* rt = go->GetRectTransform();
        switch (t.property) {
            case Property::Position: rt->SetAnchoredPosition({v[0], v[1]}); break;
            // The single-axis cases read the other axis back first, so separate x and y tracks can
            // drive one element together.
            case Property::X: rt->SetAnchoredPosition({v[0], rt->GetAnchoredPosition().y}); break;
            case Property::Y: rt->SetAnchoredPosition({rt->GetAnchoredPosition().x, v[0]}); break;
            case Property::Rotation: {
                Vector3 e = rt->GetLocalEulerAngles();
                rt->SetLocalEulerAngles({e.x, e.y, v[0]});
                break;
            }
            case Property::Euler: rt->SetLocalEulerAngles({v[0], v[1], v[2]}); break;
            case Property::Scale: rt->SetLocalScale({v[0], v[1], rt->GetLocalScale().z}); break;
            case Property::Color:
                for (auto& c : go->Components())
                    if (auto* ct = dynamic_cast<ColorTarget*>(c.get())) ct->SetColor({v[0], v[1], v[2], v[3]});
                break;
            case Property::Alpha:
                for (auto& c : go->Components())
                    if (auto* ct = dynamic_cast<ColorTarget*>(c.get())) {
                        Color col = ct->GetColor();
                        col.a = v[0];
                        ct->SetColor(col);
                    }
                break;
            case Property::Active: go->SetActive(v[0] >= 0.5f); break;
            case Property::Sprite:
                // Takes the name from a, the key already reached, since names cannot be blended.
                for (auto& c : go->Components())
                    if (auto* st = dynamic_cast<SpriteTarget*>(c.get())) st->SetSpriteByName(a->name);
                break;
        }
        if (!m_GameObject) return;  // an "active" key may have switched things off under us
    }
}

}  // namespace engine
