/*
 * A ring shared by two threads through two running counters, which are reduced to a slot only when
 * indexing; written minus read is the fill, so full and empty stay distinct. Each side stores only
 * its own counter.
 */
#include "frontends/sample_ring.h"

#include <algorithm>

size_t ring_available(const SampleRing& ring) {
  return ring.written.load(std::memory_order_acquire) - ring.read.load(std::memory_order_acquire);
}

size_t ring_write(SampleRing& ring, const int16_t* samples, size_t count) {
  size_t w = ring.written.load(std::memory_order_relaxed);
  size_t r = ring.read.load(std::memory_order_acquire);
  size_t n = std::min(count, SAMPLE_RING_SIZE - (w - r));
  for (size_t i = 0; i < n; ++i) ring.data[(w + i) % SAMPLE_RING_SIZE] = samples[i];
  // Stored after the copy, so a reader that sees the new count also sees the samples.
  ring.written.store(w + n, std::memory_order_release);
  return n;
}

size_t ring_read(SampleRing& ring, int16_t* out, size_t count) {
  size_t r = ring.read.load(std::memory_order_relaxed);
  size_t w = ring.written.load(std::memory_order_acquire);
  size_t n = std::min(count, w - r);
  for (size_t i = 0; i < n; ++i) out[i] = ring.data[(r + i) % SAMPLE_RING_SIZE];
  // Frees the slots only once they are copied out.
  ring.read.store(r + n, std::memory_order_release);
  return n;
}

void ring_skip(SampleRing& ring, size_t count) {
  size_t r = ring.read.load(std::memory_order_relaxed);
  size_t w = ring.written.load(std::memory_order_acquire);
  ring.read.store(r + std::min(count, w - r), std::memory_order_release);
}
