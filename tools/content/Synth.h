#pragma once
// A small parametric synthesiser for the game's sounds. A recipe is text, one directive per line:
//
//   length 0.4                 # seconds (default: the end of the last layer)
//   rate 44100                 # samples per second
//   normalize 0.9              # scale so the loudest sample reaches this (0 = leave as mixed)
//   echo 0.12 0.35             # delay seconds, feedback
//
//   layer saw                  # sine | square | saw | triangle | noise | pink
//     at 0.02                  # start, seconds
//     dur 0.3                  # length of the layer (or of each note)
//     freq 220 to 110 exp      # pitch, optionally sliding (lin or exp) over the layer
//     env 0.005 0.05 0.6 0.1   # attack, decay, sustain level, release (seconds)
//     gain 0.5
//     duty 0.3                 # square wave duty cycle
//     vibrato 6 0.3            # rate Hz, depth in semitones
//     tremolo 12 0.5           # rate Hz, depth 0..1
//     lowpass 3000 to 600      # one-pole low-pass, cutoff may slide
//     highpass 200
//     crackle 40 0.8           # random clicks per second, their loudness (fire, static)
//     repeat 4 0.08            # the layer again n times, this many seconds apart
//     notes 96 A3:1 C4+E4:2 r:1   # tempo, then note:beats (chords with +, r rests); the layer's
//                                 # envelope shapes every note and dur is ignored
//
// Lines starting with '#' are comments. Output is mono, deterministic for a recipe.
#include <cstdint>
#include <string>
#include <vector>

namespace content {

struct SynthResult {
    bool ok = false;
    std::string error;  // "line 3: unknown directive \"fizz\""
    int rate = 44100;
    std::vector<float> samples;  // -1..1
};

SynthResult RenderRecipe(const std::string& recipe, uint32_t seed = 1);

// 16-bit PCM mono RIFF/WAVE bytes.
std::vector<uint8_t> EncodeWav(const std::vector<float>& samples, int rate);

// "A4" -> 440, "C#5", "Bb3"; negative when it is not a note name.
double NoteFrequency(const std::string& note);

}  // namespace content
