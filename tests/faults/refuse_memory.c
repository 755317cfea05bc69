/* A host that has only so much memory: preloaded into a program, it refuses every allocation
 * that would take the live heap past FAIL_ABOVE_BYTES, counted from main on (what the loader
 * and the libraries' start-up take is not counted). Memory given back counts again, as under a
 * real limit. Without the variable nothing is refused. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <malloc.h>
#include <stdlib.h>
#include <string.h>

extern void* __libc_malloc(size_t);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);
extern void* __libc_memalign(size_t, size_t);
extern void __libc_free(void*);

static long long limit = -1;
static long long live;
static int armed;

static int refused(size_t n) { return armed && limit >= 0 && live + (long long)n > limit; }

static void* counted(void* p) {
  if (p != NULL && armed) live += (long long)malloc_usable_size(p);
  return p;
}

void* malloc(size_t n) {
  if (refused(n)) {
    errno = ENOMEM;
    return NULL;
  }
  return counted(__libc_malloc(n));
}

void* calloc(size_t count, size_t size) {
  if (size != 0 && count > (size_t)-1 / size) return __libc_calloc(count, size);
  if (refused(count * size)) {
    errno = ENOMEM;
    return NULL;
  }
  return counted(__libc_calloc(count, size));
}

void free(void* p) {
  if (p != NULL && armed) live -= (long long)malloc_usable_size(p);
  __libc_free(p);
}

void* realloc(void* p, size_t n) {
  size_t old = p != NULL ? malloc_usable_size(p) : 0;
  if (n > old && refused(n - old)) {
    errno = ENOMEM;
    return NULL;
  }
  if (p != NULL && armed) live -= (long long)old;
  void* q = __libc_realloc(p, n);
  if (q == NULL && p != NULL && armed && n != 0) live += (long long)old;
  return counted(q);
}

void* memalign(size_t alignment, size_t n) {
  if (refused(n)) {
    errno = ENOMEM;
    return NULL;
  }
  return counted(__libc_memalign(alignment, n));
}

void* aligned_alloc(size_t alignment, size_t n) { return memalign(alignment, n); }

int posix_memalign(void** out, size_t alignment, size_t n) {
  void* p = memalign(alignment, n);
  if (p == NULL) return ENOMEM;
  *out = p;
  return 0;
}

typedef int (*MainFunction)(int, char**, char**);
typedef int (*StartMain)(MainFunction, int, char**, void (*)(void), void (*)(void), void (*)(void), void*);
static MainFunction real_main;

static int limited_main(int argc, char** argv, char** envp) {
  const char* value = getenv("FAIL_ABOVE_BYTES");
  if (value != NULL) limit = atoll(value);
  armed = 1;
  return real_main(argc, argv, envp);
}

int __libc_start_main(MainFunction main_function, int argc, char** argv, void (*init)(void),
                      void (*fini)(void), void (*rtld_fini)(void), void* stack_end) {
  void* symbol = dlsym(RTLD_NEXT, "__libc_start_main");
  StartMain start;
  memcpy(&start, &symbol, sizeof start);
  real_main = main_function;
  return start(limited_main, argc, argv, init, fini, rtld_fini, stack_end);
}
