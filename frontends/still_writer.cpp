#include "frontends/still_writer.h"

#include <zlib.h>

#include <cerrno>
#include <new>

#include "frontends/png_write.h"

namespace {

// zlib's fastest level and its own strategy: measured on the whole show's stills, level 2 made
// them 7 % smaller for 7 % more time, and no strategy was both quicker and as small
// (bench/README.md).
constexpr PngPacking STILL_PACKING{1, Z_DEFAULT_STRATEGY};
// A VGA monitor shows either mode's picture at 4:3.
constexpr int SHOWN_WIDTH = 4;
constexpr int SHOWN_HEIGHT = 3;
// Pictures queued before the recorder waits for a writer: enough to ride out a slow file.
constexpr size_t MOST_WAITING = 16;

void* write_stills(void* argument) {
  StillWriter& writer = *static_cast<StillWriter*>(argument);
  // One deflate stream a thread for all its stills; a thread that cannot have one fails each
  // still it takes, with the reason.
  IndexedPngWriter png{};
  const bool png_ready = open_indexed_png_writer(png, STILL_PACKING);
  const int png_error = errno;
  std::unique_lock<std::mutex> held(writer.lock);
  for (;;) {
    writer.changed.wait(held, [&] { return writer.closing || !writer.waiting.empty(); });
    if (writer.waiting.empty()) break;  // closing, and nothing left
    StillJob job = std::move(writer.waiting.front());
    writer.waiting.pop_front();
    writer.changed.notify_all();
    held.unlock();
    errno = png_error;
    const bool written = png_ready && write_indexed_png(png, job.dir_fd, job.name.c_str(), job.width, job.height,
                                                        job.indices.data(), job.palette, SHOWN_WIDTH,
                                                        SHOWN_HEIGHT);
    const int error = errno;
    held.lock();
    // The edge of this thread: keeping a spare job is the one allocation here, and a host that
    // refuses it fails the recording like a failed write, while the thread goes on taking jobs
    // (the recorder waits for the queue to drain).
    if (!written && !writer.first_failure.failed) writer.first_failure = StillFailure{true, std::move(job.path), error};
    try {
      if (written) writer.made.push_back(job.name);
      writer.spare.push_back(std::move(job));
    } catch (const std::bad_alloc&) {
      if (!writer.first_failure.failed) writer.first_failure = StillFailure{true, {}, ENOMEM};
    }
  }
  held.unlock();
  close_indexed_png_writer(png);
  return nullptr;
}

}  // namespace

bool open_still_writer(StillWriter& writer, int threads) {
  writer.closing = false;
  for (int i = 0; i < (threads < 1 ? 1 : threads); ++i) {
    pthread_t thread;
    if (pthread_create(&thread, nullptr, write_stills, &writer) != 0) break;
    writer.threads.push_back(thread);
  }
  return !writer.threads.empty();
}

StillJob take_still_job(StillWriter& writer) {
  std::lock_guard<std::mutex> held(writer.lock);
  if (writer.spare.empty()) return StillJob{};
  StillJob job = std::move(writer.spare.back());
  writer.spare.pop_back();
  return job;
}

void put_still_job(StillWriter& writer, StillJob job) {
  std::unique_lock<std::mutex> held(writer.lock);
  writer.changed.wait(held, [&] { return writer.waiting.size() < MOST_WAITING; });
  writer.waiting.push_back(std::move(job));
  writer.changed.notify_all();
}

StillFailure still_writer_failure(StillWriter& writer) {
  std::lock_guard<std::mutex> held(writer.lock);
  return writer.first_failure;
}

StillFailure close_still_writer(StillWriter& writer) {
  {
    std::lock_guard<std::mutex> held(writer.lock);
    writer.closing = true;
  }
  writer.changed.notify_all();
  for (pthread_t thread : writer.threads) pthread_join(thread, nullptr);
  writer.threads.clear();
  writer.spare.clear();
  return writer.first_failure;
}
