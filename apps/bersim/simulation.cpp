// bersim's simulation: codes from octal text, the frames of a batch on the
// workers, the stopping rule in frame order, and the error-count intervals
// (one frame itself is frame_worker.cpp's).
#include "simulation.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "worker_team.hpp"
#include "zu/mat_storage.h"

namespace bersim {

namespace {

// Sizes beyond which a simulation would not finish (or a table not fit):
// 2^20 states, 2^16 labels per step, 2^8 input symbols.
constexpr int kMaxMemory = 20, kMaxOutputs = 16, kMaxInputs = 8;

// Memory of one input line: the highest tap of its generators and the
// feedback, minus one (the rule of zu/convcode.h).
int line_memory(const std::vector<int> &line, int feedback) {
  unsigned all = unsigned(feedback);
  for (int g : line) all |= unsigned(g);
  return std::bit_width(all) - 1;
}

}  // namespace

std::string parse_octal(const std::string &text, int &value) {
  if (text.empty()) return "an empty polynomial";
  long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '7') return "\"" + text + "\" is not an octal number";
    v = v * 8 + (c - '0');
    if (v > (1LL << 30)) return "\"" + text + "\" has more than 30 taps";
  }
  value = int(v);
  return "";
}

std::string parse_code(const std::string &text, Code_polynomials &code) {
  code.generators.clear();
  std::vector<int> line;
  std::string word;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : ';';
    if (c == ',' || c == ';' || c == '/') {
      int g = 0;
      std::string e = parse_octal(word, g);
      if (!e.empty()) return "generator " + e;
      line.push_back(g);
      word.clear();
      if (c != ',') {
        if (!code.generators.empty() && line.size() != code.generators[0].size())
          return "every input line needs the same number of generators";
        code.generators.push_back(line);
        line.clear();
      }
    } else {
      word += c;
    }
  }
  return "";
}

std::string check_code(const Code_polynomials &code) {
  const std::size_t k = code.generators.size(), n = k ? code.generators[0].size() : 0;
  if (k < 1 || n < 1) return "a code needs at least one generator";
  if (k > std::size_t(kMaxInputs)) return "more than " + std::to_string(kMaxInputs) + " input lines";
  if (n > std::size_t(kMaxOutputs)) return "more than " + std::to_string(kMaxOutputs) + " outputs per step";
  if (n < k) return "fewer outputs than inputs per step";
  int memory = 0;
  for (std::size_t i = 0; i < k; ++i) {
    if (std::all_of(code.generators[i].begin(), code.generators[i].end(), [](int g) { return g == 0; }))
      return "the generators of input line " + std::to_string(i + 1) + " are all zero";
    memory += line_memory(code.generators[i], code.feedback);
  }
  for (std::size_t j = 0; j < n; ++j) {
    bool zero = true;
    for (std::size_t i = 0; i < k; ++i) zero = zero && code.generators[i][j] == 0;
    if (zero) return "generator " + std::to_string(j + 1) + " is zero: its output carries nothing";
  }
  if (memory > kMaxMemory)
    return "memory " + std::to_string(memory) + " is more than " + std::to_string(kMaxMemory) + " (2^" +
           std::to_string(memory) + " states)";
  return "";
}

std::string code_text(const Code_polynomials &code) {
  std::string s;
  char buf[16];
  for (std::size_t i = 0; i < code.generators.size(); ++i) {
    if (i) s += ';';
    for (std::size_t j = 0; j < code.generators[i].size(); ++j) {
      std::snprintf(buf, sizeof buf, j ? ",%o" : "%o", unsigned(code.generators[i][j]));
      s += buf;
    }
  }
  return s;
}

bool finished(const Counts &c, std::uint64_t frame_bits, const Stop_rule &rule) {
  return c.bits + frame_bits > rule.max_bits || c.bit_errors >= rule.max_bit_errors ||
         (rule.max_frame_errors && c.frame_errors >= rule.max_frame_errors);
}

bool accumulate(Counts &c, const std::vector<std::uint32_t> &bit_errors, std::uint64_t frame_bits,
                const Stop_rule &rule) {
  for (std::uint32_t e : bit_errors) {
    if (finished(c, frame_bits, rule)) return true;
    c.bits += frame_bits;
    c.bit_errors += e;
    c.frames += 1;
    c.frame_errors += e > 0;
    c.bit_error_squares += double(e) * double(e);
  }
  return finished(c, frame_bits, rule);
}

Code::Code(const Code_polynomials &polys) {
  const int k = int(polys.generators.size()), n = int(polys.generators[0].size());
  imat g = imat_new(k, n);
  tail_ = 0;
  for (int i = 0; i < k; ++i) {
    for (int j = 0; j < n; ++j) g[i][j] = polys.generators[std::size_t(i)][std::size_t(j)];
    tail_ = std::max(tail_, line_memory(polys.generators[std::size_t(i)], polys.feedback));
  }
  code_ = zu_convolutional_code_new(g, polys.feedback);
  imat_delete(g);
  // Every frame ends in state 0 (see Frame_worker::run): the decoder may
  // rule out the other end states.
  if (code_)
    for (int s = 1; s < code_->nb_states; ++s) code_->end_metrics[s] = -HUGE_VAL;
}

