// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/sound_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace nf {
namespace {

constexpr double kFs = SoundSynth::kSampleRate;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

// ---- building blocks ----

// A sine table read with linear interpolation: the music has many voices, and table reads keep
// the whole sound set well inside the start-up budget.
class SineTable {
 public:
  SineTable() {
    for (int i = 0; i <= kSize; ++i) table_[i] = static_cast<float>(std::sin(2 * kPi * i / kSize));
  }
  // phase in turns; any real value
  float operator()(double phase) const {
    double p = phase - std::floor(phase);
    const double x = p * kSize;
    const int i = static_cast<int>(x);
    const float f = static_cast<float>(x - i);
    return table_[i] + (table_[i + 1] - table_[i]) * f;
  }
  // phase as a fraction of 2^32, so that harmonics are plain integer multiples that wrap
  float operator()(uint32_t phase) const {
    const uint32_t i = phase >> 20;
    const float f = static_cast<float>(phase & 0xFFFFF) * (1.0f / 1048576.0f);
    return table_[i] + (table_[i + 1] - table_[i]) * f;
  }

 private:
  static constexpr int kSize = 4096;
  std::array<float, kSize + 1> table_{};
};

const SineTable& Sin() {
  static const SineTable table;
  return table;
}

// A small deterministic noise source, so that every run makes the same samples.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
  float operator()() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) / 2147483648.0f - 1.0f;
  }

 private:
  uint32_t state_;
};

// A state-variable filter: low-pass, band-pass and high-pass outputs of one resonant stage.
struct Svf {
  float low = 0, band = 0, high = 0, f = 0.1f;
  void SetCutoff(double cutoff) {
    f = static_cast<float>(2 * std::sin(kPi * std::min(cutoff, kFs / 6) / kFs));
  }
  void Step(float in, double damping) {
    const float q = static_cast<float>(damping);
    low += f * band;
    high = in - low - q * band;
    band += f * high;
  }
};

struct OnePole {
  explicit OnePole(double cutoff) : a(static_cast<float>(1 - std::exp(-2 * kPi * cutoff / kFs))) {}
  float a, z = 0;
  float Low(float in) {
    z += a * (in - z);
    return z;
  }
};

size_t Samples(double seconds) {
  return static_cast<size_t>(std::lround(seconds * kFs));
}

// Attack to full level, then an exponential fall with time constant `decay`.
float Env(double t, double attack, double decay) {
  if (t < 0) return 0;
  if (t < attack) return static_cast<float>(t / attack);
  return static_cast<float>(std::exp(-(t - attack) / decay));
}

// A tone of several harmonics; amplitudes[k] is the level of harmonic k + 1. The frequency may
// glide exponentially from `freq` to `freqEnd` over the note.
struct Tone {
  double start = 0;  // seconds
  double length = 0.3;
  double freq = 440;
  double freqEnd = 0;  // 0 keeps the pitch
  double amp = 0.5;
  double attack = 0.005;
  double decay = 0.2;
  double release = 0.02;  // fade at the end of `length`
  std::vector<float> harmonics = {1};
  double vibratoDepth = 0;  // fraction of the frequency
  double vibratoRate = 5;
  double brightnessDecay = 0;  // upper harmonics fade faster by this many per second
};

// A tone made sample by sample: each call adds the next samples, so that a tone can be made a
// piece at a time (the music as it plays) with the same samples as made at once. Glides, decays
// and the fading of upper harmonics run as per-sample multipliers, which keeps the sound set quick
// to make.
class ToneVoice {
 public:
  explicit ToneVoice(const Tone& tone)
      : tone_(tone),
        count_(Samples(tone.length)),
        attack_(std::max<size_t>(1, Samples(tone.attack))),
        release_(std::max<size_t>(1, Samples(tone.release))),
        glide_(tone.freqEnd > 0 ? std::exp(std::log(tone.freqEnd / tone.freq) / tone.length / kFs)
                                : 1.0),
        fall_(std::exp(-1.0 / (tone.decay * kFs))),
        level_(tone.harmonics.begin(), tone.harmonics.end()),
        fade_(tone.harmonics.size(), 1.0),
        freq_(tone.freq) {
    for (size_t k = 1; k < fade_.size(); ++k)
      fade_[k] = std::exp(-tone.brightnessDecay * static_cast<double>(k) / kFs);
  }

