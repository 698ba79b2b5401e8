// bersim: bit error rate of a convolutional code over the link of its
// options (puncturing, tail-biting, QAM, Rayleigh fading, hard decisions,
// the decoder), on every core and, under mpirun, on every rank; resumable,
// reproducible whatever the number of workers. The simulation itself is in
// simulation.cpp and frame_worker.cpp; this file is the command line, the
// batches, the output and the plot.
#include <fcntl.h>
#include <spawn.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "checkpoint.hpp"
#include "distance.hpp"
#include "frames.hpp"
#include "options.hpp"
#include "simulation.hpp"
#include "team.hpp"
#include "turbo_simulation.hpp"
#include "theory.hpp"
#include "zu/channel.h"

extern char **environ;

namespace {

using bersim::Counts;
using bersim::Options;
using bersim::Point_state;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Terms of the distance spectrum in the union bound: the first few carry it
// where the bound is close to the simulation.
constexpr int kUnionBoundTerms = 20;

double ratio(std::uint64_t a, std::uint64_t b) { return b ? double(a) / double(b) : 0.0; }

// The plotting script: beside the program in the build tree, in
// <prefix>/share/zu beside <prefix>/bin once installed.
std::string plot_script() {
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "";
  exe[n] = '\0';
  std::string dir(exe);
  dir.erase(dir.rfind('/'));
  for (const std::string &p : {dir + "/bersim_plot.py", dir + "/../share/zu/bersim_plot.py"})
    if (access(p.c_str(), R_OK) == 0) return p;
  return "";
}

// Debian's interpreter sees Debian's matplotlib whatever python3 comes
// first on PATH.
const char *python() { return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }

// Runs the plotting script on the CSV file and the reference curve (no
// shell: the file names are arguments, never command text); true when it
// succeeded.
bool run_plot(const std::string &script, const std::string &csv, const std::string &png, const std::string &title,
              const std::string &reference, const std::string &reference_label) {
  std::vector<std::string> args = {python(), script, csv, png, title, "--reference", reference, reference_label};
  std::vector<char *> argv;
  for (auto &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A file in /tmp for the plotting script, removed when it goes.
class Temporary_file {
 public:
  Temporary_file() = default;
  ~Temporary_file() {
    if (file_) std::fclose(file_);
    if (!name_.empty()) unlink(name_.c_str());
  }
  Temporary_file(const Temporary_file &) = delete;
  Temporary_file &operator=(const Temporary_file &) = delete;
  bool make() {
    char name[] = "/tmp/bersim-XXXXXX.csv";
    const int fd = mkstemps(name, 4);
    if (fd < 0) return false;
    name_ = name;
    if (!(file_ = fdopen(fd, "w"))) ::close(fd);
    return file_ != nullptr;
  }
  std::FILE *file() const { return file_; }
  const std::string &name() const { return name_; }
  // True when everything was written.
  bool close() {
    if (!file_) return false;
    const bool ok = !std::ferror(file_) && std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
  }

 private:
  std::string name_;
  std::FILE *file_ = nullptr;
};

// The uncoded modulation's bit error rate over the link's channel on a
// grid a little wider than the points, for the plot to draw.
void write_reference(std::FILE *f, const bersim::Link &link, double from, double to) {
  const double span = std::max(to - from, 1.0);
  std::fprintf(f, "ebn0_db,ber\n");
  for (int i = 0; i <= 200; ++i) {
    const double e = from - 0.05 * span + i * 1.1 * span / 200;
    std::fprintf(f, "%.6g,%.6e\n", e, bersim::uncoded_ber(bersim::bits_per_symbol(link.modulation), link.channel, e));
  }
}

// The columns up to fer are read by scripts of their own: new ones go after
// them. ber_low and ber_high are the interval of rate_interval, named by
// the column interval; union_bound is empty where the code has no spectrum.
// The columns from modulation on say what the counts are of, the same on
// every row, so that the rows of several runs can be read together.
void csv_header(std::FILE *f) {
  std::fprintf(f, "ebn0_db,bits,bit_errors,frames,frame_errors,ber,ber_low,ber_high,fer,bit_error_squares,"
                  "effective_errors,interval,union_bound,modulation,channel,decoder,rate,demapper,input,puncture,"
                  "termination\n");
}

// The link's columns of every row, from modulation on: the pattern's rows
// are separated by '/' there (a ',' would split the column).
std::string link_columns(const bersim::Link &link, double rate) {
  std::string pattern = bersim::puncture_text(link);
  std::replace(pattern.begin(), pattern.end(), ',', '/');
  char text[160];
  std::snprintf(text, sizeof text, "%s,%s,%s,%.6g,%s,%s,", bersim::name_of(link.modulation),
                bersim::name_of(link.channel), bersim::name_of(link.decoder), rate, bersim::name_of(link.demapper),
                link.hard ? "hard" : "soft");
  return text + pattern + (link.tail_biting ? ",tail-biting" : ",tail");
}

// What a turbo run's frames go through (the link options of --code are
// refused beside --turbo).
constexpr const char *kTurboLink = "BPSK over Gaussian noise, iterative (turbo) decoding";

// The same columns for a turbo code: BPSK over Gaussian noise, the decoder
// named with its algorithm, the rate with the tail, the parity pattern (its
// rows separated by '/', as above) or none.
std::string turbo_columns(const bersim::Turbo_options &t, double rate) {
  char text[160];
  std::snprintf(text, sizeof text, "bpsk,awgn,turbo-%s,%.6g,exact,soft,%s,tail",
                t.algorithm == ZU_TURBO_LOG_MAP ? "log-map" : "max-log", rate, t.puncture == 2 ? "10/01" : "");
  return text;
}

void csv_row(std::FILE *f, double ebn0, const Counts &c, double bound, const std::string &link) {
  double low, high;
  bersim::rate_interval(c, low, high);
  char bound_text[32] = "";
  if (std::isfinite(bound)) std::snprintf(bound_text, sizeof bound_text, "%.6e", bound);
  std::fprintf(f, "%.6g,%llu,%llu,%llu,%llu,%.6e,%.6e,%.6e,%.6e,%.17g,%.6g,%s,%s,%s\n", ebn0,
               (unsigned long long)c.bits, (unsigned long long)c.bit_errors, (unsigned long long)c.frames,
               (unsigned long long)c.frame_errors, ratio(c.bit_errors, c.bits), low, high,
               ratio(c.frame_errors, c.frames), c.bit_error_squares, bersim::effective_errors(c),
               bersim::kIntervalName, bound_text, link.c_str());
}

void table_row(double ebn0, const Counts &c) {
  std::printf("%9.2f %15llu %12llu %11.3e %11llu %12llu %11.3e\n", ebn0, (unsigned long long)c.bits,
              (unsigned long long)c.bit_errors, ratio(c.bit_errors, c.bits), (unsigned long long)c.frames,
              (unsigned long long)c.frame_errors, ratio(c.frame_errors, c.frames));
  std::fflush(stdout);
}

// The live line of a point: on a terminal one line rewritten in place, a
// few times a second and cleared at the end; elsewhere (--progress) a line
// every few seconds and one when the point is finished.
class Progress {
 public:
  Progress(bool on, bool tty) : on_(on), tty_(tty) {}
  void start() { start_ = last_ = Clock::now(), shown_ = false; }
  void show(double ebn0, const Counts &c, std::uint64_t bits_this_run, const bersim::Stop_rule &rule,
            bool final = false) {
    if (!on_ || (!final && seconds_since(last_) < (tty_ ? 0.25 : 5.0))) return;
    if (final && tty_) {
      if (shown_) std::fprintf(stderr, "\r\033[K");
      return;
    }
    last_ = Clock::now();
    const double t = seconds_since(start_);
    // The share of the point done, by whichever limit is nearest, and the
    // part of it done in this run (a resumed point started with counts).
    double done = std::max(ratio(c.bits, rule.max_bits), ratio(c.bit_errors, rule.max_bit_errors));
    if (rule.max_frame_errors) done = std::max(done, ratio(c.frame_errors, rule.max_frame_errors));
    const double done_this_run = ratio(bits_this_run, c.bits) * done;
    char left[32] = "?";
    if (final) std::snprintf(left, sizeof left, "0 s");
    else if (done_this_run > 0 && done < 1) std::snprintf(left, sizeof left, "%.0f s", t * (1 - done) / done_this_run);
    std::fprintf(stderr, "%sEb/N0 %.2f dB: %llu bits, %llu errors, BER %.2e, %.2f Mbit/s, %s left%s",
                 tty_ ? "\r" : "", ebn0, (unsigned long long)c.bits, (unsigned long long)c.bit_errors,
                 ratio(c.bit_errors, c.bits), t > 0 ? double(bits_this_run) / t / 1e6 : 0.0, left,
                 tty_ ? "\033[K" : "\n");
    shown_ = true;
  }

 private:
  bool on_, tty_, shown_ = false;
  Clock::time_point start_, last_;
};

// The CSV file, opened without waiting: a FIFO that no process reads is
// refused at once (a plain open would wait for a reader); a regular file is
// emptied, a pipe or a terminal that is read (/dev/stdout) written as it is.
std::FILE *open_output(const std::string &path, std::string &why) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = errno == ENXIO ? "it is a FIFO that no process reads" : std::strerror(errno);
    return nullptr;
  }
  const int flags = fcntl(fd, F_GETFL);
  std::FILE *f = flags != -1 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? fdopen(fd, "w") : nullptr;
  if (!f) {
    why = std::strerror(errno);
    close(fd);
  }
  return f;
}

// The files of a run, checked (and the checkpoint locked and read) by rank
// 0 before any work; an empty string or the one line to report.
std::string prepare_files(const Options &o, const std::string &arguments, bersim::Checkpoint_lock &lock,
                          std::vector<Point_state> &points, std::string &script, std::FILE *&csv,
                          std::FILE *&frames) {
  if (!o.checkpoint.empty()) {
    std::string why = lock.acquire(o.checkpoint);
    if (why.empty() && bersim::load_checkpoint(o.checkpoint, arguments, std::uint64_t(o.frame), o.rule, points,
                                               why, bersim::former_result_arguments(o)) != bersim::Loaded::refused)
      why.clear();
    if (!why.empty()) return "checkpoint " + o.checkpoint + " " + why;
    if (std::string e = bersim::check_replaceable(o.checkpoint); !e.empty())
      return "checkpoint " + o.checkpoint + " cannot be written: " + e;
  }
  if (!o.plot.empty()) {
    if ((script = plot_script()).empty()) return "--plot: the plotting script bersim_plot.py is not installed";
    if (std::string e = bersim::check_replaceable(o.plot); !e.empty()) return "--plot " + o.plot + " cannot be written: " + e;
  }
  if (!o.frames.empty()) {
    for (const std::string *other : {&o.csv, &o.plot, &o.checkpoint})
      if (*other == o.frames) return "--frames " + o.frames + " names a file of another output";
    std::string why;
    if (!(frames = open_output(o.frames, why))) return "--frames " + o.frames + " cannot be written: " + why;
  }
  if (std::string why; !o.csv.empty() && !(csv = open_output(o.csv, why)))
    return "--csv " + o.csv + " cannot be written: " + why;
  return "";
}

int run(bersim::Team &team, int argc, char **argv) {
  const bool leader = team.rank() == 0;
  Options o;
  const std::string error = bersim::parse_options(argc, argv, o);
  if (o.help || o.version) {
    if (leader) std::fputs(o.help ? bersim::kUsage : "bersim (libzu) " ZU_VERSION "\n", stdout);
    return 0;
  }
  if (!error.empty()) {
    if (leader) std::fprintf(stderr, "bersim: %s\n", error.c_str());
    return 2;
  }

  // A convolutional code (--code) or a turbo code (--turbo): the frames,
  // the workers and the titles differ, the batches and the files do not.
  std::unique_ptr<bersim::Code> conv;
  std::unique_ptr<bersim::Turbo_code> turbo;
  if (o.turbo.on) {
    turbo = std::make_unique<bersim::Turbo_code>(o.turbo);
  } else {
    conv = std::make_unique<bersim::Code>(o.code);
    if (!conv->get()) return 1;  // the library said why
    for (const std::string &e : {conv->ambiguity(), bersim::catastrophe(*conv, o.code)}) {
      if (e.empty()) continue;
      if (leader) std::fprintf(stderr, "bersim: --code %s: %s\n", bersim::code_text(o.code).c_str(), e.c_str());
      return 2;
    }
  }
  const std::vector<double> ebn0 = bersim::points_of(o);
  const std::string arguments = bersim::result_arguments(o);
  std::vector<Point_state> points(ebn0.size());
  std::string script;
  std::FILE *csv = nullptr, *frames = nullptr;
  bersim::Checkpoint_lock lock;
  const std::string problem = leader ? prepare_files(o, arguments, lock, points, script, csv, frames) : "";
  if (!team.all(problem.empty())) {
    if (leader) std::fprintf(stderr, "bersim: %s\n", problem.c_str());
    return 2;
  }
  // Every rank starts from rank 0's counts.
  std::vector<std::uint64_t> shared;
  for (const auto &p : points)
    shared.insert(shared.end(), {p.counts.bits, p.counts.bit_errors, p.counts.frames, p.counts.frame_errors,
                                 std::bit_cast<std::uint64_t>(p.counts.bit_error_squares), p.done});
  team.share(shared);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::uint64_t *s = &shared[6 * i];
    points[i].counts = {s[0], s[1], s[2], s[3], std::bit_cast<double>(s[4])};
    points[i].done = s[5] != 0;
  }

