// Parsing and checking bersim's options.
#include "options.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bersim {

// Reads the command line into an Options record, checks it, and writes it back as the one line
// that ties a checkpoint to its run. parse_options works in two stages: a loop takes the arguments
// one by one and checks each value alone, then the checks that involve several options run, so the
// options can come in any order. The code, the feedback and the frame length wait in local
// variables for that second stage. Errors come back as text, with the record then only partly
// filled in. points_of and the functions that write the line expect a record that parse_options
// has accepted, because it also brings equivalent settings to one form.
const char *const kUsage =
    "usage: bersim [options]\n"
    "Bit error rate of a convolutional code: soft- or hard-decision Viterbi or\n"
    "soft-in soft-out decoding, punctured or tail-biting frames, Gray-mapped BPSK to\n"
    "64-QAM over Gaussian noise or Rayleigh fading; every core, and every rank under\n"
    "mpirun.\n"
    "\n"
    "  --code G,G,...      generators in octal, one group of n per input line, lines\n"
    "                      separated by ';' or '/' (default 133,171)\n"
    "  --feedback F        feedback polynomial in octal (default 0: feedforward)\n"
    "  --ebn0 FROM:TO:STEP Eb/N0 points in dB (default 1:6:1)\n"
    "  --errors N          stop a point at N bit errors (default 200)\n"
    "  --frame-errors N    stop a point at N frame errors (default: no limit)\n"
    "  --bits N            send at most N data bits per point (default 1e7)\n"
    "  --frame N           data bits per frame, a tail follows (default 10000)\n"
    "  --tail-biting       no tail: each frame starts and ends in the state of its\n"
    "                      last inputs (feedforward codes, --decoder viterbi)\n"
    "  --wrap-passes N     decode tail-biting frames by at most N wrap-around passes\n"
    "                      (default 0: the exact search for the best tail-biting path)\n"
    "  --puncture P        send only the coded bits of pattern P: one row of 0s and 1s\n"
    "                      per generator column, rows separated by ',' (110,101), or\n"
    "                      for 133,171 the rate 2/3, 3/4 or 5/6 (IEEE 802.11a)\n"
    "  --modulation M      bpsk (default), qpsk, 16qam or 64qam, Gray-mapped\n"
    "  --channel C         awgn (default), rayleigh (a fading gain per symbol) or\n"
    "                      block-rayleigh (one per frame), the gains known\n"
    "  --demapper D        exact (default) or max-log bit LLRs of QAM symbols\n"
    "  --hard              decode the bits of the nearest points, not their LLRs\n"
    "  --decoder D         viterbi (default), log-map or max-log: the decoder whose\n"
    "                      decisions are counted (the soft-in soft-out ones take the\n"
    "                      signs of their a-posteriori LLRs)\n"
    "  --seed S            seed of every frame's random stream, 0 .. 4294967295 (default 1)\n"
    "  --threads N         worker threads per process (default: the cores, shared by\n"
    "                      the ranks on one machine)\n"
    "  --csv FILE          also write the results as CSV\n"
    "  --plot FILE.png     draw BER against Eb/N0 with 95 % intervals\n"
    "  --checkpoint FILE   save the counts after every batch; resume from FILE (one\n"
    "                      run at a time; a damaged FILE is refused)\n"
    "  --frames FILE       also write the first frames of every point: their data bits,\n"
    "                      coded bits sent, LLRs (or hard bits) received and decisions\n"
    "  --frames-per-point N  how many (default 1)\n"
    "  --bit-order O       the order of the bits of a step in FILE: library (default:\n"
    "                      the last generator's bit first) or common (the first's)\n"
    "  --progress          the live progress line even when stderr is not a terminal\n"
    "  --help, --version\n"
    "\n"
    "Turbo codes, iteratively decoded, in place of --code (BPSK over Gaussian noise,\n"
    "frames of K bits, each encoder's tail after them; Eb/N0 counts the K bits\n"
    "against every bit sent, tail included: rate K / (3K + 12)):\n"
    "  --turbo lte         the LTE code: 8-state (13, 15) constituents, QPP interleaver\n"
    "  --k K               block size, one of LTE's 188 from 40 to 6144 (default 6144)\n"
    "  --iterations I      decoder iterations (default 6)\n"
    "  --algorithm A       max-log (default) or log-map\n"
    "  --scaling S         extrinsic scaling (default 0.75 for max-log, 1 for log-map)\n"
    "  --arithmetic X      int16 (max-log only; the default for it), float (the\n"
    "                      default for log-map) or double\n"
    "  --crc 24a|24b       the last 24 of the K bits are the CRC of the others; the\n"
    "                      decoder stops on it\n"
    "  --early-stop        stop when two successive half-iterations agree\n"
    "  --rate 1/3|1/2      1/2: every other parity bit of each encoder (default 1/3)\n"
    "  With --turbo a point has no bit-error limit unless --errors sets one, stops at\n"
    "  100 frame errors unless --errors or --frame-errors is given, and at 1e9 bits\n"
    "  unless --bits says otherwise.\n";

