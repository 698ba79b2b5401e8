// The threads of a batch call (workers.hpp).
#include "workers.hpp"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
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
  throw Refused{refusal_reason(fallback), type};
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

namespace {

// Threads kept for the batches of the whole process, each waiting for a
// task. Starting threads for every call (tens of microseconds each) and
// giving their work storage back when they end (the library's block cache
// is per thread) cost a batch of a few milliseconds a tenth of its time.
// Tasks of several calls at once queue up; the pool grows until every task
// waiting has a thread. A task is a caller's; a caller takes back those of
// its tasks no thread has begun once its own share is done, and waits only
// for those begun, so a call never waits for another call's work.
class Pool {
 public:
  struct Task {
    std::function<void()> run;
    bool *begun_flag;
  };

  // The pool of this process: made at first use, never destroyed (its
  // threads wait until the process ends); a child made by fork has none of
  // its parent's threads and makes its own.
  static Pool &get() {
    static bool registered = (pthread_atfork(nullptr, nullptr, [] { current = nullptr; }), true);
    (void)registered;
    if (!current) current = new Pool;
    return *current;
  }

  // Queues the tasks (kept in `tasks`, which must outlive them) and starts
  // threads for those no idle thread will take; false for a task that
  // could not be queued (no thread could be started for it).
  void post(std::vector<Task> &tasks) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Task &t : tasks) queue_.push_back(&t);
    while (idle_ < py::ssize_t(queue_.size())) {
      try {
        std::thread(&Pool::serve, this).detach();
      } catch (const std::system_error &) {
        break;  // the tasks left wait for a thread, or their caller takes them back
      }
      ++idle_;
    }
    wake_.notify_all();
  }

  // Takes back the tasks of `tasks` no thread has begun and waits for the
  // others to end.
  void finish(std::vector<Task> &tasks) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (Task &t : tasks) {
      auto it = std::find(queue_.begin(), queue_.end(), &t);
      if (it != queue_.end()) queue_.erase(it);
    }
    done_.wait(lock, [&] {
      return std::all_of(tasks.begin(), tasks.end(), [&](const Task &t) { return !*t.begun_flag; });
    });
  }

 private:
  void serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return !queue_.empty(); });
      Task *t = queue_.front();
      queue_.pop_front();
      --idle_;
      *t->begun_flag = true;
      lock.unlock();
      t->run();  // catches everything itself
      lock.lock();
      *t->begun_flag = false;  // ended: its caller may go on
      ++idle_;
      done_.notify_all();
    }
  }

  static inline Pool *current = nullptr;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<Task *> queue_;
  py::ssize_t idle_ = 0;
};

}  // namespace

void run_threads(int workers, Slices &slices, const std::function<void(Slices &)> &worker) {
  struct Member {
    std::exception_ptr failure;
    std::vector<std::string> warnings;
    bool begun = false;  // a pool thread runs it (under the pool's lock)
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

  std::vector<Pool::Task> tasks;
  tasks.reserve(team.size() - 1);
  for (std::size_t i = 1; i < team.size(); ++i) tasks.push_back({[&run, &m = team[i]] { run(m); }, &team[i].begun});
  Pool &pool = Pool::get();
  pool.post(tasks);
  run(team[0]);
  pool.finish(tasks);

  auto &pending = pending_warnings();
  for (Member &m : team)
    for (std::string &w : m.warnings)
      if (std::find(pending.begin(), pending.end(), w) == pending.end()) pending.push_back(std::move(w));
  for (Member &m : team)
    if (m.failure) std::rethrow_exception(m.failure);
}

}  // namespace zupy