  // Adds the tone's next samples to out[0..n); false once it has ended.
  bool Add(float* out, size_t n) {
    const auto& sine = Sin();
    constexpr double kStep = 4294967296.0 / kFs;  // one turn of the integer phase, per hertz
    const size_t partials = level_.size();
    for (size_t s = 0; s < n && i_ < count_; ++s, ++i_) {
      double f = freq_;
      if (tone_.vibratoDepth > 0) {
        const double t = static_cast<double>(i_) / kFs;
        const double depth = tone_.vibratoDepth * std::min(1.0, t / 0.25);  // vibrato grows in
        f *= 1 + depth * sine(tone_.vibratoRate * t);
      }
      freq_ *= glide_;
      phase_ += static_cast<uint32_t>(f * kStep);
      double e;
      if (i_ < attack_) {
        e = static_cast<double>(i_) / static_cast<double>(attack_);
      } else {
        e = env_;
        env_ *= fall_;
      }
      const size_t left = count_ - i_;
      if (left < release_) e *= static_cast<double>(left) / static_cast<double>(release_);
      double v = 0;
      for (size_t k = 0; k < partials; ++k) {
        if (level_[k] != 0) v += level_[k] * sine(static_cast<uint32_t>(phase_ * (k + 1)));
        level_[k] *= fade_[k];
      }
      out[s] += static_cast<float>(tone_.amp * e * v);
    }
    return i_ < count_;
  }

 private:
  Tone tone_;
  size_t count_, attack_, release_;
  double glide_, fall_;
  std::vector<double> level_, fade_;
  double freq_, env_ = 1;
  uint32_t phase_ = 0;
  size_t i_ = 0;
};

// Adds a tone; what would sound past the end of the buffer is left out.
void AddTone(Buffer& buf, const Tone& tone) {
  const size_t first = Samples(tone.start);
  if (first >= buf.size()) return;
  ToneVoice(tone).Add(buf.data() + first, buf.size() - first);
}

// Filtered noise: `shape(t)` gives the level, `cutoff(t)` the filter frequency; the band-pass
// output is taken when `band` is set, otherwise the low-pass one. Both are read every 32
// samples (the level is joined by straight lines between) to keep the making quick.
void AddNoise(Buffer& buf, double start, double length, uint32_t seed,
              const std::function<double(double)>& level,
              const std::function<double(double)>& cutoff, bool band = false,
              double damping = 1.0) {
  constexpr size_t kStep = 32;
  Noise noise(seed);
  Svf svf;
  const size_t first = Samples(start);
  const size_t count = std::min(Samples(length), buf.size() > first ? buf.size() - first : 0);
  for (size_t block = 0; block < count; block += kStep) {
    const double t0 = static_cast<double>(block) / kFs;
    const double t1 = static_cast<double>(block + kStep) / kFs;
    const double l0 = level(t0), l1 = level(t1);
    svf.SetCutoff(cutoff(t0));
    for (size_t i = block; i < std::min(count, block + kStep); ++i) {
      svf.Step(noise(), damping);
      const double l = l0 + (l1 - l0) * static_cast<double>(i - block) / kStep;
      buf[first + i] += static_cast<float>(l) * (band ? svf.band : svf.low);
    }
  }
}

// Sparse crackle: short random clicks, as embers and debris after a blast.
void AddCrackle(Buffer& buf, double start, double length, double rate, double amp, uint32_t seed) {
  Noise noise(seed);
  const size_t first = Samples(start);
  const size_t count = Samples(length);
  for (size_t i = 0; i < count && first + i < buf.size(); ++i) {
    const double t = static_cast<double>(i) / kFs;
    if ((noise() + 1) * 0.5 < rate / kFs) {
      const double level = amp * std::exp(-t / (length * 0.4)) * (0.5 + 0.5 * std::fabs(noise()));
      for (size_t k = 0; k < 90 && first + i + k < buf.size(); ++k) {
        buf[first + i + k] +=
            static_cast<float>(level * std::exp(-static_cast<double>(k) / 18.0) * noise());
      }
    }
  }
}

// A blast: a low thump with a falling pitch under low-passed noise whose cutoff closes.
void AddBlast(Buffer& buf, double start, double size, uint32_t seed) {
  AddTone(buf, {.start = start,
                .length = 0.6 * size,
                .freq = 80,
                .freqEnd = 32,
                .amp = 0.9,
                .attack = 0.002,
                .decay = 0.16 * size,
                .release = 0.05,
                .harmonics = {1, 0.3}});
  AddNoise(
      buf, start, 1.1 * size, seed, [size](double t) { return 1.3 * Env(t, 0.003, 0.22 * size); },
      [size](double t) { return 180 + 3200 * std::exp(-t / (0.12 * size)); });
}