namespace {

// A whole number in [lo, hi]: digits, or a number such as 1e9 that is whole.
bool parse_count(const std::string &text, double lo, double hi, std::uint64_t &out) {
  // strtoull and strtod would skip leading spaces and accept a sign, and strtoull turns "-1" into
  // a huge number, so these are refused first. The cast is needed because isspace is undefined for
  // negative char values.
  if (text.empty() || text[0] == '-' || text[0] == '+' || std::isspace(static_cast<unsigned char>(text[0])))
    return false;
  // The conversions set errno on overflow but do not clear it, so an old error would look like a
  // new one.
  errno = 0;
  char *end = nullptr;
  // Plain digits are converted as integers because a double holds only 53 bits: 9007199254740993
  // would come back as 9007199254740992. Only the range test goes through double.
  if (text.find_first_not_of("0123456789") == std::string::npos) {
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (errno || *end || double(v) < lo || double(v) > hi) return false;
    out = v;
    return true;
  }
  const double v = std::strtod(text.c_str(), &end);
  // Written as a negated range so that NaN fails too. The floor test lets "2.5e1" through as 25
  // and refuses "1.5".
  if (errno || *end || !(v >= lo && v <= hi) || v != std::floor(v)) return false;
  // The value fits because the largest limit passed in is 1e18, below 2^64.
  out = std::uint64_t(v);
  return true;
}

// Unlike parse_count this takes a sign, as an Eb/N0 can be negative. The empty text is refused up
// front, since strtod would return 0 for it with nothing left over. out is written even when the
// result is false.
bool parse_real(const std::string &text, double &out) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  char *end = nullptr;
  errno = 0;
  out = std::strtod(text.c_str(), &end);
  return !errno && !*end && std::isfinite(out);
}

std::string parse_range(const std::string &text, Options &o) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The end of the text counts as a last ':', so the final part is cut like the others. An empty
  // part, as in "1::2", is kept and then refused by parse_real.
  for (std::size_t i = 0; i <= text.size(); ++i)
    if (i == text.size() || text[i] == ':') parts.push_back(text.substr(start, i - start)), start = i + 1;
  // The third value is the default step: "1:6" means 1:6:1.
  double v[3] = {0, 0, 1};
  if (parts.size() > 3) return "--ebn0 takes FROM:TO:STEP, not \"" + text + "\"";
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (!parse_real(parts[i], v[i])) return "--ebn0 takes FROM:TO:STEP in dB, not \"" + text + "\"";
  // A single number is a range of one point: "3" becomes 3:3:1.
  if (parts.size() == 1) v[1] = v[0];
  // This has to come before the division below, and points_of divides by the step as well.
  if (!(v[2] > 0)) return "--ebn0 " + text + ": the step must be positive";
  if (v[1] < v[0]) return "--ebn0 " + text + ": the range is empty";
  if (std::fabs(v[0]) > 1000 || std::fabs(v[1]) > 1000) return "--ebn0 " + text + ": beyond +-1000 dB";
  // Bounds the list points_of will build; a tiny step such as 1e-9 would otherwise ask for
  // billions of points.
  if ((v[1] - v[0]) / v[2] > 10000) return "--ebn0 " + text + ": more than 10000 points";
  // Stored only after every check, so a refused range leaves the earlier one in place.
  o.ebn0_from = v[0], o.ebn0_to = v[1], o.ebn0_step = v[2];
  return "";
}

}  // namespace

