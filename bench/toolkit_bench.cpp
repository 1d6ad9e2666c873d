// SPDX-License-Identifier: GPL-3.0-or-later
// How long the sound set takes to make: every effect clip and the music loop.
#include <benchmark/benchmark.h>

#include "toolkit/sound_synth.h"

namespace {

void BM_SynthesiseWholeSoundSet(benchmark::State& state) {
  for (auto _ : state) {
    auto all = nf::SoundSynth::All();
    benchmark::DoNotOptimize(all.data());
  }
}
BENCHMARK(BM_SynthesiseWholeSoundSet)->Unit(benchmark::kMillisecond);

void BM_SynthesiseEffectsOnly(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& name : nf::SoundSynth::ClipNames()) {
      auto clip = nf::SoundSynth::Clip(name);
      benchmark::DoNotOptimize(clip.samples.data());
    }
  }
}
BENCHMARK(BM_SynthesiseEffectsOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
