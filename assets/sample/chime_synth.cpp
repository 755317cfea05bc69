#include "assets/sample/chime_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846;

// A bell's partials: a hum below the strike tone, the tone itself, a minor third, a fifth, the
// octave and the inharmonic upper ones that make it shimmer. Higher partials die sooner.
struct Partial {
  double ratio;
  double level;
  double decay_scale;
};

constexpr Partial BELL_PARTIALS[] = {
    {0.50, 0.35, 1.60}, {1.00, 1.00, 1.00}, {1.19, 0.45, 0.80}, {1.50, 0.30, 0.70},
    {2.00, 0.40, 0.55}, {2.74, 0.22, 0.40}, {3.00, 0.15, 0.35}, {4.07, 0.10, 0.25},
};

struct Strike {
  double start_s;
  double freq_hz;
  double level;
  double decay_s;
};

// Glim - mer - hold, then the held chord under it (E major: E5, G#5, B5, E6).
constexpr Strike MELODY[] = {
    {0.02, 1318.51, 0.80, 0.45}, {0.24, 1567.98, 0.75, 0.45}, {0.46, 1975.53, 0.85, 0.60},
    {0.80, 659.26, 0.90, 1.40},  {0.81, 830.61, 0.55, 1.30},  {0.82, 987.77, 0.60, 1.20},
    {0.83, 1318.51, 0.45, 1.10},
};

constexpr double ATTACK_S = 0.004;
constexpr double FADE_OUT_S = 0.35;
constexpr int SPARKLES = 14;
constexpr double SPARKLE_FROM_S = 0.9;
constexpr double SPARKLE_TO_S = 3.0;

// A small linear congruential generator: the sparkles fall the same way on every build.
uint32_t next_random(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed >> 8;
}

double random_unit(uint32_t& seed) { return double(next_random(seed) & 0xFFFF) / 65536.0; }

std::vector<Strike> all_strikes() {
  std::vector<Strike> strikes(std::begin(MELODY), std::end(MELODY));
  // Sparkles: short high pings on the notes of the chord, one and two octaves up.
  constexpr double SPARKLE_NOTES[] = {2637.02, 3322.44, 3951.07, 5274.04};
  uint32_t seed = 0x47484C44;  // "GHLD"
  for (int i = 0; i < SPARKLES; ++i) {
    double start = SPARKLE_FROM_S + (SPARKLE_TO_S - SPARKLE_FROM_S) * random_unit(seed);
    double freq = SPARKLE_NOTES[next_random(seed) % 4] / 2.0;
    double level = 0.10 + 0.12 * random_unit(seed);
    strikes.push_back({start, freq, level, 0.18});
  }
  return strikes;
}

// One strike's contribution at `t` seconds after it began.
double bell(const Strike& strike, double t, double nyquist_hz) {
  double envelope_in = t < ATTACK_S ? t / ATTACK_S : 1.0;
  double sum = 0.0;
  for (const Partial& p : BELL_PARTIALS) {
    double freq = strike.freq_hz * p.ratio;
    if (freq >= nyquist_hz * 0.9) continue;  // no partial may fold back below the Nyquist rate
    sum += p.level * std::exp(-t / (strike.decay_s * p.decay_scale)) * std::sin(2.0 * PI * freq * t);
  }
  return strike.level * envelope_in * sum;
}

std::vector<double> mix(size_t count, uint32_t rate_hz) {
  std::vector<double> signal(count, 0.0);
  const double nyquist = rate_hz / 2.0;
  const double length_s = double(count) / rate_hz;
  for (const Strike& strike : all_strikes()) {
    size_t first = static_cast<size_t>(std::ceil(strike.start_s * rate_hz));
    for (size_t i = first; i < count; ++i) {
      signal[i] += bell(strike, double(i) / rate_hz - strike.start_s, nyquist);
    }
  }
  // The sample ends in silence, however long the bells still ring.
  for (size_t i = 0; i < count; ++i) {
    double left = length_s - double(i) / rate_hz;
    if (left < FADE_OUT_S) signal[i] *= 0.5 - 0.5 * std::cos(PI * std::max(left, 0.0) / FADE_OUT_S);
  }
  if (count > 0) signal[0] = signal[count - 1] = 0.0;
  return signal;
}

uint8_t to_unsigned(double value, double gain) {
  long level = 128 + std::lround(value * gain);
  return static_cast<uint8_t>(std::clamp(level, 0L, 255L));
}

}  // namespace

void synthesise_chime(uint8_t* out, size_t count, uint32_t rate_hz) {
  std::vector<double> signal = mix(count, rate_hz);
  double positive_peak = 1e-9;
  double negative_peak = 1e-9;
  for (double v : signal) {
    positive_peak = std::max(positive_peak, v);
    negative_peak = std::max(negative_peak, -v);
  }
  // One gain for both halves, so that 128 stays the zero level: the one that takes the lesser
  // peak to its end of the range. The other peak's few samples beyond the range are clipped.
  const double gain = std::max(127.0 / positive_peak, 128.0 / negative_peak);
  for (size_t i = 0; i < count; ++i) out[i] = to_unsigned(signal[i], gain);
}