// Ends a clip softly so that no clip starts or stops with a jump.
void FadeEdges(Buffer& buf) {
  const size_t in = std::min(buf.size(), Samples(0.001));
  const size_t out = std::min(buf.size(), Samples(0.006));
  for (size_t i = 0; i < in; ++i) buf[i] *= static_cast<float>(i) / static_cast<float>(in);
  for (size_t i = 0; i < out; ++i) {
    buf[buf.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
  }
}

double LoudestRms(const Buffer& buf, double rate = kFs) {
  const size_t window = static_cast<size_t>(rate * 0.05), hop = static_cast<size_t>(rate * 0.01);
  if (buf.empty() || window == 0) return 0;
  // running sums of squares, so every window costs the same whatever its length
  std::vector<double> sums(buf.size() + 1, 0.0);
  for (size_t i = 0; i < buf.size(); ++i) sums[i + 1] = sums[i] + double{buf[i]} * buf[i];
  double best = 0;
  for (size_t at = 0;; at += hop) {
    const size_t end = std::min(buf.size(), at + window);
    best = std::max(best, (sums[end] - sums[at]) / static_cast<double>(window));
    if (end == buf.size()) break;
  }
  return std::sqrt(best);
}

// Brings the clip to the common loudness, then lowers it if its peak would pass -1 dBFS.
std::vector<int16_t> Normalise(const Buffer& buf, double targetDb) {
  const double rms = LoudestRms(buf);
  double peak = 0;
  for (float v : buf) peak = std::max(peak, static_cast<double>(std::fabs(v)));
  double gain = rms > 0 ? std::pow(10.0, targetDb / 20) / rms : 0;
  if (peak * gain > SoundSynth::kPeakLimit) gain = SoundSynth::kPeakLimit / peak;
  std::vector<int16_t> out(buf.size());
  for (size_t i = 0; i < buf.size(); ++i) {
    const double v = std::clamp(buf[i] * gain, -1.0, 1.0);
    out[i] = static_cast<int16_t>(std::lround(v * 32767));
  }
  return out;
}

double Midi(double note) {
  return 440.0 * std::pow(2.0, (note - 69) / 12);
}

const std::vector<float> kBrass = {1, 0.7f, 0.5f, 0.35f, 0.25f, 0.16f, 0.1f, 0.06f};
const std::vector<float> kBell = {1, 0, 0, 0.35f, 0, 0, 0, 0, 0, 0.12f};
const std::vector<float> kSquare = {1, 0, 0.33f, 0, 0.2f, 0, 0.14f};
const std::vector<float> kReed = {1, 0.5f, 0.36f, 0.22f, 0.14f, 0.08f};
const std::vector<float> kSoftReed = {1, 0.5f, 0.32f, 0.18f};

// ---- the clips ----

// The match begins: a drum roll under a bugle call rising to a held top note.
Buffer Start() {
  Buffer b(Samples(1.4));
  AddTone(b, {.start = 0,
              .length = 0.9,
              .freq = 98,
              .freqEnd = 90,
              .amp = 0.5,
              .attack = 0.003,
              .decay = 0.3,
              .harmonics = {1, 0.4, 0.1}});
  AddNoise(
      b, 0, 0.5, 11, [](double t) { return 0.5 * Env(t, 0.002, 0.12); },
      [](double) { return 1800.0; }, true, 0.8);
  const double notes[] = {67, 72, 76, 79};
  for (int i = 0; i < 4; ++i) {
    const bool last = i == 3;
    AddTone(b, {.start = 0.05 + 0.13 * i,
                .length = last ? 0.85 : 0.14,
                .freq = Midi(notes[i]),
                .amp = 0.32,
                .attack = 0.015,
                .decay = last ? 0.6 : 0.3,
                .release = 0.08,
                .harmonics = kBrass,
                .vibratoDepth = last ? 0.004 : 0,
                .brightnessDecay = 2.0});
  }
  return b;
}

// A shot leaves: the crack and boom of the gun, then the whistle of the shell in flight.
Buffer WeaponStrike() {
  Buffer b(Samples(0.95));
  AddNoise(
      b, 0, 0.05, 21, [](double t) { return 0.8 * Env(t, 0.0005, 0.008); },
      [](double) { return 5000.0; }, true, 0.6);
  AddBlast(b, 0.004, 0.7, 22);
  AddTone(b, {.start = 0.12,
              .length = 0.8,
              .freq = 1900,
              .freqEnd = 850,
              .amp = 0.18,
              .attack = 0.25,
              .decay = 0.5,
              .release = 0.25,
              .harmonics = {1, 0.08}});
  return b;
}

// The turn time ran out: two falling buzzer notes.
Buffer Wrong() {
  Buffer b(Samples(0.62));
  AddTone(b, {.start = 0,
              .length = 0.24,
              .freq = 330,
              .amp = 0.3,
              .attack = 0.006,
              .decay = 0.5,
              .release = 0.04,
              .harmonics = kReed});
  AddTone(b, {.start = 0.26,
              .length = 0.34,
              .freq = 233,
              .amp = 0.3,
              .attack = 0.006,
              .decay = 0.5,
              .release = 0.08,
              .harmonics = kReed});
  return b;
}

// A deck is hit: one blast with debris.
Buffer ShootHit() {
  Buffer b(Samples(1.1));
  AddBlast(b, 0, 1.0, 31);
  AddCrackle(b, 0.05, 0.7, 60, 0.25, 32);
  return b;
}

// A ship goes down: two blasts, a rumbling tail, the groan of the hull and the splash.
Buffer ShootDestroy() {
  Buffer b(Samples(1.9));
  AddBlast(b, 0, 1.1, 41);
  AddBlast(b, 0.32, 1.5, 42);
  AddNoise(
      b, 0.2, 1.65, 43, [](double t) { return 0.6 * Env(t, 0.15, 0.5); },
      [](double) { return 160.0; });
  AddCrackle(b, 0.1, 1.2, 45, 0.22, 44);
  AddTone(b, {.start = 0.45,
              .length = 1.3,
              .freq = 118,
              .freqEnd = 68,
              .amp = 0.16,
              .attack = 0.2,
              .decay = 0.6,
              .release = 0.3,
              .harmonics = {1, 0.5, 0.2}});
  AddNoise(
      b, 0.55, 1.0, 46, [](double t) { return 0.35 * Env(t, 0.12, 0.25); },
      [](double t) { return 900 + 900 * std::exp(-t / 0.3); }, true, 0.7);
  return b;
}

// The result is shown: an arpeggio that lands on a held major chord.
Buffer EndGame() {
  Buffer b(Samples(2.3));
  const double notes[] = {69, 74, 78, 81};
  for (int i = 0; i < 4; ++i) {
    AddTone(b, {.start = 0.15 * i,
                .length = 0.3,
                .freq = Midi(notes[i]),
                .amp = 0.25,
                .attack = 0.012,
                .decay = 0.3,
                .release = 0.06,
                .harmonics = kBrass,
                .brightnessDecay = 2.5});
  }
  for (double n : {74.0, 78.0, 81.0, 86.0}) {
    AddTone(b, {.start = 0.62,
                .length = 1.65,
                .freq = Midi(n),
                .amp = 0.16,
                .attack = 0.03,
                .decay = 0.9,
                .release = 0.4,
                .harmonics = kBrass,
                .vibratoDepth = 0.003,
                .brightnessDecay = 1.5});
  }
  AddTone(b, {.start = 0.62,
              .length = 1.2,
              .freq = 73,
              .freqEnd = 70,
              .amp = 0.35,
              .attack = 0.003,
              .decay = 0.35,
              .harmonics = {1, 0.3}});
  return b;
}

// Coins land in the wallet: two bright bell strikes and a sparkle.
Buffer Collect() {
  Buffer b(Samples(0.75));
  AddTone(b, {.start = 0,
              .length = 0.5,
              .freq = 1318.5,
              .amp = 0.3,
              .attack = 0.002,
              .decay = 0.14,
              .release = 0.05,
              .harmonics = kBell});
  AddTone(b, {.start = 0.085,
              .length = 0.65,
              .freq = 1760,
              .amp = 0.32,
              .attack = 0.002,
              .decay = 0.22,
              .release = 0.1,
              .harmonics = kBell});
  AddNoise(
      b, 0.085, 0.3, 51, [](double t) { return 0.08 * Env(t, 0.002, 0.06); },
      [](double) { return 7000.0; }, true, 0.5);
  return b;
}

// The last ten seconds of a turn begin: two short urgent beeps.
Buffer TimerDown() {
  Buffer b(Samples(0.3));
  for (int i = 0; i < 2; ++i) {
    AddTone(b, {.start = 0.15 * i,
                .length = 0.1,
                .freq = 988,
                .amp = 0.3,
                .attack = 0.003,
                .decay = 0.2,
                .release = 0.02,
                .harmonics = kSquare});
  }
  return b;
}

// A press: a short percussive click.
Buffer Button() {
  Buffer b(Samples(0.06));
  AddNoise(
      b, 0, 0.03, 61, [](double t) { return 1.0 * Env(t, 0.0003, 0.003); },
      [](double) { return 3500.0; }, true, 0.7);
  AddTone(b, {.start = 0,
              .length = 0.05,
              .freq = 1900,
              .freqEnd = 1500,
              .amp = 0.5,
              .attack = 0.0005,
              .decay = 0.009,
              .release = 0.005});
  return b;
}

// A new turn opens: a soft two-note chime, rising a fifth.
Buffer NextTurn() {
  Buffer b(Samples(0.75));
  AddTone(b, {.start = 0,
              .length = 0.4,
              .freq = Midi(74),
              .amp = 0.3,
              .attack = 0.003,
              .decay = 0.18,
              .release = 0.06,
              .harmonics = {1, 0, 0, 0.25}});
  AddTone(b, {.start = 0.12,
              .length = 0.6,
              .freq = Midi(81),
              .amp = 0.3,
              .attack = 0.003,
              .decay = 0.25,
              .release = 0.1,
              .harmonics = {1, 0, 0, 0.25}});
  return b;
}

// A speech bubble appears: a rising blip.
Buffer Message() {
  Buffer b(Samples(0.2));
  AddTone(b, {.start = 0,
              .length = 0.09,
              .freq = 620,
              .freqEnd = 1250,
              .amp = 0.4,
              .attack = 0.002,
              .decay = 0.06,
              .release = 0.02,
              .harmonics = {1, 0.2}});
  AddTone(b, {.start = 0.075,
              .length = 0.12,
              .freq = 940,
              .freqEnd = 1500,
              .amp = 0.3,
              .attack = 0.002,
              .decay = 0.05,
              .release = 0.03,
              .harmonics = {1, 0.2}});
  return b;
}

// One second of the start countdown: the tick of a wooden clock.
Buffer Clock() {
  Buffer b(Samples(0.14));
  AddTone(b, {.start = 0,
              .length = 0.12,
              .freq = 1100,
              .amp = 0.5,
              .attack = 0.0005,
              .decay = 0.018,
              .release = 0.01,
              .harmonics = {1, 0, 0.2}});
  AddTone(b, {.start = 0,
              .length = 0.05,
              .freq = 2750,
              .amp = 0.25,
              .attack = 0.0003,
              .decay = 0.006,
              .release = 0.005});
  AddNoise(
      b, 0, 0.02, 71, [](double t) { return 0.6 * Env(t, 0.0003, 0.003); },
      [](double) { return 2400.0; }, true, 0.8);
  return b;
}

// "To battle": the breech opens, the shell slides home and the breech shuts with a clack.
Buffer WeaponReload() {
  Buffer b(Samples(0.62));
  auto click = [&b](double at, double freq, double amp, uint32_t seed) {
    AddNoise(
        b, at, 0.03, seed, [amp](double t) { return amp * Env(t, 0.0003, 0.004); },
        [freq](double) { return freq * 2; }, true, 0.6);
    AddTone(b, {.start = at,
                .length = 0.06,
                .freq = freq,
                .amp = amp * 0.5,
                .attack = 0.0005,
                .decay = 0.012,
                .release = 0.01,
                .harmonics = {1, 0.4}});
  };
  click(0, 2200, 0.7, 81);
  AddNoise(
      b, 0.06, 0.3, 82,
      [](double t) { return 0.35 * std::sin(kPi * std::clamp(t / 0.3, 0.0, 1.0)); },
      [](double t) { return 800 + 6000 * t; }, true, 0.5);
  click(0.37, 1300, 1.0, 83);
  AddTone(b, {.start = 0.38,
              .length = 0.22,
              .freq = 3150,
              .amp = 0.06,
              .attack = 0.001,
              .decay = 0.08,
              .release = 0.05});
  return b;
}

// ---- the music ----

// A sea song in D minor, three beats to the bar at 90 beats a minute: sixteen bars of 29400
// samples make exactly 32 seconds. Oom-pah-pah: a plucked bass on the first beat, a soft reed
// chord on the second and third, a whistled tune above, a hand drum, and the wash of the sea
// swelling every four seconds. Notes that ring past the end continue at the start, and the echo
// is run round the loop, so the loop has no seam.
struct Bar {
  int root;  // bass note
  std::array<int, 3> chord;
  std::vector<std::pair<int, double>> tune;  // note (0 = rest) and beats
};

const std::vector<Bar>& Song() {
  static const std::vector<Bar> bars = {
      {38, {62, 65, 69}, {{69, 1.5}, {67, 0.5}, {65, 1}}},
      {36, {60, 64, 67}, {{64, 1}, {67, 1}, {72, 1}}},
      {38, {62, 65, 69}, {{74, 1.5}, {72, 0.5}, {69, 1}}},
      {33, {61, 64, 69}, {{73, 1}, {69, 1}, {64, 1}}},
      {38, {62, 65, 69}, {{65, 1}, {69, 1}, {74, 1}}},
      {34, {62, 65, 70}, {{74, 1.5}, {72, 0.5}, {70, 1}}},
      {36, {60, 64, 67}, {{67, 1}, {72, 1}, {76, 1}}},
      {33, {61, 64, 69}, {{76, 2}, {73, 1}}},
      {41, {60, 65, 69}, {{77, 1.5}, {76, 0.5}, {72, 1}}},
      {36, {60, 64, 67}, {{76, 1}, {74, 0.5}, {72, 0.5}, {67, 1}}},
      {38, {62, 65, 69}, {{69, 1}, {74, 1}, {77, 1}}},
      {33, {61, 64, 69}, {{76, 1.5}, {74, 0.5}, {73, 1}}},
      {34, {62, 65, 70}, {{74, 1}, {70, 1}, {65, 1}}},
      {41, {60, 65, 69}, {{69, 1}, {72, 1}, {77, 1}}},
      {43, {62, 67, 70}, {{70, 1}, {74, 0.5}, {72, 0.5}, {70, 1}}},
      {33, {61, 64, 69}, {{69, 2}, {73, 0.5}, {76, 0.5}}},
  };
  return bars;
}

// Lays tones into the loop. The song repeats its notes (the same chord, the same bass note), so
// each distinct tone is made once and mixed in wherever it sounds, which keeps the music quick
// to make at start.
class LoopMixer {
 public:
  explicit LoopMixer(Buffer& loop) : loop_(loop) {}

  void Add(const Tone& tone) {
    Tone shape = tone;
    shape.start = 0;
    char text[256];
    std::snprintf(text, sizeof text, "%.4f %.4f %.4f %.4f %.4f %.4f %.4f %.5f %.3f %.3f",
                  shape.length, shape.freq, shape.freqEnd, shape.amp, shape.attack, shape.decay,
                  shape.release, shape.vibratoDepth, shape.vibratoRate, shape.brightnessDecay);
    std::string key = text;
    for (float h : shape.harmonics) key += ' ' + std::to_string(h);
    auto [it, fresh] = made_.try_emplace(key);
    if (fresh) {
      it->second.assign(Samples(shape.length), 0.0f);
      AddTone(it->second, shape);
    }
    const size_t n = loop_.size();
    size_t at = Samples(tone.start) % n;
    for (float v : it->second) {
      loop_[at] += v;
      if (++at == n) at = 0;  // a tail past the end continues at the start
    }
  }

 private:
  Buffer& loop_;
  std::map<std::string, Buffer> made_;
};

constexpr size_t kBeat = 29400;  // samples: 90 beats a minute
constexpr double kBeatSeconds = static_cast<double>(kBeat) / kFs;

constexpr size_t kLoop = kBeat * 3 * 16;  // sixteen bars
static_assert(kLoop == SoundSynth::kMusicLoopSamples);
constexpr size_t kSwells = 8;  // of the sea, a loop
constexpr double kEcho1 = 0.173, kEcho2 = 0.251;

// The song's notes in the order they are laid into the loop (starts in seconds from its start).
std::vector<Tone> SongTones() {
  const auto& song = Song();
  std::vector<Tone> tones;
  for (size_t bar = 0; bar < song.size(); ++bar) {
    const Bar& b = song[bar];
    const double at = static_cast<double>(bar) * 3 * kBeatSeconds;
    // plucked bass on one, its fifth softly on three in every other bar
    tones.push_back({.start = at,
                     .length = 1.4,
                     .freq = Midi(b.root),
                     .amp = 0.34,
                     .attack = 0.006,
                     .decay = 0.45,
                     .release = 0.2,
                     .harmonics = {1, 0.45, 0.2, 0.08},
                     .brightnessDecay = 3});
    if (bar % 2 == 1) {
      tones.push_back({.start = at + 2 * kBeatSeconds,
                       .length = 0.6,
                       .freq = Midi(b.root + 7),
                       .amp = 0.2,
                       .attack = 0.006,
                       .decay = 0.3,
                       .release = 0.15,
                       .harmonics = {1, 0.4, 0.15},
                       .brightnessDecay = 3});
    }
    // reed chord on two and three
    for (int beat = 1; beat <= 2; ++beat) {
      for (int note : b.chord) {
        tones.push_back({.start = at + beat * kBeatSeconds,
                         .length = 0.34,
                         .freq = Midi(note - 12),
                         .amp = beat == 1 ? 0.075 : 0.06,
                         .attack = 0.012,
                         .decay = 0.25,
                         .release = 0.08,
                         .harmonics = kSoftReed,
                         .brightnessDecay = 4});
      }
    }
    // the whistled tune; in the second half of the song it drops an octave on every fourth bar
    // for a breath of variety
    double beatAt = 0;
    for (const auto& [note, beats] : b.tune) {
      if (note > 0) {
        const int pitch = (bar >= 8 && bar % 4 == 3) ? note - 12 : note;
        tones.push_back({.start = at + beatAt * kBeatSeconds,
                         .length = beats * kBeatSeconds * 0.95,
                         .freq = Midi(pitch),
                         .amp = 0.2,
                         .attack = 0.03,
                         .decay = 1.6,
                         .release = 0.09,
                         .harmonics = {1, 0.12, 0.05},
                         .vibratoDepth = 0.0045,
                         .vibratoRate = 5.2});
      }
      beatAt += beats;
    }
    // hand drum: a soft low thump on one
    tones.push_back({.start = at,
                     .length = 0.25,
                     .freq = 95,
                     .freqEnd = 55,
                     .amp = 0.32,
                     .attack = 0.002,
                     .decay = 0.07,
                     .release = 0.05,
                     .harmonics = {1, 0.2}});
  }
  return tones;
}

// The sea: low-passed noise swelling and falling every four seconds. The swell is silent at the
// loop point, so the noise starts afresh there with no blending across the seam.
class Sea {
 public:
  // Adds the sea at loop samples [at, at + n) to out, `at` following on from the last call.
  void Add(float* out, size_t at, size_t n) {
    constexpr double kPeriod = static_cast<double>(kLoop) / kSwells;
    for (size_t s = 0; s < n; ++s) {
      const size_t i = at + s;
      if (i == 0) *this = Sea{};
      if (i % 64 == 0) {
        const double phase = static_cast<double>(i) / kPeriod;
        swell_ = std::pow(std::sin(kPi * (phase - std::floor(phase))), 2);
        svf_.SetCutoff(300 + 500 * swell_);
      }
      svf_.Step(noise_(), 1.2);
      out[s] += static_cast<float>(0.18 * swell_) * svf_.low;
    }
  }

 private:
  Noise noise_{91};
  Svf svf_;
  double swell_ = 0;
};

Buffer MusicLoop() {
  const size_t length = kLoop;
  Buffer dry(length, 0.0f);
  LoopMixer mixer(dry);
  for (const Tone& tone : SongTones()) mixer.Add(tone);
  Sea().Add(dry.data(), 0, length);
  // echo round the loop: two laps so that the echo of the end lands on the start
  Buffer wet = dry;
  const size_t d1 = Samples(kEcho1), d2 = Samples(kEcho2);
  for (size_t lap = 0; lap < 2; ++lap) {
    for (size_t i = 0; i < length; ++i) {
      const size_t a = i >= d1 ? i - d1 : i + length - d1;
      const size_t b = i >= d2 ? i - d2 : i + length - d2;
      wet[i] = dry[i] + 0.28f * wet[a] + 0.18f * wet[b];
    }
  }
  // soften the echo's brightness with a gentle low-pass, also run round the loop twice
  OnePole lp(6000);
  for (size_t lap = 0; lap < 2; ++lap) {
    for (size_t i = 0; i < length; ++i) {
      const float v = lp.Low(wet[i]);
      if (lap == 1) dry[i] = v;
    }
  }
  return dry;
}

// The song's notes by the loop sample they start at.
const std::vector<std::pair<size_t, Tone>>& SongNotes() {
  static const auto notes = [] {
    std::vector<std::pair<size_t, Tone>> list;
    for (Tone& tone : SongTones()) {
      const size_t at = Samples(tone.start) % kLoop;
      tone.start = 0;
      list.emplace_back(at, std::move(tone));
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return list;
  }();
  return notes;
}

struct Maker {
  const char* name;
  Buffer (*make)();
};

const Maker kMakers[] = {
    {"start", Start},
    {"weapon_strike", WeaponStrike},
    {"wrong", Wrong},
    {"shoot_hit", ShootHit},
    {"shoot_destroy", ShootDestroy},
    {"endgame", EndGame},
    {"collect", Collect},
    {"timerdown", TimerDown},
    {"button", Button},
    {"nextturn", NextTurn},
    {"message", Message},
    {"clock", Clock},
    {"weapon_reload", WeaponReload},
};

}  // namespace

const std::vector<std::string>& SoundSynth::ClipNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const auto& m : kMakers) list.emplace_back(m.name);
    return list;
  }();
  return names;
}

