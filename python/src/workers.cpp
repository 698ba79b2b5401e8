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
  if (slices <= 1) return 1;
  long long n = asked;
  if (asked == -1) {
    n = usable_cores();
    n = std::min<long long>(n, std::max<py::ssize_t>(1, elements / kElementsPerWorker));
  }
  return int(std::max<long long>(1, std::min<long long>(n, slices)));
}

Slices::Slices(py::ssize_t count, py::ssize_t slice_elements, int workers) : count_(count) {
  const py::ssize_t share = count / (4 * py::ssize_t(std::max(1, workers)));
  run_ = std::max<py::ssize_t>(1, std::min((py::ssize_t(1) << 16) / std::max<py::ssize_t>(1, slice_elements), share));
}

bool Slices::next(py::ssize_t &first, py::ssize_t &last) {
  first = next_.fetch_add(run_, std::memory_order_relaxed);
  if (first >= count_) return false;
  last = std::min(count_, first + run_);
  return true;
}

void run_threads(int workers, Slices &slices, const std::function<void(Slices &)> &worker) {
  struct Member {
    std::exception_ptr failure;
    std::vector<std::string> warnings;
  };
  std::vector<Member> team(std::size_t(std::max(1, workers)));

  // A worker's warnings are those of the thread it runs on, from its start.
  auto run = [&](Member &m) {
    std::vector<std::string> before;
    before.swap(pending_warnings());
    try {
      worker(slices);
    } catch (...) {
      m.failure = std::current_exception();
      slices.stop();
    }
    m.warnings.swap(pending_warnings());
    pending_warnings().swap(before);
  };

  std::vector<std::thread> threads;
  threads.reserve(team.size() - 1);
  try {
    for (std::size_t i = 1; i < team.size(); ++i) threads.emplace_back(run, std::ref(team[i]));
  } catch (const std::system_error &) {
    // No more threads: those started and this one share the work.
  }
  run(team[0]);
  for (std::thread &t : threads) t.join();

  auto &pending = pending_warnings();
  for (Member &m : team)
    for (std::string &w : m.warnings)
      if (std::find(pending.begin(), pending.end(), w) == pending.end()) pending.push_back(std::move(w));
  for (Member &m : team)
    if (m.failure) std::rethrow_exception(m.failure);
}

}  // namespace zupy