  // By default the ranks of one machine share its cores.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const unsigned threads = o.threads ? o.threads : std::max(1u, cores / unsigned(team.local_size()));
  // Beyond the machine's memory the allocations may still succeed (the
  // kernel promises pages it does not have) and the run would be killed
  // when it touches them: refuse it first.
  struct sysinfo si;
  const double per_thread = turbo ? bersim::Turbo_worker::bytes_needed(*turbo)
                                  : bersim::Frame_worker::bytes_needed(*conv, o.frame, o.link);
  const double needed = per_thread * (double(threads) * team.local_size() + (o.frames.empty() ? 0 : 1));
  if (sysinfo(&si) == 0 && needed > (double(si.totalram) + double(si.totalswap)) * si.mem_unit) {
    if (leader)
      std::fprintf(stderr, "bersim: frames of %d bits need %.3g GB per thread (%d labels per step), %.3g GB for "
                   "%u thread(s) x %d rank(s): more than the machine's memory; use fewer --threads or a shorter "
                   "--frame\n", o.frame, per_thread / 1e9, conv ? conv->get()->nb_outputs : 2, needed / 1e9,
                   threads, team.local_size());
    return 1;
  }
  std::vector<std::unique_ptr<bersim::Frame_worker>> owned;
  std::vector<bersim::Frame_worker *> workers;
  std::vector<std::unique_ptr<bersim::Turbo_worker>> turbo_owned;
  std::vector<bersim::Turbo_worker *> turbo_workers;
  for (unsigned i = 0; i < threads; ++i) {
    if (turbo) {
      turbo_owned.push_back(std::make_unique<bersim::Turbo_worker>(*turbo));
      turbo_workers.push_back(turbo_owned.back().get());
    } else {
      owned.push_back(std::make_unique<bersim::Frame_worker>(*conv, o.frame, o.link));
      workers.push_back(owned.back().get());
    }
  }
  const auto *c = conv ? conv->get() : nullptr;
  // Eb/N0 counts the data bits against every bit sent; for a turbo code
  // that includes both encoders' tails: K / (3K + 12).
  const double rate = turbo ? turbo->rate() : bersim::rate_of(o.link, c->k, c->n);
  const std::string columns = turbo ? turbo_columns(o.turbo, rate) : link_columns(o.link, rate);
  const std::uint64_t frame_bits = std::uint64_t(o.frame);
  const std::uint64_t workers_total = std::uint64_t(threads) * std::uint64_t(team.size());

