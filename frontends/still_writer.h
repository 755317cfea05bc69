#pragma once
// Stills written beside the machine: compressing a PNG costs more than running the machine from
// one changed picture to the next, so the recorder hands each picture to a few writer threads
// and runs on. The files are the same whatever order the threads finish in; the first failure is
// kept and told when the writer is closed.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include <pthread.h>

struct StillJob {
  int dir_fd;        // the stills folder; each still is made new in it through this descriptor
  std::string name;  // its name there
  std::string path;  // what messages call it
  int width;
  int height;
  std::vector<uint8_t> indices;
  uint8_t palette[768];
};

struct StillFailure {
  bool failed = false;
  std::string path;
  int error = 0;  // errno of the failed write; 0 when libpng gave no reason
};

struct StillWriter {
  std::mutex lock;
  std::condition_variable changed;
  std::deque<StillJob> waiting;
  std::vector<StillJob> spare;  // finished jobs whose buffers the recorder can fill again
  std::vector<pthread_t> threads;
  bool closing = false;
  StillFailure first_failure;
  std::vector<std::string> made;  // the names of the stills written, so a failed recording can take them away
};

// Starts `threads` writers (at least one). False when no thread could be started.
bool open_still_writer(StillWriter& writer, int threads);
// A job to fill; its buffers may be a finished job's, so the recorder allocates little.
StillJob take_still_job(StillWriter& writer);
// Queues the job; waits while many are queued, so a slow disk holds the machine back instead of
// piling pictures up in memory.
void put_still_job(StillWriter& writer, StillJob job);
// The first write that failed so far, if any.
StillFailure still_writer_failure(StillWriter& writer);
// Writes everything queued and stops the threads; then the first failure of all, if any.
StillFailure close_still_writer(StillWriter& writer);
