#pragma once
// Sound samples from the machine's thread to the sound device's thread: one writer, one reader,
// no lock. When full, new samples are dropped.
#include <atomic>
#include <cstddef>
#include <cstdint>

constexpr size_t SAMPLE_RING_SIZE = 1 << 15;  // about 0.7 s at 48 kHz

struct SampleRing {
  int16_t data[SAMPLE_RING_SIZE];
  std::atomic<size_t> written;  // samples ever written
  std::atomic<size_t> read;     // samples ever read
};

size_t ring_available(const SampleRing& ring);
// Gives how many were taken.
size_t ring_write(SampleRing& ring, const int16_t* samples, size_t count);
size_t ring_read(SampleRing& ring, int16_t* out, size_t count);
// The reader drops `count` of the oldest samples.
void ring_skip(SampleRing& ring, size_t count);
