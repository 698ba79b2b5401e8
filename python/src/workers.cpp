// The threads of a batch call (workers.hpp).
#include "workers.hpp"

#include <exception>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace zupy {

namespace {

// Below this many numbers per thread, starting one (some tens of
// microseconds) costs more than the work it takes over.
constexpr py::ssize_t kElementsPerWorker = 1 << 15;

// The cores this process may run on: its affinity mask (taskset, cgroups'
// cpusets), which the machine's core count overstates in a container.
int usable_cores() {
#ifdef __linux__
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

void refuse(const std::string &fallback, PyObject *type) {
  auto &pending = pending_warnings();
  Refused r{fallback, type};
  if (!pending.empty()) {
    r.message = pending.back();
    pending.pop_back();
  }
  throw r;
}

void raise_refused(const Refused &r) {
  flush_warnings();
  PyErr_SetString(r.type, r.message.c_str());
  throw py::error_already_set();
}

int worker_count(py::handle workers, py::ssize_t slices, py::ssize_t elements, const char *fn) {
  long long asked = -1;
  if (!workers.is_none()) {
    if (!PyIndex_Check(workers.ptr()) || PyBool_Check(workers.ptr()))
      throw py::type_error(std::string(fn) + ": workers must be an integer or None");
    asked = workers.cast<long long>();
    if (asked == 0 || asked < -1)
      throw py::value_error(std::string(fn) + ": workers must be a positive count, or -1 or None for every core, not " +
                            std::to_string(asked));
  }
  long long n = asked;
  if (asked == -1) {
    n = usable_cores();
    n = std::min<long long>(n, std::max<py::ssize_t>(1, elements / kElementsPerWorker));
  }
  return int(std::max<long long>(1, std::min<long long>(n, slices)));
}

void run_chunks(int workers, py::ssize_t slices, const std::function<void(py::ssize_t, py::ssize_t)> &part) {
  struct Chunk {
    py::ssize_t first, last;
    std::exception_ptr failure;
    std::vector<std::string> warnings;
  };
  std::vector<Chunk> chunks(std::size_t(std::max(1, workers)));
  const py::ssize_t n = py::ssize_t(chunks.size());
  for (py::ssize_t i = 0; i < n; ++i) chunks[std::size_t(i)] = {slices * i / n, slices * (i + 1) / n, nullptr, {}};

  // A part's warnings are those of the thread it runs on, from its start.
  auto run = [&part](Chunk &c) {
    std::vector<std::string> before;
    before.swap(pending_warnings());
    try {
      part(c.first, c.last);
    } catch (...) {
      c.failure = std::current_exception();
    }
    c.warnings.swap(pending_warnings());
    pending_warnings().swap(before);
  };

  std::vector<std::thread> threads;
  threads.reserve(chunks.size());
  std::size_t started = 1;
  try {
    for (; started < chunks.size(); ++started) threads.emplace_back(run, std::ref(chunks[started]));
  } catch (const std::system_error &) {
    // No more threads: the chunks left run below, one after the other.
  }
  run(chunks[0]);
  for (std::size_t i = started; i < chunks.size(); ++i) run(chunks[i]);
  for (std::thread &t : threads) t.join();

  auto &pending = pending_warnings();
  for (Chunk &c : chunks)
    for (std::string &m : c.warnings)
      if (std::find(pending.begin(), pending.end(), m) == pending.end()) pending.push_back(std::move(m));
  for (Chunk &c : chunks)
    if (c.failure) std::rethrow_exception(c.failure);
}

}  // namespace zupy
