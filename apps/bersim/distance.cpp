// The catastrophic check and the union bound of bersim's code, from the
// library's distance search.
#include "distance.hpp"

#include <bit>
#include <cstdio>
#include <mutex>
#include <utility>

#include "theory.hpp"
#include "zu/convcode_distance.h"
#include "zu/diagnostics.h"
#include "zu/mat_storage.h"

namespace bersim {

namespace {

// Product-free polynomial arithmetic over GF(2), bit i the coefficient of
// x^i: the remainder of a by b, and the greatest common divisor.
unsigned gf2_mod(unsigned a, unsigned b) {
  // b must not be 0: its width would be 0, the shift would never go negative and the loop would
  // not end. Each round lines up the leading bit of b with that of a and clears it, so a gets
  // shorter until it is shorter than b. With a = 5 (x^2 + 1) and b = 3 (x + 1): 5 ^ 6 = 3, then 3
  // ^ 3 = 0, so b divides a.
  const int width = std::bit_width(b);
  for (int shift; (shift = std::bit_width(a) - width) >= 0;) a ^= b << shift;
  return a;
}

// Euclid's algorithm; the loop condition keeps a zero divisor out of gf2_mod. gf2_gcd(0, g) is g,
// so a fold over several polynomials may start from 0.
unsigned gf2_gcd(unsigned a, unsigned b) {
  while (b) a = gf2_mod(a, b), std::swap(a, b);
  return a;
}

// Runs f with the library's warnings caught: the text of the last one
// (after "<function>: ") instead of a line on stderr.
template <class F> std::string quietly(F f) {
  static std::mutex one_at_a_time;
  // Held until the old handler is back, since the installed one points at this call's own string.
  const std::lock_guard<std::mutex> hold(one_at_a_time);
  zu_diagnostic_handler_t old;
  void *old_context;
  zu_get_diagnostic_handler(&old, &old_context);
  std::string said;
  // The handler is a plain function and can't capture, so the string travels as its context; a
  // later message overwrites an earlier one.
  zu_set_diagnostic_handler(
      [](int, const char *message, void *context) { *static_cast<std::string *>(context) = message; }, &said);
  f();
  zu_set_diagnostic_handler(old, old_context);
  // Cuts at the first ": " only: "f: a: b" becomes "a: b".
  if (const auto colon = said.find(": "); colon != std::string::npos) said.erase(0, colon + 2);
  while (!said.empty() && said.back() == '\n') said.pop_back();
  return said;
}

}  // namespace

std::string catastrophe(const Code &code, const Code_polynomials &polys) {
  if (zu_convolutional_code_is_catastrophic(code.get()) != 1) return "";
  const std::string consequence = "so finitely many channel errors can cause infinitely many bit errors";
  if (polys.generators.size() == 1 && polys.feedback == 0) {
    unsigned common = 0;
    for (int g : polys.generators[0]) common = gf2_gcd(common, unsigned(g));
    // A factor x alone (an oldest register that no generator taps) is none.
    while (common && !(common & 1)) common >>= 1;
    // A constant 1 is no common factor, and 0 (all generators zero) names none; both fall through
    // to the general message. Generators 3 and 5 (octal) leave 3 here.
    if (common > 1) {
      char factor[16];
      std::snprintf(factor, sizeof factor, "%o", common);
      return "a catastrophic code: its generators share the factor " + std::string(factor) + " (octal), " +
             consequence;
    }
  }
  return "a catastrophic code: an input of infinite weight has an output of finite weight, " + consequence;
}

Union_bound union_bound(const Code &code, const std::vector<double> &ebn0_db, int terms,
                        const Pairwise_error &pairwise) {
  Union_bound bound;
  mat spectrum = nullptr;
  bound.why = quietly([&] { spectrum = zu_convolutional_code_distance_spectrum(code.get(), terms); });
  if (!spectrum) {
    if (bound.why.empty()) bound.why = "the library gave no distance spectrum";
    return bound;
  }
  // A warning that came with a usable spectrum is dropped, because callers read a non-empty `why`
  // as no bound.
  bound.why.clear();
  bound.terms = terms;
  bound.free_distance = int(spectrum[0][0]);
  for (double e : ebn0_db) {
    if (!pairwise) {
      bound.values.push_back(zu_convolutional_code_union_bound(code.get(), spectrum, e));
      continue;
    }
    double sum = 0;
    // Row 0 of the spectrum holds the distances d, row 2 their weights c_d.
    for (int j = 0; j < terms; ++j) sum += spectrum[2][j] * pairwise(int(spectrum[0][j]), e);
    bound.values.push_back(sum / code.get()->k);
  }
  mat_delete(spectrum);
  return bound;
}

Union_bound link_union_bound(const Code &code, const Link &link, const std::vector<double> &ebn0_db, int terms) {
  Union_bound none;
  const bool rayleigh = link.channel == Channel::rayleigh;
  // The first reason that applies is the one reported, so a punctured QAM link is refused for its
  // puncturing.
  if (!link.puncture.empty()) none.why = "the distance spectrum of the punctured code is not computed";
  else if (int(link.modulation) > 2) none.why = "the bound holds for BPSK and QPSK, whose bits are alike and independent";
  else if (link.channel == Channel::block_rayleigh) none.why = "no bound for block fading (one gain for every error event of a frame)";
  else if (rayleigh && link.modulation != Modulation::bpsk)
    none.why = "over Rayleigh fading the bound holds for BPSK (the bits of a QPSK symbol share its gain)";
  if (!none.why.empty()) return none;
  const double rate = double(code.get()->k) / code.get()->n;
  const int q = bits_per_symbol(link.modulation);
  Pairwise_error pairwise;
  // Hard decisions are tested first, so they take the crossover of either channel. Soft decisions
  // over Gaussian noise leave `pairwise` empty, which makes union_bound use the library's own
  // formula.
  if (link.hard)
    pairwise = [=](int d, double e) { return pairwise_error_hard(d, uncoded_ber(q, link.channel, e, rate)); };
  else if (rayleigh)
    pairwise = [=](int d, double e) { return pairwise_error_soft_rayleigh(d, e, rate); };
  return union_bound(code, ebn0_db, terms, pairwise);
}

}  // namespace bersim