PcmClip SoundSynth::Clip(std::string_view name) {
  PcmClip clip;
  clip.name = std::string(name);
  for (const auto& m : kMakers) {
    if (name == m.name) {
      Buffer buf = m.make();
      FadeEdges(buf);
      clip.samples = Normalise(buf, kEffectLoudnessDb);
    }
  }
  return clip;
}

PcmClip SoundSynth::Music() {
  PcmClip clip;
  clip.name = "music";
  clip.loop = true;
  clip.samples = Normalise(MusicLoop(), kMusicLoudnessDb);
  return clip;
}

std::vector<PcmClip> SoundSynth::All() {
  std::vector<PcmClip> all;
  for (const auto& name : ClipNames()) all.push_back(Clip(name));
  all.push_back(Music());
  return all;
}

// ---- the music as it plays ----

// Everything the music is made of at one moment: where in the loop, the notes sounding, the sea,
// the echo's memory and the low-pass, so that a copy of it starts the music again from there.
struct MusicStream::State {
  static constexpr size_t kEchoSize = 16384;  // a power of two past the longer echo
  size_t at = 0;                              // loop sample
  size_t next = 0;                            // the next note to start
  struct Sounding {
    ToneVoice voice;
    size_t offset;  // where in the next piece it starts
  };
  std::vector<Sounding> sounding;
  Sea sea;
  std::vector<float> echo = std::vector<float>(kEchoSize, 0.0f);
  size_t made = 0;  // samples made since the start, for the echo's memory
  OnePole lp{6000};

