#pragma once
// A small parametric synthesiser for the game's sounds. A recipe is text, one directive per line:
//
//   length 0.4                 # seconds (default: the end of the last layer, plus the reverb tail)
//   rate 44100                 # samples per second
//   normalize 0.9              # scale so the loudest sample reaches this (0 = leave as mixed)
//   echo 0.12 0.35             # delay seconds, feedback
//   reverb 0.25 1.8            # wet level 0..1, decay time in seconds (to -60 dB)
//   loop                       # the clip repeats: whatever sounds past the length wraps round to
//                              # the start, and echo and reverb run as if the clip had always looped
//
//   layer saw                  # sine | square | saw | triangle | noise | pink | brown
//     at 0.02                  # start, seconds
//     dur 0.3                  # length of the layer (or of each note)
//     freq 220 to 110 exp      # pitch, optionally sliding (lin or exp) over the layer
//     env 0.005 0.05 0.6 0.1   # attack, decay, sustain level, release (seconds)
//     expdecay 0.08            # amplitude also falls as exp(-t / this) (struck, plucked things)
//     gain 0.5
//     duty 0.3                 # square wave duty cycle
//     vibrato 6 0.3            # rate Hz, depth in semitones
//     tremolo 12 0.5           # rate Hz, depth 0..1
//     pitch 12 0.03            # pitch starts this many semitones off and settles with this time
//                              # constant (drum thumps, zaps)
//     fm 1.4 3 to 0.5          # phase modulation by a sine at ratio x pitch, index (radians),
//                              # optionally sliding over the layer (bells, metal, buzz)
//     unison 3 12              # this many voices spread over this many cents (pads)
//     lowpass 3000 to 600      # one-pole low-pass, cutoff may slide
//     highpass 200
//     bandpass 900 4 to 300    # resonant band-pass: centre Hz, Q, centre may slide
//     drive 3                  # tanh saturation after the filters (rasp, grit)
//     crackle 40 0.8           # random clicks per second, their loudness (fire, static)
//     repeat 4 0.08            # the layer again n times, this many seconds apart
//     scatter 0.03 5 0.5       # each repeat starts up to 0.03 s late, is up to 5 semitones off
//                              # and up to half quieter, at random (bubbles, debris, ticks)
//     notes 96 A3:1 C4+E4:2:0.6 r:1   # tempo, then note:beats[:velocity] (chords with +, r rests);
//                                     # the layer's envelope shapes every note and dur is ignored
//     tail 0.5                 # every note sounds this much past its written length (ringing)
//
// A '#' that starts a word begins a comment (so C#4 is still a note); a line ending in '\' goes on
// in the next one. Output is mono, deterministic for a recipe.
//
// For a seamless loop, give continuous layers a fade-in at the start and let them run a little past
// the length with an equal fade-out: with 'loop' the overhang lands on the fade-in as a crossfade.
// Keep steady pitches and tremolos at whole cycles per loop.
#include <cstdint>
#include <string>
#include <vector>

namespace content {

struct SynthResult {
    bool ok = false;
    std::string error;  // "line 3: unknown directive \"fizz\""
    int rate = 44100;
    bool loop = false;           // the recipe asked for a seamless loop
    std::vector<float> samples;  // -1..1
};

SynthResult RenderRecipe(const std::string& recipe, uint32_t seed = 1);

// 16-bit PCM mono RIFF/WAVE bytes.
std::vector<uint8_t> EncodeWav(const std::vector<float>& samples, int rate);

// "A4" -> 440, "C#5", "Bb3"; negative when it is not a note name.
double NoteFrequency(const std::string& note);

}  // namespace content