  // The bound drawn beside the points; only rank 0 writes the files.
  bersim::Union_bound bound;
  if (leader) {
    if (turbo) {
      std::printf("# %s: rate %d/%d with the tail (Eb/N0 counts it); %d frame(s) per decoder call; seed %u; "
                  "%u thread(s) x %d rank(s)\n",
                  bersim::turbo_text(o.turbo).c_str(), zu_turbo_code_k(turbo->get()), zu_turbo_code_n(turbo->get()),
                  turbo_workers[0]->lanes(), o.seed, threads, team.size());
      std::printf("# %s\n", kTurboLink);
    } else {
      int numerator, denominator;
      bersim::rate_fraction(o.link, c->k, c->n, numerator, denominator);
      char punctured[48] = "", ending[48] = "tail-biting";
      if (!o.link.puncture.empty()) std::snprintf(punctured, sizeof punctured, ", punctured to %d/%d", numerator, denominator);
      if (!o.link.tail_biting) std::snprintf(ending, sizeof ending, "and a tail of %d steps", conv->tail_steps());
      std::printf("# code %s, feedback %o, %d states, rate %d/%d%s; frames of %d bits %s; seed %u; "
                  "%u thread(s) x %d rank(s)\n",
                  bersim::code_text(o.code).c_str(), unsigned(o.code.feedback), c->nb_states, c->k, c->n, punctured,
                  o.frame, ending, o.seed, threads, team.size());
      std::printf("# %s\n", bersim::describe(o.link).c_str());
      if (csv || !o.plot.empty()) {
        bound = bersim::link_union_bound(*conv, o.link, ebn0, kUnionBoundTerms);
        if (bound.values.empty()) std::printf("# no union bound: %s\n", bound.why.c_str());
        else std::printf("# union bound from %d terms of the distance spectrum, d_free %d\n", bound.terms,
                         bound.free_distance);
      }
    }
    std::printf("%9s %15s %12s %11s %11s %12s %11s\n", "Eb/N0(dB)", "bits", "bit_errors", "BER", "frames",
                "frame_errors", "FER");
    std::fflush(stdout);
    if (csv) csv_header(csv);
    if (frames) std::fputs(bersim::frames_header(arguments, o.bit_order).c_str(), frames);
  }
  std::unique_ptr<bersim::Frame_worker> recorder;
  if (frames) {
    recorder = std::make_unique<bersim::Frame_worker>(*conv, o.frame, o.link);
    recorder->keep_frames();
  }
  const auto bound_at = [&](std::size_t p) { return p < bound.values.size() ? bound.values[p] : NAN; };
  Progress progress(leader && (o.progress || isatty(2)), isatty(2));
  int status = 0;
  std::vector<std::uint32_t> errors;
  double waiting = 0, combining = 0, working = 0;  // this rank's seconds
  long batches = 0;
  for (std::size_t p = 0; p < ebn0.size(); ++p) {
    Point_state &point = points[p];
    const double sigma = bersim::noise_sigma(o.link, rate, ebn0[p]);
    std::uint64_t batch = 2 * workers_total, bits_this_run = 0;
    progress.start();
    while (!point.done && !bersim::finished(point.counts, frame_bits, o.rule)) {
      // Never more frames than the bit limit lets in; as many as keep
      // every worker busy for a fraction of a second between checkpoints.
      const std::uint64_t count = std::min(batch, (o.rule.max_bits - point.counts.bits) / frame_bits);
      errors.assign(std::size_t(count), 0);
      const auto t0 = Clock::now();
      if (turbo)
        bersim::run_turbo_frames(turbo_workers, o.seed, ebn0[p], sigma, point.counts.frames, count,
                                 unsigned(team.rank()), unsigned(team.size()), errors);
      else
        bersim::run_frames(workers, o.seed, ebn0[p], sigma, point.counts.frames, count, unsigned(team.rank()),
                           unsigned(team.size()), errors);
      const double computed = seconds_since(t0);
      // The wait for the slowest rank and the exchange itself, apart.
      const auto t1 = Clock::now();
      team.wait_all();
      const auto t2 = Clock::now();
      team.sum(errors);
      const double took = team.max(seconds_since(t0));
      waiting += std::chrono::duration<double>(t2 - t1).count(), combining += seconds_since(t2);
      batches += 1, working += computed;
      const std::uint64_t before = point.counts.bits;
      point.done = bersim::accumulate(point.counts, errors, frame_bits, o.rule);
      bits_this_run += point.counts.bits - before;
      if (leader && !o.checkpoint.empty()) {
        if (std::string e = bersim::save_checkpoint(o.checkpoint, arguments, points); !e.empty()) {
          std::fprintf(stderr, "bersim: checkpoint %s cannot be written: %s\n", o.checkpoint.c_str(), e.c_str());
          status = 1;
        }
      }
      if (!team.all(status == 0)) return 1;
      progress.show(ebn0[p], point.counts, bits_this_run, o.rule);
      if (took < 0.25 && batch < (1u << 20)) batch *= 2;
      else if (took > 1.0 && batch > workers_total) batch /= 2;
    }
    point.done = true;
    progress.show(ebn0[p], point.counts, bits_this_run, o.rule, true);
    if (leader) {
      table_row(ebn0[p], point.counts);
      if (csv) csv_row(csv, ebn0[p], point.counts, bound_at(p), columns), std::fflush(csv);
      if (frames) {
        // The point's first frames again, on a worker of their own, in
        // frame order.
        const std::uint64_t count = std::min(o.frames_per_point, point.counts.frames);
        for (std::uint64_t f = 0; f < count; ++f) {
          recorder->run(o.seed, ebn0[p], sigma, f);
          std::fputs(bersim::frame_record(*recorder, ebn0[p], f, o.bit_order).c_str(), frames);
        }
        std::fflush(frames);
      }
    }
  }
  // What the ranks cost rank 0 per batch: waiting for the slowest rank
  // (uneven shares of the machine) and exchanging the counts.
  if (leader && team.size() > 1 && batches)
    std::printf("# %ld batches of %.3f s; per batch %.3f ms waiting for the slowest rank, %.3f ms exchanging counts\n",
                batches, working / double(batches), 1e3 * waiting / double(batches), 1e3 * combining / double(batches));
  if (!leader) return 0;
  if (!o.checkpoint.empty()) {
    if (std::string e = bersim::save_checkpoint(o.checkpoint, arguments, points); !e.empty()) {
      std::fprintf(stderr, "bersim: checkpoint %s cannot be written: %s\n", o.checkpoint.c_str(), e.c_str());
      status = 1;
    }
  }
  if (frames && (std::ferror(frames) | std::fclose(frames))) {
    std::fprintf(stderr, "bersim: --frames %s could not be written completely\n", o.frames.c_str());
    return 1;
  }
  if (csv && (std::ferror(csv) | std::fclose(csv))) {
    std::fprintf(stderr, "bersim: --csv %s could not be written completely\n", o.csv.c_str());
    return 1;
  }
  if (!o.plot.empty()) {
    // The plot reads the CSV file (the one asked for, or one of its own)
    // and the uncoded modulation's curve, which it draws for reference.
    Temporary_file data, reference;
    if (o.csv.empty() && data.make()) {
      csv_header(data.file());
      for (std::size_t p = 0; p < ebn0.size(); ++p)
        csv_row(data.file(), ebn0[p], points[p].counts, bound_at(p), columns);
    }
    if (reference.make()) write_reference(reference.file(), o.link, ebn0.front(), ebn0.back());
    if ((o.csv.empty() && !data.close()) || !reference.close()) {
      std::fprintf(stderr, "bersim: no temporary file for the plot's data\n");
      return 1;
    }
    char feedback[32] = "";
    if (o.code.feedback) std::snprintf(feedback, sizeof feedback, ", feedback %o", unsigned(o.code.feedback));
    const std::string distance =
        bound.values.empty() ? "" : ", d_free " + std::to_string(bound.free_distance);
    std::string title;
    if (turbo) {
      char t[200];
      std::snprintf(t, sizeof t, "LTE turbo K = %d (rate %d/%d), %d iterations, %s x %g, %s\n", o.turbo.K,
                    zu_turbo_code_k(turbo->get()), zu_turbo_code_n(turbo->get()), o.turbo.iterations,
                    o.turbo.algorithm == ZU_TURBO_LOG_MAP ? "log-MAP" : "max-log-MAP", o.turbo.scaling_used(),
                    o.turbo.arithmetic_used() == ZU_TURBO_INT16    ? "int16"
                    : o.turbo.arithmetic_used() == ZU_TURBO_DOUBLE ? "double"
                                                                   : "float");
      title = std::string(t) + kTurboLink;
    } else {
      int numerator, denominator;
      bersim::rate_fraction(o.link, c->k, c->n, numerator, denominator);
      title = "code " + bersim::code_text(o.code) + feedback + " (" + std::to_string(c->nb_states) +
              (c->nb_states == 1 ? " state" : " states") + distance + "), rate " + std::to_string(numerator) + "/" +
              std::to_string(denominator) + ", frames of " + std::to_string(o.frame) + " bits\n" +
              bersim::describe(o.link);
    }
    if (!run_plot(script, o.csv.empty() ? data.name() : o.csv, o.plot, title, reference.name(),
                  bersim::describe_uncoded(o.link))) {
      std::fprintf(stderr, "bersim: the plot %s could not be made\n", o.plot.c_str());
      return 1;
    }
  }
  return status;
}

}  // namespace

int main(int argc, char **argv) {
  bersim::Team team(&argc, &argv);
  int status = 1;
  // What the run cannot get ends it with one line, not an abort: counts
  // made without it could not be trusted. The checkpoint keeps what the
  // batches before it found.
  try {
    status = run(team, argc, argv);
  } catch (const std::bad_alloc &) {
    std::fprintf(stderr, "bersim: out of memory: use fewer --threads or a shorter --frame\n");
  } catch (const std::system_error &e) {
    std::fprintf(stderr, "bersim: the worker threads cannot be started (%s): use fewer --threads\n", e.what());
  }
  std::fflush(stdout);
  return status;
}