// Stops at the first error. When an option with a value is repeated, the last one wins;
// parse_puncture clears the earlier pattern for that reason. A flag once given cannot be taken
// back.
std::string parse_options(int argc, char **argv, Options &o) {
  std::string code_text_given = "133,171", feedback_text = "0", puncture_text_given;
  bool preset = false;
  std::uint64_t frame = std::uint64_t(o.frame);
  std::vector<std::string> given, turbo_given;  // the other options given, and the turbo ones
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i], value;
    bool has_value = false;
    // Splits "--csv=a=b" at the first '=', so the value may contain more of them. has_value keeps
    // "--csv=", an empty value, apart from "--csv", which takes the next argument.
    if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos)
      value = arg.substr(eq + 1), arg = arg.substr(0, eq), has_value = true;
    // The loop goes on after --help and --version, so a wrong option elsewhere on the line is
    // still reported.
    if (arg == "--help" || arg == "-h") {
      o.help = true;
      continue;
    }
    if (arg == "--version") {
      o.version = true;
      continue;
    }
    // Handled ahead of the other turbo options because it takes no value; the branch below would
    // consume the next argument.
    if (arg == "--early-stop") {
      if (has_value) return arg + " takes no value";
      o.turbo.early_stop = true;
      turbo_given.push_back(arg);
      continue;
    }
    if (is_turbo_option(arg)) {
      if (!has_value) {
        if (i + 1 >= argc) return arg + " needs a value";
        value = argv[++i];
      }
      std::string e;
      parse_turbo_option(arg, value, o.turbo, e);
      if (!e.empty()) return e;
      turbo_given.push_back(arg);
      continue;
    }
    if (arg == "--progress" || arg == "--tail-biting" || arg == "--hard") {
      if (has_value) return arg + " takes no value";
      // The list serves the conflict check with --turbo, in which --progress has no part.
      if (arg != "--progress") given.push_back(arg);
      (arg == "--progress" ? o.progress : arg == "--hard" ? o.link.hard : o.link.tail_biting) = true;
      continue;
    }
    // Every name here needs a branch in the chain below. The chain's last else takes whatever is
    // left as --checkpoint, so a name added only here would overwrite the checkpoint file's name.
    static const char *const kValued[] = {"--code", "--feedback", "--ebn0", "--errors", "--frame-errors",
                                          "--bits", "--frame", "--seed", "--threads", "--csv",
                                          "--plot", "--checkpoint", "--decoder",
                                          "--modulation", "--channel", "--demapper", "--puncture",
                                          "--wrap-passes", "--frames", "--frames-per-point", "--bit-order"};
    bool known = false;
    for (const char *k : kValued) known = known || arg == k;
    if (!known) return "unknown option \"" + arg + "\" (bersim --help lists the options)";
    if (!has_value) {
      if (i + 1 >= argc) return arg + " needs a value";
      // The next argument is taken whatever it starts with, which is what lets "--ebn0 -2:4:1"
      // work.
      value = argv[++i];
    }
    std::uint64_t n = 0;
    // Parses value into n, or returns the message with the allowed range. n is set only on
    // success, so each branch below copies it only when the message is empty.
    const auto count = [&](double lo, double hi, std::string what) -> std::string {
      if (parse_count(value, lo, hi, n)) return "";
      char range[64];
      std::snprintf(range, sizeof range, " from %.0f to %.0f", lo, hi);
      return arg + " takes " + what + range + ", not \"" + value + "\"";
    };
    std::string e;
    given.push_back(arg);
    // The code and feedback texts are just kept here, because check_code judges the two together
    // after the loop.
    if (arg == "--code") code_text_given = value;
    else if (arg == "--feedback") feedback_text = value;
    else if (arg == "--ebn0") e = parse_range(value, o);
    else if (arg == "--errors") { if ((e = count(1, 1e18, "a number of bit errors")).empty()) o.rule.max_bit_errors = n; }
    else if (arg == "--frame-errors") { if ((e = count(1, 1e18, "a number of frame errors")).empty()) o.rule.max_frame_errors = n; }
    else if (arg == "--bits") { if ((e = count(1, 1e18, "a number of bits")).empty()) o.rule.max_bits = n; }
    else if (arg == "--frame") { if ((e = count(1, 1e7, "data bits per frame")).empty()) frame = n; }
    else if (arg == "--seed") { if ((e = count(0, 4294967295.0, "a seed")).empty()) o.seed = std::uint32_t(n); }
    else if (arg == "--threads") { if ((e = count(1, 1024, "a number of threads")).empty()) o.threads = unsigned(n); }
    else if (arg == "--wrap-passes") { if ((e = count(1, 100, "a number of passes")).empty()) o.link.wrap_passes = int(n); }
    else if (arg == "--frames-per-point") { if ((e = count(1, 1e6, "a number of frames")).empty()) o.frames_per_point = n; }
    else if (arg == "--bit-order") {
      if (!bit_order_named(value, o.bit_order)) e = "--bit-order takes library|common, not \"" + value + "\"";
    }
    else if (arg == "--decoder") {
      if (!decoder_named(value, o.link.decoder)) e = "--decoder takes " + decoder_names() + ", not \"" + value + "\"";
    }
    else if (arg == "--modulation") {
      if (!modulation_named(value, o.link.modulation))
        e = "--modulation takes " + modulation_names() + ", not \"" + value + "\"";
    }
    else if (arg == "--channel") {
      if (!channel_named(value, o.link.channel)) e = "--channel takes " + channel_names() + ", not \"" + value + "\"";
    }
    else if (arg == "--demapper") {
      if (!demapper_named(value, o.link.demapper))
        e = "--demapper takes " + demapper_names() + ", not \"" + value + "\"";
    }
    else if (arg == "--puncture") {
      if (std::string why = parse_puncture(value, o.link.puncture, preset); !why.empty())
        e = "--puncture " + value + ": " + why;
      // Kept for the message about presets after the loop, where value no longer exists.
      puncture_text_given = value;
    }
    else if (value.empty()) e = arg + " needs a file name";
    else if (arg == "--csv") o.csv = value;
    else if (arg == "--plot") o.plot = value;
    else if (arg == "--frames") o.frames = value;
    else o.checkpoint = value;
    // One exit for the whole chain. Its test for an empty value stands just before the file
    // options, so "--csv=" is refused, while the options above it judge their own values.
    if (!e.empty()) return e;
  }
  // Help and version skip the checks between options, so "--help --k 40" is no error even without
  // --turbo.
  if (o.help || o.version) return "";
  const auto was_given = [&](const char *name) { return std::find(given.begin(), given.end(), name) != given.end(); };
  // This can only be decided after the loop, since --k may come before --turbo. The message names
  // the first turbo option given.
  if (!o.turbo.on && !turbo_given.empty()) return turbo_given[0] + " needs --turbo lte";
  if (o.turbo.on) {
    // The turbo code brings its own frame, decoder and termination, over
    // BPSK and Gaussian noise.
    for (const char *conv : {"--code", "--feedback", "--frame", "--puncture", "--tail-biting", "--wrap-passes",
                             "--hard", "--decoder", "--modulation", "--channel", "--demapper", "--frames",
                             "--frames-per-point", "--bit-order"})
      if (was_given(conv)) return std::string(conv) + " and --turbo exclude each other";
    if (std::string e = check_turbo(o.turbo); !e.empty()) return e;
    // From here on the block size is the frame length, which the test of --bits below uses.
    o.frame = o.turbo.K;
    // Turbo codes err in frames of many bits: the frame errors count.
    if (!was_given("--errors")) o.rule.max_bit_errors = UINT64_MAX;
    // With neither limit given a point stops at 100 frame errors. With --errors alone the frame
    // limit stays at its default from Stop_rule, and with --frame-errors alone only the given
    // frame limit counts errors.
    if (!was_given("--errors") && !was_given("--frame-errors")) o.rule.max_frame_errors = 100;
    if (!was_given("--bits")) o.rule.max_bits = 1000000000;
    if (o.rule.max_bits < std::uint64_t(o.frame))
      return "--bits " + std::to_string(o.rule.max_bits) + " is less than one frame of " + std::to_string(o.frame) +
             " bits";
    // The turbo branch ends here with o.code unparsed, and result_arguments does not read it for a
    // turbo run.
    return "";
  }

  // The order matters: check_code needs both the generators and the feedback, and the sizes below
  // are read only from a code it has accepted.
  std::string e = parse_code(code_text_given, o.code);
  if (!e.empty()) return "--code " + code_text_given + ": " + e;
  e = parse_octal(feedback_text, o.code.feedback);
  if (!e.empty()) return "--feedback " + feedback_text + ": " + e;
  e = check_code(o.code);
  if (!e.empty()) return "--code " + code_text_given + ": " + e;
  const std::size_t k = o.code.generators.size(), n = o.code.generators[0].size();
  // Compares the code as parsed, not as typed. Feedback must be 0 too, because the preset patterns
  // belong to the feedforward code.
  if (preset && !(code_text(o.code) == "133,171" && o.code.feedback == 0))
    return "--puncture " + puncture_text_given + ": the preset rates are patterns of the code 133,171; give --code " +
           code_text(o.code) + " a pattern of " + std::to_string(n) + " rows";
  // Has to run before the pattern is simplified below: an all-ones pattern with the wrong number
  // of rows is then refused instead of silently dropped.
  e = check_link(o.link, int(k), int(n), o.code.feedback);
  if (!e.empty()) return e;
  // A pattern that sends every bit is no puncturing, and the demapper makes
  // no difference to BPSK (one point per bit value) nor
  // to hard decisions (the nearest point): one name for one set of counts.
  if (o.link.modulation == Modulation::bpsk || o.link.hard) o.link.demapper = Demapper::exact;
  // "11,11" leaves nothing out, so it is cleared and the run gets the same arguments line, and the
  // same checkpoint, as one without --puncture. For an empty pattern all_of is true and clearing
  // changes nothing.
  if (std::all_of(o.link.puncture.begin(), o.link.puncture.end(),
                  [](const std::vector<int> &r) { return std::count(r.begin(), r.end(), 0) == 0; }))
    o.link.puncture.clear();
  // Each step takes k bits, so a remainder would leave the last step incomplete: with k = 2, a
  // frame of 10001 bits is refused.
  if (frame % k) return "--frame " + std::to_string(frame) + " is not a multiple of the " + std::to_string(k) +
                        " input bits per step";
  // The cast loses nothing, as --frame is limited to 1e7.
  o.frame = int(frame);
  // The limit must leave room for at least one whole frame per point.
  if (o.rule.max_bits < frame)
    return "--bits " + std::to_string(o.rule.max_bits) + " is less than one frame of " + std::to_string(frame) +
           " bits";
  return "";
}

