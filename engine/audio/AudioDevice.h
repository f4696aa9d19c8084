#pragma once
// Where mixed sound goes. Open one device per process (the desktop player at start-up, each test
// fixture for itself); audio sources play through the most recently opened device still open.
//
//   AudioDevice::Open(AudioDeviceKind::Auto)  real output through SDL audio: our mixer renders
//       stereo float frames in SDL's callback at 48000 Hz (or whatever rate SDL settles on, often
//       44100). Playback time advances by the samples the device consumes. When there is no sound
//       device (SDL audio init or open fails) or SDL runs its dummy driver, which only burns wall
//       time, Auto falls back to the null device with an info line: missing sound is never fatal.
//   AudioDevice::Open(AudioDeviceKind::Null)  no output at all; tests and headless runs use it.
//       Playback time advances with the engine's frames, by the real (unscaled) delta of each
//       frame, so positions, is-playing and clip ends are exact and repeatable. It is clocked by
//       the current engine when the device opens, and by whichever engine a source plays in.
//
// Neither clock follows the game's time scale: sound keeps going at time scale 0. Only the
// listener's pause (AudioListener::SetPause) holds it.
//
// Capture() mixes the next frames of output into a buffer and moves playback on by as much, as
// the device would; it is how tests hear what the null device would have played.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"

namespace engine {

class Engine;

enum class AudioDeviceKind {
    Auto,  // SDL output when a sound device exists, the null device otherwise
    Null,  // no output; time runs on the engine's frames
};

struct AudioDeviceOptions {
    int sampleRate = 48000;   // asked of SDL, which may choose another; the null device's mix rate
    int bufferFrames = 1024;  // frames per SDL callback
};

class AudioDevice {
public:
    static std::unique_ptr<AudioDevice> Open(AudioDeviceKind kind = AudioDeviceKind::Auto,
                                             AudioDeviceOptions options = {});
    ~AudioDevice();  // closes the output; voices still playing are dropped
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // A null device starts real output as Auto would, keeping its mixer, its rate and what plays
    // (the desktop player opens its output once the first frame is shown: asking for a sound
    // device, and giving up on one that is not there, takes a good part of a start). True when
    // there is output now; false, still null, when there is no device.
    bool OpenOutput(int bufferFrames = AudioDeviceOptions{}.bufferFrames);

    // The device sources play through: the last one opened that is still open, or null.
    static AudioDevice* Current();

    bool IsNull() const { return m_SdlId == 0; }
    const std::string& DriverName() const { return m_Driver; }  // "null", or SDL's driver name
    int SampleRate() const;
    AudioMixer& Mixer();

    // Null device: from now on `engine`'s frames drive playback time (one engine at a time; the
    // latest wins). Does nothing on a real device, which keeps its own time.
    void AttachClock(Engine& engine);

    // The next `frames` stereo frames of output, interleaved (2 * frames floats).
    std::vector<float> Capture(size_t frames);

    struct Core;  // defined and used only inside the device's own source

private:
    AudioDevice();
    bool TryOutput(int rate, int bufferFrames, bool rateMayChange);

    std::shared_ptr<Core> m_Core;  // the frame-clock hook holds it weakly
    unsigned m_SdlId = 0;          // SDL_AudioDeviceID; 0 for the null device
    std::string m_Driver = "null";
};

}  // namespace engine
