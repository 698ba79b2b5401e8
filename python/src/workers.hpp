// A batch of independent slices spread over threads: how many threads a
// call gets (workers=), and the team that runs contiguous chunks of the
// slices on them without the interpreter lock, bringing the library's
// warnings and every failure back to the calling thread.
#pragma once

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

// A part's refusal: the library's reason (its last warning on the part's
// thread, taken out of the warnings) and the Python exception to raise it as,
// made on the part's thread and raised by the caller (raise_refused).
struct Refused {
  std::string message;
  PyObject *type;
};
[[noreturn]] void refuse(const std::string &fallback, PyObject *type);
[[noreturn]] void raise_refused(const Refused &r);

// Runs part(first, last) for `workers` contiguous chunks of the slices
// [0, slices), each on a thread of its own (the calling thread takes the
// first), and returns when all are done. Call it without the interpreter
// lock; `part` must not touch Python. The warnings each part gave (the
// library's, kept per thread) join the calling thread's pending warnings in
// chunk order, each message once; then the first chunk's exception, if any
// part threw, is thrown again here. A thread the system cannot start leaves
// its chunk to the calling thread.
void run_chunks(int workers, py::ssize_t slices, const std::function<void(py::ssize_t, py::ssize_t)> &part);

}  // namespace zupy