  // The next n samples before levelling.
  void Make(float* out, size_t n) {
    const auto& notes = SongNotes();
    const size_t d1 = Samples(kEcho1), d2 = Samples(kEcho2);
    constexpr size_t kMask = kEchoSize - 1;
    while (n > 0) {
      const size_t piece = std::min(n, kLoop - at);
      std::fill(out, out + piece, 0.0f);
      if (at == 0) next = 0;
      while (next < notes.size() && notes[next].first < at + piece) {
        sounding.push_back({ToneVoice(notes[next].second), notes[next].first - at});
        ++next;
      }
      std::erase_if(sounding, [&](Sounding& s) {
        const bool on = s.voice.Add(out + s.offset, piece - s.offset);
        s.offset = 0;
        return !on;
      });
      sea.Add(out, at, piece);
      // the echo and its low-pass, as the loop runs them round, here running on for ever
      for (size_t i = 0; i < piece; ++i, ++made) {
        const float wet =
            out[i] + 0.28f * echo[(made - d1) & kMask] + 0.18f * echo[(made - d2) & kMask];
        echo[made & kMask] = wet;
        out[i] = lp.Low(wet);
      }
      at = (at + piece) % kLoop;
      out += piece;
      n -= piece;
    }
  }
};

MusicStream::MusicStream() : now_(std::make_unique<State>()) {
  // The run-in: six seconds before the loop point, with the sea where it is there. Notes begun
  // earlier have long ended by the loop point, and their echo has died away.
  constexpr size_t kRunIn = static_cast<size_t>(6 * kFs);
  std::vector<float> piece(4096);
  State& s = *now_;
  s.at = kLoop - kRunIn;
  for (size_t at = 0; at < s.at; at += piece.size()) {
    const size_t n = std::min(piece.size(), s.at - at);
    s.sea.Add(piece.data(), at, n);
  }
  const auto& notes = SongNotes();
  while (s.next < notes.size() && notes[s.next].first < s.at) ++s.next;
  for (size_t left = kRunIn; left > 0;) {
    const size_t n = std::min(left, piece.size());
    s.Make(piece.data(), n);
    left -= n;
  }
  // One lap, levelled as Music() is: the loudest 50 ms window (10 ms apart) and the peak.
  const size_t hop = Samples(0.01), window = Samples(0.05);
  std::vector<double> hops;
  double square = 0, peak = 0;
  size_t in_hop = 0;
  for (size_t left = kLoop; left > 0;) {
    const size_t n = std::min(left, piece.size());
    s.Make(piece.data(), n);
    for (size_t i = 0; i < n; ++i) {
      peak = std::max(peak, static_cast<double>(std::fabs(piece[i])));
      square += double{piece[i]} * piece[i];
      if (++in_hop == hop) {
        hops.push_back(square);
        square = 0;
        in_hop = 0;
      }
    }
    left -= n;
  }
  const size_t per_window = window / hop;
  double best = 0, sum = 0;
  for (size_t i = 0; i < hops.size(); ++i) {
    sum += hops[i];
    if (i >= per_window) sum -= hops[i - per_window];
    if (i + 1 >= per_window) best = std::max(best, sum / static_cast<double>(window));
  }
  const double rms = std::sqrt(best);
  gain_ = rms > 0 ? std::pow(10.0, SoundSynth::kMusicLoudnessDb / 20) / rms : 0;
  if (peak * gain_ > SoundSynth::kPeakLimit) gain_ = SoundSynth::kPeakLimit / peak;
  // After one lap it stands at the loop's start with the end of a lap ringing: the start point.
  start_ = std::make_unique<State>(s);
}

MusicStream::~MusicStream() = default;

void MusicStream::Rewind() {
  *now_ = *start_;
}

void MusicStream::Make(int16_t* out, size_t n) {
  float piece[1024];
  while (n > 0) {
    const size_t m = std::min(n, std::size(piece));
    now_->Make(piece, m);
    for (size_t i = 0; i < m; ++i) {
      const double v = std::clamp(piece[i] * gain_, -1.0, 1.0);
      out[i] = static_cast<int16_t>(std::lround(v * 32767));
    }
    out += m;
    n -= m;
  }
}

double SoundSynth::LoudnessDb(const std::vector<int16_t>& samples, int samplerate) {
  Buffer buf(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) buf[i] = samples[i] / 32767.0f;
  const double rms = LoudestRms(buf, samplerate);
  return rms > 1e-6 ? 20 * std::log10(rms) : -120;
}

}  // namespace nf