std::string Code::ambiguity() const {
  const int inputs = code_->nb_inputs;
  std::vector<int> seen(std::size_t(code_->nb_outputs), -1);
  for (int s = 0; s < code_->nb_states; ++s) {
    for (int u = 0; u < inputs; ++u) {
      const int l = code_->output[u][s];
      if (seen[std::size_t(l)] >= 0 && seen[std::size_t(l)] / inputs == s)
        return "inputs " + std::to_string(seen[std::size_t(l)] % inputs) + " and " + std::to_string(u) +
               " leave state " + std::to_string(s) + " with the same label " + std::to_string(l) +
               ": the decoder cannot tell them apart";
      seen[std::size_t(l)] = s * inputs + u;
    }
  }
  return "";
}

Code::~Code() { zu_convolutional_code_delete(code_); }

void frame_key(std::uint32_t seed, double ebn0_db, std::uint64_t frame, std::uint32_t key[4]) {
  key[0] = seed;
  key[1] = std::uint32_t(frame);
  key[2] = std::uint32_t(frame >> 32);
  key[3] = std::uint32_t(std::int32_t(std::llround(ebn0_db * 1000.0)));
}

void draw_frame_bits(zu_generator_t *g, std::uint32_t seed, double ebn0_db, std::uint64_t frame, unsigned char *bits,
                     int n) {
  std::uint32_t key[4];
  frame_key(seed, ebn0_db, frame, key);
  zu_generator_seed_by_array(g, key, 4);
  std::uint32_t word = 0;
  for (int i = 0; i < n; ++i) {
    if (i % 32 == 0) word = zu_generator_int32(g);
    bits[i] = (word >> (31 - i % 32)) & 1u;
  }
}

void run_frames(std::vector<Frame_worker *> &workers, std::uint32_t seed, double ebn0_db, double sigma,
                std::uint64_t first, std::uint64_t count, unsigned offset, unsigned stride,
                std::vector<std::uint32_t> &errors) {
  errors.resize(std::size_t(count));
  Frame_claims claims(count, offset, stride);
  run_team(
      workers,
      [&](Frame_worker *w) {
        for (std::uint64_t j; claims.claim(&j, 1);) errors[j] = w->run(seed, ebn0_db, sigma, first + j);
      },
      [&] { claims.stop(); });
}

namespace {

// The regularized lower incomplete gamma function P(a, x), a > 0: by its
// series below x = a + 1, by its continued fraction (modified Lentz) above.
double gamma_p(double a, double x) {
  if (x <= 0) return 0.0;
  const double front = std::exp(-x + a * std::log(x) - std::lgamma(a));
  if (x < a + 1) {
    double term = 1.0 / a, sum = term;
    for (int n = 1; n < 100000 && term > sum * 1e-16; ++n) sum += term *= x / (a + n);
    return std::min(1.0, sum * front);
  }
  const double tiny = 1e-300;
  double b = x + 1 - a, c = 1 / tiny, d = 1 / b, h = d;
  for (int i = 1; i < 100000; ++i) {
    const double an = -i * (i - a);
    b += 2;
    d = an * d + b;
    if (std::fabs(d) < tiny) d = tiny;
    c = b + an / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1 / d;
    h *= d * c;
    if (std::fabs(d * c - 1) < 1e-16) break;
  }
  return std::max(0.0, 1.0 - front * h);
}

// The p quantile of the gamma law of shape a (scale 1), by bisection.
double gamma_quantile(double a, double p) {
  double lo = 0.0, hi = a + 20.0 + 10.0 * std::sqrt(a);
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (gamma_p(a, mid) < p ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

// Wilson and Hilferty: the p quantile of chi-square with df degrees of
// freedom, z the normal quantile of p.
double chi2_quantile(double df, double z) {
  const double a = 2.0 / (9.0 * df), c = 1.0 - a + z * std::sqrt(a);
  return df * c * c * c;
}

}  // namespace

void poisson_limits(double count, double &low, double &high) {
  const double z = 1.959963984540054;
  if (count <= 0) {
    low = 0.0, high = -std::log(0.025);
  } else if (count <= 1000) {
    // Garwood: the means at which P(X >= n) and P(X <= n) are 0.025, the
    // gamma quantiles of shapes n and n + 1 (chi-square / 2).
    low = gamma_quantile(count, 0.025);
    high = gamma_quantile(count + 1, 0.975);
  } else {
    low = chi2_quantile(2.0 * count, -z) / 2.0;
    high = chi2_quantile(2.0 * count + 2.0, z) / 2.0;
  }
}

double effective_errors(const Counts &c) {
  if (c.bit_errors == 0) return 0.0;
  if (c.frames < 2) return 1.0;
  const double n = double(c.frames), s = double(c.bit_errors), p = s / double(c.bits);
  const double independent = p < 1 ? s / (1 - p) : HUGE_VAL;
  const double spread = (n * c.bit_error_squares - s * s) / (n - 1);  // N s^2
  if (!(spread > 0)) return independent;
  return std::min(independent, std::max(1.0, s * s / spread));
}

void rate_interval(const Counts &c, double &low, double &high) {
  if (c.frames == 0) {
    low = 0.0, high = 1.0;
    return;
  }
  double l, h;
  if (c.bit_errors == 0) {
    // Without an error nothing tells how many bits a frame error takes;
    // the rate is at most the frame error rate, whose bound this is.
    poisson_limits(0, l, h);
    low = 0.0, high = std::min(1.0, h / double(c.frames));
    return;
  }
  const double n = effective_errors(c), per_event = double(c.bit_errors) / n;
  poisson_limits(n, l, h);
  low = l * per_event / double(c.bits);
  high = std::min(1.0, h * per_event / double(c.bits));
}

}  // namespace bersim