std::vector<double> points_of(const Options &o) {
  std::vector<double> p;
  // The small term makes up for rounding in the division. For 0:0.3:0.1 the quotient is
  // 2.9999999999999996, which floor would cut to 2 and so lose the point at 0.3; with it the count
  // is 4.
  const long count = long(std::floor((o.ebn0_to - o.ebn0_from) / o.ebn0_step + 1e-9)) + 1;
  // Each point is computed from its index instead of by adding the step repeatedly, so rounding
  // errors do not pile up along the range.
  for (long i = 0; i < count; ++i) p.push_back(o.ebn0_from + double(i) * o.ebn0_step);
  return p;
}

namespace {

// The options that define the counts, except those of the link.
std::string counting_arguments(const Options &o) {
  char buf[512];
  // 17 significant digits identify a double exactly, so two ranges that differ at all give
  // different lines. The feedback is printed in octal, as it is typed.
  std::snprintf(buf, sizeof buf, " --feedback %o --ebn0 %.17g:%.17g:%.17g --errors %llu --frame-errors %llu "
                "--bits %llu --frame %d --seed %u",
                unsigned(o.code.feedback), o.ebn0_from, o.ebn0_to, o.ebn0_step,
                (unsigned long long)o.rule.max_bit_errors, (unsigned long long)o.rule.max_frame_errors,
                (unsigned long long)o.rule.max_bits, o.frame, o.seed);
  // The code is joined on outside the buffer, so a long list of generators is not cut off.
  return "--code " + code_text(o.code) + buf;
}

}  // namespace

