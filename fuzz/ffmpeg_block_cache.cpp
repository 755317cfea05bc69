// FFmpeg's large blocks, kept for the next input of `fuzz_video`.
//
// For every input the FFmpeg libraries take blocks of hundreds of kilobytes (a decoder's
// context, a parser's, their tables), clear them, and give them back at the end. Under ASan every
// block past 128 KiB is a mapping of its own: its pages faulted in and cleared by the kernel at
// the first touch and unmapped again at the free. That was about 40 % of the time of an input.
//
// This file takes the place of the libraries' allocation calls for callers outside libavutil
// (the dynamic linker finds the executable's definitions first; libavutil's calls among its own
// functions are direct and go on to the C library). A freed block of 128 KiB to 64 MiB waits
// here, poisoned, and is handed out again for a request of its size class; the bytes past the
// request are poisoned too, so a read or write past the end of a block, or of a block while it
// waits, is still reported (as a use after poison). What is lost is ASan's delay before a
// freed large block is used again: a use after free of one of FFmpeg's large blocks that comes
// after the next request of its class is not caught. The reader's own buffers are not affected.
#include <dlfcn.h>
#include <sanitizer/allocator_interface.h>
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/mem.h>
}

namespace {

constexpr size_t SMALLEST_KEPT = size_t{128} << 10;  // ASan maps every block from here on
constexpr size_t MOST_KEPT_BYTES = size_t{64} << 20;
constexpr size_t ALIGNMENT = 64;  // the libraries' own, for their widest vector loads
constexpr size_t SLOTS = 64;

// The bound the reader sets with av_max_alloc; INT_MAX is the libraries' own until then.
std::atomic<size_t> most_block{INT_MAX};

struct KeptBlock {
  void* block = nullptr;
  size_t size = 0;
  uint64_t kept_at = 0;  // the order of keeping: the oldest goes first when there is no room
};

struct BlockCache {
  std::mutex lock;
  std::array<KeptBlock, SLOTS> kept{};
  size_t kept_bytes = 0;
  uint64_t keeps = 0;
};

BlockCache& cache() {
  static BlockCache* made = new BlockCache;  // never destroyed: blocks may be freed at exit
  return *made;
}

void fail(const char* what, size_t size) {
  std::fprintf(stderr, "ffmpeg_block_cache: %s (%zu bytes)\n", what, size);
  std::abort();
}

// The blocks that get a size class and may be kept; any other goes straight to the C library.
// One larger than the whole cache is never kept, so it gets no class either: rounded up, a request
// just under libFuzzer's malloc limit would pass it.
bool keepable(size_t size) { return size >= SMALLEST_KEPT && size <= MOST_KEPT_BYTES; }

// Sizes of a context or a table differ by a few bytes from input to input; eight classes to
// each power of two let them share blocks, at most an eighth of a block going spare.
size_t size_class(size_t size) {
  size_t power = SMALLEST_KEPT;
  while (power * 2 <= size) power *= 2;
  const size_t step = power / 8;
  return (size + step - 1) / step * step;
}

void* take_kept(size_t size) {
  BlockCache& c = cache();
  const std::lock_guard<std::mutex> hold(c.lock);
  for (KeptBlock& k : c.kept) {
    if (k.block != nullptr && k.size == size) {
      void* block = k.block;
      k = KeptBlock{};
      c.kept_bytes -= size;
      ASAN_UNPOISON_MEMORY_REGION(block, size);
      return block;
    }
  }
  return nullptr;
}

// Blocks of many classes come and go, so when there is no room the block kept longest is freed
// to make it.
void keep(void* block, size_t size) {
  BlockCache& c = cache();
  const std::lock_guard<std::mutex> hold(c.lock);
  for (;;) {
    KeptBlock* free_slot = nullptr;
    KeptBlock* oldest = nullptr;
    for (KeptBlock& k : c.kept) {
      if (k.block == nullptr) {
        free_slot = &k;
      } else if (oldest == nullptr || k.kept_at < oldest->kept_at) {
        oldest = &k;
      }
    }
    if (free_slot != nullptr && c.kept_bytes + size <= MOST_KEPT_BYTES) {
      *free_slot = KeptBlock{block, size, ++c.keeps};
      c.kept_bytes += size;
      ASAN_POISON_MEMORY_REGION(block, size);
      return;
    }
    ASAN_UNPOISON_MEMORY_REGION(oldest->block, oldest->size);
    std::free(oldest->block);
    c.kept_bytes -= oldest->size;
    *oldest = KeptBlock{};
  }
}

void free_buffer(void*, uint8_t* data) { av_free(data); }

AVBufferRef* buffer_of(uint8_t* data, size_t size) {
  if (data == nullptr) return nullptr;
  AVBufferRef* made = av_buffer_create(data, size, free_buffer, nullptr, 0);
  if (made == nullptr) av_free(data);
  return made;
}

// av_fast_malloc and av_fast_mallocz: the block at *pointer is kept while it holds min_size
// bytes, and is otherwise freed and a larger one taken, with room to grow.
void fast_malloc(void* pointer, unsigned int* size, size_t min_size, bool cleared) {
  if (min_size <= *size) return;
  av_freep(pointer);
  *size = 0;
  const size_t most = std::min<size_t>(most_block, UINT_MAX);
  if (min_size > most) return;
  const size_t taken = std::min(most, std::max(min_size, min_size + min_size / 16 + 32));
  void* block = cleared ? av_mallocz(taken) : av_malloc(taken);
  std::memcpy(pointer, &block, sizeof block);
  if (block != nullptr) *size = static_cast<unsigned int>(taken);
}

}  // namespace

