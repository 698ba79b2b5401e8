// What the code's distances say before any frame is sent: whether it is
// catastrophic (then refused), and the union bound on its bit error rate
// from its distance spectrum, drawn beside the simulated points.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "simulation.hpp"

namespace bersim {

// Empty, or why the code is refused: catastrophic (the library's check),
// with the generators' common factor named for a feedforward rate-1/n code.
std::string catastrophe(const Code &code, const Code_polynomials &polys);

// The union bound of soft-decision decoding at each Eb/N0, from the first
// `terms` terms of the code's distance spectrum:
//   P_b <= (1/k) sum over d of c_d Q(sqrt(2 d R Eb/N0)),  R = k/n.
// Without a spectrum (an encoder whose counts are infinite, a search past
// the library's budget) `values` is empty and `why` says so.
// With `pairwise` given, P_b <= (1/k) sum over d of c_d pairwise(d, Eb/N0):
// the bound of another channel or of hard decisions (theory.hpp).
struct Union_bound {
  std::vector<double> values;
  int free_distance = 0, terms = 0;
  std::string why;
};
using Pairwise_error = std::function<double(int d, double ebn0_db)>;
Union_bound union_bound(const Code &code, const std::vector<double> &ebn0_db, int terms,
                        const Pairwise_error &pairwise = {});

// The union bound of the link's decoding: soft decisions over Gaussian
// noise (BPSK, or Gray QPSK, two BPSK axes), soft decisions of BPSK over
// fast Rayleigh fading, and hard decisions where the coded bits are
// independent binary symmetric channels (BPSK and QPSK over Gaussian noise,
// BPSK over fast Rayleigh fading) of crossover the uncoded error rate of a
// coded bit (theory.hpp), each at the code's rate k/n. Tail-biting frames
// take the bound of the terminated code, which long frames approach. None
// (values empty, `why` says why) for a punctured code (its spectrum is not
// that of the code), QAM beyond QPSK (its bits are neither alike nor
// independent), block fading (one gain for every event of a frame) and
// QPSK over Rayleigh fading (the bits of a symbol share its gain).
Union_bound link_union_bound(const Code &code, const Link &link, const std::vector<double> &ebn0_db, int terms);

}  // namespace bersim