// The line is built from the parsed values in a fixed order, so neither the order nor the spelling
// of the options on the command line affects it.
std::string result_arguments(const Options &o) {
  if (o.turbo.on) {
    char buf[256];
    std::snprintf(buf, sizeof buf, " --ebn0 %.17g:%.17g:%.17g --errors %llu --frame-errors %llu --bits %llu --seed %u",
                  o.ebn0_from, o.ebn0_to, o.ebn0_step, (unsigned long long)o.rule.max_bit_errors,
                  (unsigned long long)o.rule.max_frame_errors, (unsigned long long)o.rule.max_bits, o.seed);
    return turbo_text(o.turbo) + buf;
  }
  const Link &l = o.link;
  // Modulation, channel and decoder are written even at their defaults, which sets this line apart
  // from the one former_result_arguments gives.
  std::string s = counting_arguments(o) + " --modulation " + name_of(l.modulation) + " --channel " +
                  name_of(l.channel) + " --decoder " + name_of(l.decoder);
  // From here on an option appears only when it differs from its default. This works because
  // parse_options has already reset a demapper that makes no difference and cleared a pattern that
  // sends everything.
  if (l.demapper != Demapper::exact) s += std::string(" --demapper ") + name_of(l.demapper);
  if (!l.puncture.empty()) s += " --puncture " + puncture_text(l);
  if (l.tail_biting) s += " --tail-biting";
  if (l.wrap_passes) s += " --wrap-passes " + std::to_string(l.wrap_passes);
  if (l.hard) s += " --hard";
  return s;
}

// The comparison covers every field of Link, the pattern included, so a single choice other than
// the default gives the empty string. A turbo run has no former line either.
std::string former_result_arguments(const Options &o) {
  return !o.turbo.on && o.link == Link{} ? counting_arguments(o) : "";
}

}  // namespace bersim
