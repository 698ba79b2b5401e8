// Runs one piece of work on each of a team of workers at once: the first
// worker on the calling thread, every other on a thread of its own.
#pragma once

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

}  // namespace bersim
