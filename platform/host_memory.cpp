#include "platform/host_memory.h"

#include <cstdlib>
#include <new>

namespace {

// Enough for the exception, the unwinding and the one line of the message, below the size the
// C library would map on its own (so that freeing it leaves it in the heap for the next small
// allocation).
constexpr size_t RESERVE_BYTES = 64 * 1024;

void* g_reserve = nullptr;

void give_back_reserve() {
  std::free(g_reserve);
  g_reserve = nullptr;
  // Unwinding runs on what the reserve gave back; a second refusal throws as well.
  std::set_new_handler(nullptr);
  throw std::bad_alloc();
}

}  // namespace

bool hold_host_memory_reserve() {
  if (g_reserve == nullptr) g_reserve = std::malloc(RESERVE_BYTES);
  if (g_reserve == nullptr) return false;
  std::set_new_handler(give_back_reserve);
  return true;
}
