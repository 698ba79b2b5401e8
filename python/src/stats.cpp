// Source statistics: entropies, histograms, Markov sources, generalized
// Gaussian laws and the Kullback-Leibler divergence.
#include <cmath>

#include "common.hpp"

namespace zupy {
namespace {

using DArr = py::array_t<double, py::array::c_style>;
using IArr = py::array_t<int, py::array::c_style>;

// A square matrix of transition probabilities, or the library's refusal.
double **square(py::handle P, OwnedMat &owner, const char *fn) {
  // The library matrix belongs to owner, not to the caller of this function, so owner has to be
  // declared first and kept for as long as the returned row pointers are read. The 2 makes input
  // accept two dimensions only; whether the matrix is square is left to the library calls.
  DArr a = input<double>(P, 2, fn);
  return to_mat(a, owner, fn);
}

}  // namespace

// The bindings that take arrays share one order: convert the arguments while the interpreter lock
// is held, compute in an inner block that may give the lock up, then report warnings and build the
// Python result once the block has closed. Nothing inside such a block may touch a Python object.
void bind_stats(py::module_ &m) {
  m.def(
      "entropy",
      [](py::object p) {
        DArr a = input<double>(p, 1, "zu.entropy: p");
        OwnedVec v;
        double *pv = to_vec(a, v, "zu.entropy: p");
        // Declared outside the block so that the result survives it: the closing brace takes the
        // interpreter lock back, and flush_warnings needs that lock because it can raise.
        double r;
        {
          const WithoutGil unlocked(a.size());
          r = entropy(pv);
        }
        flush_warnings();
        return r;
      },
      py::arg("p"),
      R"doc(Entropy in bits of the probability vector p (1-D).

Elements that are 0, negative or NaN count nothing; p is not normalised
(scipy.stats.entropy(p, base=2) normalises it first).)doc");
  m.def(
      "entropy_binary", [](double p) { return entropy_bin(p); }, py::arg("p"),
      "Entropy in bits of a binary source with probabilities p and 1 - p (0 outside (0, 1)).");
  m.def(
      "histogram",
      [](py::object symbols, int n) {
        IArr s = input<int>(symbols, 1, "zu.histogram: symbols");
        OwnedVec v, r;
        int *sv = to_vec(s, v, "zu.histogram: symbols");
        {
          const WithoutGil unlocked(s.size());
          // The result goes straight into its owner, so a throw from checked_result or from_vec
          // still releases it. The cast to int on the way out has to match the element type this
          // library call produces; histogram_normalized below yields doubles instead.
          r.v = histogram(n, sv);
        }
        checked_result(r.v, "zu.histogram");
        return from_vec(static_cast<int *>(r.v));
      },
      py::arg("symbols"), py::arg("n"),
      R"doc(Counts of the symbols 0 .. n-1 in `symbols` (1-D integers): an int32 array of n bins.

Symbols outside 0 .. n-1 are skipped, with a zu.LibraryWarning that counts
them; a negative n gives an empty result.)doc");
  m.def(
      "histogram_normalized",
      [](py::object symbols, int n) {
        IArr s = input<int>(symbols, 1, "zu.histogram_normalized: symbols");
        OwnedVec v, r;
        int *sv = to_vec(s, v, "zu.histogram_normalized: symbols");
        {
          const WithoutGil unlocked(s.size());
          r.v = histogram_normalized(n, sv);
        }
        checked_result(r.v, "zu.histogram_normalized");
        return from_vec(static_cast<double *>(r.v));
      },
      py::arg("symbols"), py::arg("n"),
      "Relative frequencies of the symbols 0 .. n-1 (each occurrence adds 1/len(symbols)): float64, n bins.");
  m.def(
      "histogram_cond",
      [](py::object symbols, int n) {
        IArr s = input<int>(symbols, 1, "zu.histogram_cond: symbols");
        OwnedVec v;
        OwnedMat r;
        int *sv = to_vec(s, v, "zu.histogram_cond: symbols");
        {
          // The work is the symbols plus the n x n table. The product is formed in ssize_t because
          // int would overflow: n = 50000 gives 2,500,000,000, above the int maximum of
          // 2,147,483,647. A negative n counts as 0.
          const WithoutGil unlocked(s.size() + py::ssize_t(n > 0 ? n : 0) * (n > 0 ? n : 0));
          r.m = histogram_cond(n, sv);
        }
        checked_result(r.m, "zu.histogram_cond");
        // A negative n gives a 0 x 0 array, and the copy loop below then does not run.
        auto out = empty<int>({n > 0 ? n : 0, n > 0 ? n : 0});
        int **rows = static_cast<int **>(r.m);
        // The library's matrix is a table of row pointers while the numpy array is one block, so
        // the copy goes row by row. With n = 2 the symbols 0, 1, 1 hold the transitions 0 to 1 and
        // 1 to 1, so row 1 reads 1 1 and row 0 stays zero.
        for (int i = 0; i < n; ++i) std::memcpy(out.mutable_data(i, 0), rows[i], std::size_t(n) * sizeof(int));
        return out;
      },
      py::arg("symbols"), py::arg("n"),
      "Transition counts, n x n int32: element [j, i] counts symbol j right after symbol i (transitions "
      "with a symbol outside 0 .. n-1 are skipped, with a zu.LibraryWarning).");
  m.def(
      "markov_stationary",
      [](py::object P) {
        OwnedMat mp;
        double **p = square(P, mp, "zu.markov_stationary: P");
        OwnedVec r;
        {
          // At least 7 squarings of the matrix: n^3 each.
          const py::ssize_t n = Vec_length(p);
          // The argument is an estimate of the work, which decides whether giving up the lock is
          // worth it. With the limit of 2^14 that the Wavelet docstring names, a 13 x 13 matrix (7
          // * 2197 = 15,379) keeps the lock and a 14 x 14 one (7 * 2744 = 19,208) releases it.
          const WithoutGil unlocked(7 * n * n * n);
          r.v = markov_marg_pdf(p);
        }
        // Three outcomes are told apart here: a null pointer means memory ran out, vec_null marks
        // a refusal, and anything else is the distribution.
        if (!r.v) throw std::bad_alloc();
        if (r.v == vec_null) {
          // vec_null is a marker and not a vector made for this call, so the owner must forget it
          // before raise_refusal throws; otherwise its destructor would try to release the marker.
          r.v = nullptr;
          raise_refusal("zu.markov_stationary: the matrix is not square");
        }
        flush_warnings();
        return from_vec(static_cast<double *>(r.v));
      },
      py::arg("P"),
      R"doc(Stationary distribution of the Markov chain with column-stochastic P
(P[j, i] = probability of moving from i to j): the row sums of P squared
until its columns agree (at least to the power 128). A matrix that is not
square raises ValueError; one that is not column-stochastic, or whose powers
do not converge (a periodic chain), gives a warning with the result.)doc");
  m.def(
      "entropy_markov",
      [](py::object P) {
        OwnedMat mp;
        double **p = square(P, mp, "zu.entropy_markov: P");
        double r;
        {
          const py::ssize_t n = Vec_length(p);
          const WithoutGil unlocked(7 * n * n * n);
          r = entropy_markov(p);
        }
        // A double has no spare value for a refusal, so one is recognised by NaN together with a
        // pending warning. NaN alone is returned as the result. The test has to come before
        // flush_warnings, which empties the evidence.
        if (std::isnan(r) && !pending_warnings().empty()) raise_refusal("zu.entropy_markov: refused");
        flush_warnings();
        return r;
      },
      py::arg("P"), "Entropy rate in bits of the Markov chain with column-stochastic P.");
  m.def(
      "gg_pdf",
      [](py::object x, double scale, double shape) {
        // The lambda borrows scale and shape by reference, which holds because vector_result has
        // finished with it by the time it returns the array.
        return vector_result<double, double>(x, "zu.gg_pdf: x", "zu.gg_pdf",
                                             [&](double *xv) { return source_pdf_GG(xv, scale, shape); });
      },
      py::arg("x"), py::arg("scale"), py::arg("shape"),
      "Generalized Gaussian distribution over the symbol values x: exp(-(|x|/scale)^shape), normalised to sum 1.");
  m.def(
      "gg_fit",
      [](py::object h, py::object x, double scale, double shape) {
        DArr ha = input<double>(h, 1, "zu.gg_fit: h"), xa = input<double>(x, 1, "zu.gg_fit: x");
        // h and x are paired bin by bin, but each becomes a library vector with a length of its
        // own, so the agreement is checked here while both sizes are at hand.
        if (ha.size() != xa.size()) throw py::value_error("zu.gg_fit: h and x must have the same length");
        OwnedVec hv, xv;
        double *hp = to_vec(ha, hv, "zu.gg_fit: h"), *xp = to_vec(xa, xv, "zu.gg_fit: x");
        {
          // A descent of many steps, each over the whole histogram: real
          // work at any size.
          py::gil_scoped_release unlocked;
          // scale and shape are read as the starting point and overwritten with the fit. They are
          // this call's own copies, so the caller's values do not change and the new ones travel
          // back in the tuple.
          source_estim_GG_from_histo(hp, xp, &scale, &shape);
        }
        flush_warnings();
        return py::make_tuple(scale, shape);
      },
      py::arg("h"), py::arg("x"), py::arg("scale"), py::arg("shape"),
      R"doc(Fits a generalized Gaussian law to the histogram h (relative frequencies)
over the symbol values x, starting from (scale, shape), by the library's
gradient descent on the Kullback-Leibler divergence. Returns (scale, shape).)doc");
  m.def(
      "kl_distance",
      [](py::object h, py::object q) {
        DArr ha = input<double>(h, 1, "zu.kl_distance: h"), qa = input<double>(q, 1, "zu.kl_distance: q");
        // The lengths need not be equal, since the sum runs over h: 3 bins of h against 5 of q are
        // accepted, 5 against 3 are refused because h would need entries q does not have.
        if (qa.size() < ha.size()) throw py::value_error("zu.kl_distance: q must be at least as long as h");
        OwnedVec hv, qv;
        double *hp = to_vec(ha, hv, "zu.kl_distance: h"), *qp = to_vec(qa, qv, "zu.kl_distance: q");
        double r;
        {
          const WithoutGil unlocked(ha.size());
          r = vec_distance_kullback_leibler(hp, qp);
        }
        flush_warnings();
        return r;
      },
      py::arg("h"), py::arg("q"),
      "Kullback-Leibler divergence of h from q in bits (q below the smallest normal double counts as that).");
}

}  // namespace zupy
