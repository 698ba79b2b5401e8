// A batch of independent slices spread over threads: how many threads a
// call gets (workers=), and the team that runs them without the interpreter
// lock, bringing the library's warnings and every failure back to the
// calling thread.
#pragma once

#include <atomic>
#include <functional>

#include "common.hpp"

namespace zupy {

// The threads a call of `slices` slices of `elements` numbers in all runs
// on. `workers` is the user's argument: None or -1 for the cores this
// process may run on (capped so that no thread gets less than a few
// microseconds of work), a positive count for that many; either is capped by
// the number of slices. 0 and other negative counts are ValueError, anything
// but an integer TypeError (`fn` names the function in the message).
int worker_count(py::handle workers, py::ssize_t slices, py::ssize_t elements, const char *fn);

// The slices [0, count) handed out in runs of consecutive ones, each to the
// first worker that asks: a worker slowed down (by another process on its
// core) takes fewer, so that all finish together. A run holds about 2^16
// numbers, or one slice when slices are larger, and no more than a quarter
// of a worker's share.
class Slices {
 public:
  Slices(py::ssize_t count, py::ssize_t slice_elements, int workers);
  // The next run [first, last); false when none is left.
  bool next(py::ssize_t &first, py::ssize_t &last);
  // No further runs for anyone (a worker failed).
  void stop() { next_.store(count_); }

 private:
  py::ssize_t count_, run_;
  std::atomic<py::ssize_t> next_{0};
};

// A part's refusal: the library's reason (its last warning on the part's
// thread, taken out of the warnings) and the Python exception to raise it as,
// made on the part's thread and raised by the caller (raise_refused).
struct Refused {
  std::string message;
  PyObject *type;
};
[[noreturn]] void refuse(const std::string &fallback, PyObject *type);
[[noreturn]] void raise_refused(const Refused &r);

// Runs worker(slices) on `workers` threads (the calling thread is one of
// them) and returns when all are done; each takes runs from `slices` until
// none is left. Call it without the interpreter lock; `worker` must not
// touch Python. The warnings each worker gave (the library's, kept per
// thread) join the calling thread's pending warnings, each message once;
// then the first worker's exception, if any threw, is thrown again here
// (a worker that throws stops the others at their next run). A thread the
// system cannot start leaves its share to the others.
void run_threads(int workers, Slices &slices, const std::function<void(Slices &)> &worker);
template <class Worker> void run_team(int workers, Slices &slices, Worker &&worker) {
  if (workers <= 1)
    worker(slices);  // its warnings are this thread's already
  else
    run_threads(workers, slices, worker);
}

}  // namespace zupy