extern "C" void av_max_alloc(size_t most) {
  most_block = most;
  using MaxAlloc = void (*)(size_t);
  static const auto next = reinterpret_cast<MaxAlloc>(dlsym(RTLD_NEXT, "av_max_alloc"));
  if (next == nullptr) fail("no av_max_alloc in the libraries", most);
  next(most);
}

extern "C" void* av_malloc(size_t size) {
  if (size > most_block) return nullptr;
  if (!keepable(size)) {
    void* block = nullptr;
    if (posix_memalign(&block, ALIGNMENT, size != 0 ? size : 1) != 0) return nullptr;
    return block;
  }
  const size_t whole = size_class(size);
  void* block = take_kept(whole);
  if (block == nullptr && posix_memalign(&block, ALIGNMENT, whole) != 0) return nullptr;
  ASAN_POISON_MEMORY_REGION(static_cast<char*>(block) + size, whole - size);
  return block;
}

extern "C" void* av_mallocz(size_t size) {
  void* block = av_malloc(size);
  if (block != nullptr) std::memset(block, 0, size);
  return block;
}

extern "C" void* av_malloc_array(size_t count, size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  return av_malloc(count * size);
}

extern "C" void* av_calloc(size_t count, size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  return av_mallocz(count * size);
}

extern "C" void* av_mallocz_array(size_t count, size_t size) { return av_calloc(count, size); }

extern "C" void av_free(void* block) {
  if (block == nullptr) return;
  const size_t size = __sanitizer_get_allocated_size(block);
  if (!keepable(size)) {
    std::free(block);
    return;
  }
  // Ours are poisoned at their start only while they wait here.
  if (__asan_address_is_poisoned(block) != 0) fail("a block freed twice", size);
  ASAN_UNPOISON_MEMORY_REGION(block, size);  // the spare tail of a class
  if (size != size_class(size)) {
    std::free(block);  // a block of the libraries' own, from inside libavutil
    return;
  }
  keep(block, size);
}

extern "C" void av_freep(void* pointer) {
  void* block = nullptr;
  std::memcpy(&block, pointer, sizeof block);
  void* const none = nullptr;
  std::memcpy(pointer, &none, sizeof none);
  av_free(block);
}

extern "C" void av_fast_malloc(void* pointer, unsigned int* size, size_t min_size) {
  fast_malloc(pointer, size, min_size, false);
}

extern "C" void av_fast_mallocz(void* pointer, unsigned int* size, size_t min_size) {
  fast_malloc(pointer, size, min_size, true);
}

extern "C" AVBufferRef* av_buffer_alloc(size_t size) {
  return buffer_of(static_cast<uint8_t*>(av_malloc(size)), size);
}

extern "C" AVBufferRef* av_buffer_allocz(size_t size) {
  return buffer_of(static_cast<uint8_t*>(av_mallocz(size)), size);
}
