// Runs one piece of work on each of a team of workers at once: the first
// worker on the calling thread, every other on a thread of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace bersim {

// work(w) for every worker w. The first failure of any of them (memory for
// a decoder, a thread that cannot start) calls stop(), so that the others
// can end early, and is thrown here once all have ended: a joinable thread
// is never left behind.
template <class Worker, class Work, class Stop>
void run_team(const std::vector<Worker *> &workers, Work work, Stop stop) {
  std::mutex failed_lock;
  std::exception_ptr failed;
  const auto fail = [&] {
    const std::lock_guard<std::mutex> hold(failed_lock);
    if (!failed) failed = std::current_exception();
    stop();
  };
  const auto guarded = [&](Worker *w) {
    try {
      work(w);
    } catch (...) {
      fail();
    }
  };
  std::vector<std::thread> threads;
  try {
    threads.reserve(workers.size());
    for (std::size_t i = 1; i < workers.size(); ++i) threads.emplace_back(guarded, workers[i]);
  } catch (...) {
    fail();
  }
  guarded(workers[0]);
  for (auto &t : threads) t.join();
  if (failed) std::rethrow_exception(failed);
}

// The frames of a batch that this rank computes, handed out to its workers
// in order: the frames j < count with j % stride == offset (numbers within
// the batch), each to one worker.
class Frame_claims {
 public:
  Frame_claims(std::uint64_t count, unsigned offset, unsigned stride) : count_(count), stride_(stride), next_(offset) {}
  // Claims the next `most` frames or those left into j[0 .. n-1] and
  // returns n, 0 once none is left.
  int claim(std::uint64_t *j, int most) {
    int n = 0;
    for (std::uint64_t i = next_.fetch_add(std::uint64_t(stride_) * std::uint64_t(most)); i < count_ && n < most;
         i += stride_)
      j[n++] = i;
    return n;
  }
  // No frame is handed out from now on (a worker has failed).
  void stop() { next_ = count_; }

 private:
  const std::uint64_t count_;
  const unsigned stride_;
  std::atomic<std::uint64_t> next_;
};

}  // namespace bersim
