/*
 * hushmark-report — what a hushmark experiment found, as tables and plots.
 *
 *   hushmark-report [--csv FILE] [--summary FILE] [--plot FILE.png]
 *                   [--sheet FILE.png] PATH...
 *
 * A PATH is an experiment folder (every file of its _output/ is read) or a
 * log file. Every complete entry of every log counts; whatever cannot be read
 * (a file that is no log, an entry cut short by a killed session, a line that
 * makes no sense) is named on stderr, file and line, and left out. The report
 * writes only the files it is asked for, never into the experiment folders:
 *   --csv      one row per accepted picture
 *   --summary  per picture, subband and curve: observers, quartiles of both
 *              coefficients and of the noise amplitude in grey levels, and
 *              a 95 % bootstrap interval of its median over observers
 *              (the summary goes to stdout when no output is named)
 *   --plot     every picture and subband on one axis of noise amplitude, a
 *              marker per observer, the median and its interval (the
 *              extension picks PNG, SVG or PDF)
 *   --sheet    each picture unmarked, marked at the median observer's
 *              coefficients (the picture that observer's session saved,
 *              where it kept one), and the difference magnified
 * The noise amplitude needs the number of levels of each session's
 * transforms, which the log does not keep: it is read from the playlist in
 * the experiment folder (session_levels.hpp).
 * FILE "-" is stdout for --csv and --summary; any other FILE is written
 * exactly as named, and must be a regular file or nothing yet (a FIFO, a
 * device or a folder is refused, never waited on); a plot's extension must
 * be .png, .svg or .pdf. The plots are drawn by hushmark-report-plot.py
 * beside this program, with /usr/bin/python3 and matplotlib.
 *
 * Exit status 0 when the report was made; 1 when no log could be read or an
 * output could not be written; 2, before any work, when the command line is
 * wrong or names an output the report refuses.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "hushmark-report/log_reader.hpp"
#include "hushmark-report/median_interval.hpp"
#include "hushmark-report/names.hpp"
#include "hushmark-report/noise_level.hpp"
#include "hushmark-report/output_files.hpp"
#include "hushmark-report/picture.hpp"
#include "hushmark-report/session_levels.hpp"
#include "hushmark-report/tables.hpp"
#include "hushmark/input_files.hpp"

using namespace hushmark_report;
namespace fs = std::filesystem;

namespace {

const char *const kProgram = "hushmark-report";
const char *const kUsage =
    "usage: hushmark-report [--csv FILE] [--summary FILE] [--plot FILE.png] [--sheet FILE.png] PATH...\n"
    "  PATH       an experiment folder (its _output/ is read) or a hushmark log\n"
    "  --csv      one row per accepted picture\n"
    "  --summary  per picture, subband and curve (stdout when no output is named)\n"
    "  --plot     the noise amplitude per subband and observer (.png, .svg or .pdf)\n"
    "  --sheet    the pictures unmarked, marked at the median threshold, and the difference (.png, .svg or .pdf)\n";

struct Options {
  std::string csv, summary, plot, sheet;
  std::vector<std::string> paths;
};

void say(const std::string &line) { std::fprintf(stderr, "%s: %s\n", kProgram, line.c_str()); }

constexpr int kUsageError = 2;

bool parse_options(int argc, char *argv[], Options &o) {
  const std::pair<const char *, std::string *> named[] = {
      {"--csv", &o.csv}, {"--summary", &o.summary}, {"--plot", &o.plot}, {"--sheet", &o.sheet}};
  bool options_done = false;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (options_done || arg.empty() || arg[0] != '-' || arg == "-") {
      o.paths.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_done = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    }
    bool known = false;
    for (const auto &[name, value] : named) {
      const std::size_t n = std::strlen(name);
      if (arg == name) {
        if (k + 1 >= argc) {
          say(std::string(name) + " needs a file name");
          return false;
        }
        *value = argv[++k];
      } else if (arg.compare(0, n, name) == 0 && arg.size() > n && arg[n] == '=') {
        *value = arg.substr(n + 1);
      } else {
        continue;
      }
      known = true;
      if (value->empty()) {
        say(std::string(name) + " needs a file name");
        return false;
      }
    }
    if (!known) {
      say("unknown option " + arg);
      return false;
    }
  }
  if (o.paths.empty()) say("no experiment folder or log named");
  return !o.paths.empty();
}

// Every output named is one the report can write as asked, and no two name
// the same file (the second would replace the first); false, having said
// why, otherwise.
bool outputs_acceptable(const Options &o) {
  const struct {
    const char *option;
    const std::string &path;
    bool figure;
  } outputs[] = {{"--csv", o.csv, false}, {"--summary", o.summary, false}, {"--plot", o.plot, true},
                 {"--sheet", o.sheet, true}};
  std::map<std::string, const char *> named;
  for (const auto &out : outputs) {
    if (out.path.empty() || (out.path == "-" && !out.figure)) continue;
    std::string problem;
    if (!output_acceptable(out.path, out.figure, problem)) {
      const bool table_hint = !out.figure && problem == "not a regular file";
      say(std::string(out.option) + " " + out.path + ": " + problem + (table_hint ? " (- is standard output)" : ""));
      return false;
    }
    std::error_code failed;
    const fs::path absolute = fs::absolute(out.path, failed);
    const std::string file = failed ? "" : fs::weakly_canonical(absolute, failed).string();
    const auto [earlier, fresh] = named.emplace(failed || file.empty() ? out.path : file, out.option);
    if (!fresh) {
      say(std::string(out.option) + " " + out.path + ": " + earlier->second + " writes that file too");
      return false;
    }
  }
  return true;
}

// The logs a PATH names, each with the folder its pictures are read from.
struct LogFile {
  std::string path, folder;
};

void collect(const std::string &path, std::vector<LogFile> &logs) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    say("cannot read " + path + ": " + std::strerror(errno));
    return;
  }
  if (!S_ISDIR(st.st_mode)) {
    // A log lives in the _output folder of its experiment.
    const fs::path parent = fs::path(path).parent_path();
    const fs::path folder = parent.filename() == "_output" ? parent.parent_path() : parent;
    logs.push_back({path, folder.string()});
    return;
  }
  const std::string output = (fs::path(path) / "_output").string();
  std::error_code failed;
  std::vector<std::string> names;
  for (const fs::directory_entry &e : fs::directory_iterator(output, failed)) {
    const std::string name = e.path().filename().string();
    std::error_code ignored;
    if (name[0] != '.' && !e.is_directory(ignored)) names.push_back(name);
  }
  if (failed) {
    say("cannot read " + output + ": " + failed.message() + " (not an experiment folder?)");
    return;
  }
  std::sort(names.begin(), names.end());
  for (const std::string &name : names)
    logs.push_back({(fs::path(output) / name).lexically_normal().string(), path});
}

// Reads every log once, however many PATHs name it; the sessions come out in
// the order they ran.
LogSet read_logs(const std::vector<LogFile> &logs) {
  LogSet set;
  std::set<std::string> seen;
  for (const LogFile &log : logs) {
    std::error_code ignored;
    const std::string key = fs::weakly_canonical(log.path, ignored).string();
    if (!seen.insert(key.empty() ? log.path : key).second) continue;
    std::string reason;
    std::FILE *in = hushmark::open_regular_file(log.path.c_str(), reason);
    if (!in) {
      set.problems.push_back({log.path, 0, "cannot be read: " + reason});
      continue;
    }
    const std::size_t before = set.sessions.size();
    read_log(in, log.path, set);
    std::fclose(in);
    if (set.sessions.size() > before) set.sessions.back().folder = log.folder;
  }
  order_by_run(set);
  return set;
}

std::string picture_path(const LogSet &set, const Entry &e) {
  const std::string &folder = set.sessions[e.session].folder;
  return folder.empty() ? e.picture : (fs::path(folder) / e.picture).string();
}

// The noise amplitude of every entry, with the levels its session's
// transform had (0 where they are not known: NaN). Each picture is read
// once, and measured once per subband, levels and curve it was seen with.
std::vector<double> measure(const LogSet &set, const std::vector<int> &levels) {
  using Use = std::tuple<int, int, int, int>;  // levels, level, orientation, curve
  auto use_of = [&](std::size_t k) {
    const Entry &e = set.entries[k];
    return Use{levels[k], e.level, e.orientation, set.sessions[e.session].curve};
  };
  std::map<std::string, std::map<Use, NoiseEnergy>> pictures;
  for (std::size_t k = 0; k < set.entries.size(); ++k)
    if (levels[k] > 0) pictures[picture_path(set, set.entries[k])][use_of(k)] = {};
  for (auto &[path, uses] : pictures) {
    Planes planes;
    std::string problem;
    if (!load_planes(path, planes, problem)) {
      say("cannot read the picture " + path + ": " + problem + "; its noise amplitudes are left empty");
      continue;
    }
    for (auto &[use, energy] : uses) {
      const auto [nb_levels, level, orientation, curve] = use;
      energy = noise_energy(planes.Y, nb_levels, level, orientation, curve);
    }
  }
  std::vector<double> rms(set.entries.size(), std::numeric_limits<double>::quiet_NaN());
  for (std::size_t k = 0; k < set.entries.size(); ++k)
    if (levels[k] > 0)
      rms[k] = pictures[picture_path(set, set.entries[k])][use_of(k)].rms(set.entries[k].acoef, set.entries[k].bcoef);
  return rms;
}

template <class Write>
bool write_output(const std::string &path, Write &&write) {
  std::string reason;
  std::FILE *out = path == "-" ? stdout : create_output(path, reason);
  if (!out) {
    say("cannot write " + path + ": " + reason);
    return false;
  }
  errno = 0;
  write(out);
  const bool failed = std::ferror(out) != 0;
  if (out == stdout ? std::fflush(out) != 0 || failed : std::fclose(out) != 0 || failed) {
    say("cannot write " + path + ": " + std::strerror(errno ? errno : EIO));
    // What was written of it would pass for the whole.
    if (out != stdout) std::remove(path.c_str());
    return false;
  }
  return true;
}

// Tabs and line breaks of a name would break the plotting script's rows.
std::string tsv_field(std::string text) {
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
  return text;
}

std::string fmt(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

// The script beside this program.
std::string plot_script() {
  std::error_code failed;
  const fs::path self = fs::read_symlink("/proc/self/exe", failed);
  return (failed ? fs::path("hushmark-report-plot.py") : self.parent_path() / "hushmark-report-plot.py").string();
}

int run(const std::vector<std::string> &args) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    std::vector<char *> argv;
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    std::fprintf(stderr, "%s: cannot run %s: %s\n", kProgram, argv[0], std::strerror(errno));
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Writes the file `from` into `to` as write_output does.
bool copy_into(const std::string &from, const std::string &to) {
  std::FILE *in = std::fopen(from.c_str(), "rb");
  if (!in) {
    say("cannot read " + from + ": " + std::strerror(errno));
    return false;
  }
  bool read_failed = false;
  const bool written = write_output(to, [&](std::FILE *out) {
    char block[1 << 16];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;) std::fwrite(block, 1, n, out);
    read_failed = std::ferror(in) != 0;
  });
  std::fclose(in);
  if (read_failed) say("cannot read " + from);
  return written && !read_failed;
}

// Hands the numbers (and, for the sheet, the pictures as raw RGB bytes) to
// the plotting script through a private temporary folder, every name and
// statistic made here. The script draws the figures there too, and they are
// written into the files asked for here as the tables are: exactly as
// named, and a failed write is said.
bool draw(const Options &o, const LogSet &set, const std::vector<Group> &groups,
          const std::vector<Interval> &intervals, const std::vector<int> &levels, const std::vector<double> &rms) {
  std::error_code no_tmpdir;
  fs::path base = fs::temp_directory_path(no_tmpdir);  // TMPDIR, when it names a folder
  if (no_tmpdir) base = "/tmp";
  std::string tmp = (base / "hushmark-report-XXXXXX").string();
  if (!::mkdtemp(tmp.data())) {
    say("cannot make a temporary folder: " + std::string(std::strerror(errno)));
    return false;
  }
  const fs::path dir(tmp);
  bool ok = write_output((dir / "data.tsv").string(), [&](std::FILE *out) {
    const std::vector<std::string> observers = observer_labels(set);
    for (std::size_t s = 0; s < observers.size(); ++s)
      std::fprintf(out, "observer\t%zu\t%s\n", s, tsv_field(observers[s]).c_str());
    for (std::size_t g = 0; g < groups.size(); ++g) {
      const Group &group = groups[g];
      std::vector<double> values;
      for (std::size_t k : group.entries) values.push_back(rms[k]);
      std::fprintf(out, "group\t%zu\t%s\t%s\t%s\t%s\t%s\t%s\t%zu\n", g, tsv_field(group.picture).c_str(),
                   subband_name(group.level, group.orientation).c_str(), curve_name(group.curve).c_str(),
                   fmt(quartiles(values).median).c_str(), fmt(intervals[g].low).c_str(), fmt(intervals[g].high).c_str(),
                   group.observers);
      for (std::size_t k : group.entries)
        if (!std::isnan(rms[k]))
          std::fprintf(out, "value\t%zu\t%zu\t%s\n", g, set.entries[k].session, fmt(rms[k]).c_str());
    }
    if (o.sheet.empty()) return;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      const std::size_t median = median_entry(groups[g], rms);
      const Entry &e = set.entries[median];
      const double amplitude = rms[median];
      if (std::isnan(amplitude)) continue;
      Planes planes;
      std::string problem;
      if (!load_planes(picture_path(set, e), planes, problem)) continue;
      // The picture as the median observer accepted it, where their session
      // kept it; otherwise marked again here with their coefficients.
      std::string marked;
      const bool own = load_rgb_bytes(saved_picture_path(set.sessions[e.session], e), planes.width(),
                                      planes.height(), marked);
      if (!own) {
        mat luminance =
            marked_luminance(planes.Y, levels[median], e.level, e.orientation, groups[g].curve, e.acoef, e.bcoef, 0);
        if (!luminance) continue;
        marked = rgb_bytes(planes, luminance);
        mat_delete(luminance);
      }
      const std::string unmarked_file = (dir / ("u" + std::to_string(g) + ".rgb")).string();
      const std::string marked_file = (dir / ("m" + std::to_string(g) + ".rgb")).string();
      const bool saved = write_output(unmarked_file, [&](std::FILE *f) {
        const std::string b = rgb_bytes(planes, nullptr);
        std::fwrite(b.data(), 1, b.size(), f);
      }) && write_output(marked_file, [&](std::FILE *f) { std::fwrite(marked.data(), 1, marked.size(), f); });
      if (!saved) continue;
      std::fprintf(out, "sheet\t%zu\t%d\t%d\t%s\t%s\t%s\t%s\t%s\t%d\n", g, planes.width(), planes.height(),
                   unmarked_file.c_str(), marked_file.c_str(), e.acoef_text.c_str(), e.bcoef_text.c_str(),
                   fmt(amplitude).c_str(), own ? 1 : 0);
    }
  });
  if (ok) {
    const std::string python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    std::vector<std::string> args = {python, plot_script(), "--data", (dir / "data.tsv").string()};
    const std::string plot = (dir / ("plot." + figure_format(o.plot))).string();
    const std::string sheet = (dir / ("sheet." + figure_format(o.sheet))).string();
    if (!o.plot.empty()) args.insert(args.end(), {"--plot", plot});
    if (!o.sheet.empty()) args.insert(args.end(), {"--sheet", sheet});
    const int status = run(args);
    if (status != 0) {
      say("the plotting script " + args[1] + " failed (status " + std::to_string(status) + ")");
      ok = false;
    }
    if (ok && !o.plot.empty()) ok &= copy_into(plot, o.plot);
    if (ok && !o.sheet.empty()) ok &= copy_into(sheet, o.sheet);
  }
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return ok;
}

}  // namespace

int main(int argc, char *argv[]) {
  Options o;
  if (!parse_options(argc, argv, o)) {
    std::fputs(kUsage, stderr);
    return kUsageError;
  }
  if (!outputs_acceptable(o)) return kUsageError;
  std::vector<LogFile> logs;
  for (const std::string &path : o.paths) collect(path, logs);
  const LogSet set = read_logs(logs);
  for (const Problem &p : set.problems) say(describe(p));
  if (set.sessions.empty()) {
    say("no hushmark log could be read");
    return 1;
  }
  std::vector<Problem> unknown_levels;
  const std::vector<int> levels = marking_levels(set, unknown_levels);
  for (const Problem &p : unknown_levels) say(describe(p));
  const std::vector<double> rms = measure(set, levels);
  const std::vector<Group> groups = group_entries(set);
  const std::vector<Interval> intervals = median_intervals(groups, set, rms);

  bool ok = true;
  const bool any_output = !o.csv.empty() || !o.summary.empty() || !o.plot.empty() || !o.sheet.empty();
  if (!o.csv.empty()) ok &= write_output(o.csv, [&](std::FILE *out) { write_table(out, set, rms); });
  const std::string summary = any_output ? o.summary : "-";
  if (!summary.empty())
    ok &= write_output(summary, [&](std::FILE *out) { write_summary(out, set, groups, rms, intervals); });
  if (!o.plot.empty() || !o.sheet.empty()) ok &= draw(o, set, groups, intervals, levels, rms);
  return ok ? 0 : 1;
}
