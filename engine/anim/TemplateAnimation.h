#pragma once
// Small keyframe clips that a template attaches to an element, on game time:
//
//   "m_Clips": [ { "name": "Swing", "length": 2, "loop": true, "tracks": [
//       { "path": "Blade", "property": "rotation", "keys": [[0, -45], [1, 45], [2, -45]] },
//       { "path": "", "property": "alpha", "interp": "step", "keys": [[0, 1], [1.5, 0]] } ] } ],
//   "m_Default": "Swing",                 // played when the element wakes ("" = none)
//   "m_Controller": { "parameter": "IsPlay", "true": "Spin", "false": "Idle" }
//
// Properties: "position" [x, y] (anchored), "x", "y", "rotation" (degrees about z), "euler" [x, y, z],
// "scale" (number or [x, y]), "color" [r, g, b, a] or "#rrggbbaa", "alpha", "active" (0/1, stepped),
// "sprite" (names, stepped). Paths are relative to the animated element. Interpolation is linear
// unless "interp" is "step".
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace engine {

class Reflector;

class TemplateAnimation : public Behaviour {
public:
    enum class Property { Position, X, Y, Rotation, Euler, Scale, Color, Alpha, Active, Sprite };
    struct Key {
        float time = 0;
        float v[4] = {0, 0, 0, 0};
        std::string name;  // sprite keys
    };
    struct Track {
        std::string path;
        Property property = Property::Position;
        bool step = false;
        std::vector<Key> keys;
    };
    struct Clip {
        std::string name;
        float length = 1;
        bool loop = false;
        std::vector<Track> tracks;
    };

    void Awake() override;
    void Update() override;
    void Reflect(Reflector& r);

    // Starts `clip` from its beginning; false (and a log line) when there is no such clip.
    bool Play(const std::string& clip);
    void Stop();    // stays where it is
    void Pause() { m_Paused = true; }
    void Resume() { m_Paused = false; }
    bool IsPlaying() const { return m_Current >= 0 && !m_Paused && !m_Finished; }
    std::string CurrentClip() const;
    float Time() const { return m_Time; }
    float NormalizedTime() const;
    // Jumps to a time of the current clip and applies it.
    void Sample(float time);

    // The controller's bool parameter picks the clip.
    void SetBool(const std::string& parameter, bool value);
    bool GetBool(const std::string& parameter) const;

    const std::vector<Clip>& Clips() const { return m_Parsed; }
    // Parses clips from JSON; problems are logged and the bad track is left out.
    static std::vector<Clip> ParseClips(const nlohmann::json& clips, const std::string& owner);

private:
    void PlayByCall(const std::string& clip);  // bindable form of Play
    void Apply();
    void EnsureParsed();

    nlohmann::json m_Clips = nlohmann::json::array();
    std::string m_Default;
    nlohmann::json m_Controller = nlohmann::json::object();

    std::vector<Clip> m_Parsed;
    bool m_ParsedOnce = false;
    int m_Current = -1;
    float m_Time = 0;
    bool m_Paused = false;
    bool m_Finished = false;
    bool m_Parameter = false;
    bool m_ParameterSet = false;
};

}  // namespace engine
