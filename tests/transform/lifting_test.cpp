// The line-lifting kernels at every vector level the machine runs: each must
// give, bit for bit, what the step-by-step reference gives for every column
// of a block, whatever the line length, the number of columns (tails that do
// not fill a vector register) and the scheme.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/at_level.hpp"
#include "transform/lifting.hpp"
#include "transform/wavelet_reference.hpp"

namespace {

namespace lf = zu::lifting;
using lf::index;
using lf::Norm;

// A custom scheme with three pairs, and one whose updates are negative
// zeros: they keep the sign of a zero sample only when the step reaches every
// vector lane as -0 (a broadcast that adds it to a zero vector makes it +0).
const double kThreePairSteps[] = {-0.75, 0.3, 0.5, 0.125, -1.25, 0.375};
const zu_wavelet_lifting_t kThreePairs = {6, 1.3, kThreePairSteps};
const double kZeroUpdateSteps[] = {-0.75, -0.0, 0.5, -0.0};
const zu_wavelet_lifting_t kZeroUpdates = {4, 0.9, kZeroUpdateSteps};

ref::Scheme as_ref(const zu_wavelet_lifting_t *l) {
  return {std::vector<double>(l->step, l->step + l->count), l->scale};
}

// N rows of c doubles, with signed zeros and large values among them.
std::vector<double> block(index N, index c, unsigned seed) {
  std::mt19937 g(seed);
  std::uniform_real_distribution<double> u(-300.0, 300.0);
  std::vector<double> x(std::size_t(N * c));
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = i % 17 == 3 ? -0.0 : i % 29 == 5 ? 1e300 : u(g);
  return x;
}

ref::Line column(const std::vector<double> &x, index N, index c, index j) {
  ref::Line v(static_cast<std::size_t>(N));
  for (index k = 0; k < N; ++k) v[std::size_t(k)] = x[std::size_t(k * c + j)];
  return v;
}

// Expected bands of one forward line: lift, then the low half times the
// scale and the high half normalised by the rule of R.
void reference_forward(Norm R, const ref::Scheme &sc, ref::Line v, ref::Line &a, ref::Line &d) {
  const std::size_t N = v.size();
  a.assign((N + 1) / 2, 0);
  d.assign(N / 2, 0);
  if (N == 1) {
    a[0] = v[0];
    return;
  }
  ref::lift(v, sc);
  const double inv = 1.0 / sc.scale;
  for (std::size_t k = 0; k < a.size(); ++k) a[k] = v[2 * k] * sc.scale;
  for (std::size_t k = 0; k < d.size(); ++k) d[k] = R == Norm::divide ? v[2 * k + 1] / sc.scale : v[2 * k + 1] * inv;
}

ref::Line reference_inverse(Norm R, const ref::Scheme &sc, const ref::Line &a, const ref::Line &d) {
  const std::size_t N = a.size() + d.size();
  if (N == 1) return a;
  const double inv = 1.0 / sc.scale;
  ref::Line v(N);
  for (std::size_t k = 0; k < a.size(); ++k) v[2 * k] = R == Norm::divide ? a[k] / sc.scale : a[k] * inv;
  for (std::size_t k = 0; k < d.size(); ++k) v[2 * k + 1] = d[k] * sc.scale;
  ref::unlift(v, sc);
  return v;
}

bool same_bits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

// Band rows of A low and D high rows of c doubles, as the row hooks see them.
struct Bands {
  index A, D, c;
  index next = 0;        // the row the next report must start at
  bool in_order = true;  // every report started where the last one ended
  // Copies rows [k0, k1) of both bands from `from` to `to`.
  void copy(const double *a_from, const double *d_from, double *a_to, double *d_to, index k0, index k1) {
    in_order = in_order && k0 == next && k1 <= A;
    next = k1;
    for (index k = k0; k < k1 && k < A; ++k) std::memcpy(a_to + k * c, a_from + k * c, sizeof(double) * c);
    for (index k = k0; k < k1 && k < D; ++k) std::memcpy(d_to + k * c, d_from + k * c, sizeof(double) * c);
  }
};

// What the forward hook reports is copied at once: rows must already be
// final then, so the copies must equal the bands at the end.
struct Snapshot : Bands {
  const double *a, *d;
  std::vector<double> a_at, d_at;
  static void note(void *ctx, index k0, index k1) {
    auto *s = static_cast<Snapshot *>(ctx);
    s->copy(s->a, s->d, s->a_at.data(), s->d_at.data(), k0, k1);
  }
};

// The inverse reads sources that hold NaN until the hook fills them, so a
// row read before it is announced spoils the result.
struct LazySource : Bands {
  const double *a, *d;
  double *a_src, *d_src;
  static void fill(void *ctx, index k0, index k1) {
    auto *s = static_cast<LazySource *>(ctx);
    s->copy(s->a, s->d, s->a_src, s->d_src, k0, k1);
  }
};

// The same line lifted in rings of ring_rows() rows: the forward's hook
// brings line rows into the rings, the inverse's hook bands rows; each
// kernel's other hook takes rows out, which must be final then. A ring
// smaller than the steps need lets a row overwrite one still in use.
struct RingLine {
  index N, A, D, c, ring;
  std::vector<double> a, d;  // the rings
  const double *x = nullptr, *a_in = nullptr, *d_in = nullptr;
  std::vector<double> a_out, d_out, y_out;
  index next_in = 0, next_out = 0;
  bool in_order = true;
  RingLine(index n, index cols, index r)
      : N(n), A((n + 1) / 2), D(n / 2), c(cols), ring(r), a(std::size_t(r * cols)), d(std::size_t(r * cols)),
        a_out(std::size_t(A * cols)), d_out(std::size_t(D * cols) + 1), y_out(std::size_t(n * cols)) {}
  double *slot(std::vector<double> &band, index k) { return band.data() + (k % ring) * c; }
  void row(double *to, const double *from) { std::memcpy(to, from, sizeof(double) * std::size_t(c)); }
  bool step(index &next, index k0, index k1) {
    in_order = in_order && k0 == next && k1 <= A;
    next = k1;
    return in_order;
  }
  static void bring_line(void *ctx, index k0, index k1) {
    auto *r = static_cast<RingLine *>(ctx);
    if (!r->step(r->next_in, k0, k1)) return;
    for (index k = k0; k < k1; ++k) {
      if (k < r->A) r->row(r->slot(r->a, k), r->x + 2 * k * r->c);
      if (k < r->D) r->row(r->slot(r->d, k), r->x + (2 * k + 1) * r->c);
    }
  }
  static void take_bands(void *ctx, index k0, index k1) {
    auto *r = static_cast<RingLine *>(ctx);
    if (!r->step(r->next_out, k0, k1)) return;
    for (index k = k0; k < k1; ++k) {
      if (k < r->A) r->row(r->a_out.data() + k * r->c, r->slot(r->a, k));
      if (k < r->D) r->row(r->d_out.data() + k * r->c, r->slot(r->d, k));
    }
  }
  static void bring_bands(void *ctx, index k0, index k1) {
    auto *r = static_cast<RingLine *>(ctx);
    if (!r->step(r->next_in, k0, k1)) return;
    for (index k = k0; k < k1; ++k) {
      if (k < r->A) r->row(r->slot(r->a, k), r->a_in + k * r->c);
      if (k < r->D) r->row(r->slot(r->d, k), r->d_in + k * r->c);
    }
  }
  static void take_line(void *ctx, index k0, index k1) {
    auto *r = static_cast<RingLine *>(ctx);
    if (!r->step(r->next_out, k0, k1)) return;
    for (index k = k0; k < k1; ++k) {
      if (k < r->A) r->row(r->y_out.data() + 2 * k * r->c, r->slot(r->a, k));
      if (k < r->D) r->row(r->y_out.data() + (2 * k + 1) * r->c, r->slot(r->d, k));
    }
  }
};

// Forward and inverse of x in rings; "" when they give the bands a, d and
// the line y of the whole-band runs bit for bit.
std::string check_rings(const lf::Kernel &w, int r, const lf::Scheme &sc, index N, index c,
                        const std::vector<double> &x, const std::vector<double> &a, const std::vector<double> &d,
                        const std::vector<double> &y) {
  RingLine f(N, c, lf::ring_rows(sc, c));
  f.x = x.data();
  w.forward_of[r](sc, nullptr, N, c, f.a.data(), f.d.data(), {RingLine::take_bands, &f}, {RingLine::bring_line, &f},
                  f.ring);
  if (!f.in_order || f.next_in != f.A || f.next_out != f.A) return "ring forward: rows out of order or not all";
  if (std::memcmp(f.a_out.data(), a.data(), sizeof(double) * std::size_t(f.A * c)) != 0 ||
      std::memcmp(f.d_out.data(), d.data(), sizeof(double) * std::size_t(f.D * c)) != 0)
    return "ring forward differs from whole bands";
  RingLine i(N, c, lf::ring_rows(sc, c));
  i.a_in = a.data();
  i.d_in = d.data();
  w.inverse_of[r](sc, i.a.data(), i.d.data(), i.a.data(), i.d.data(), N, c, nullptr, {RingLine::bring_bands, &i},
                  {RingLine::take_line, &i}, i.ring, nullptr);
  if (!i.in_order || i.next_in != i.A || i.next_out != i.A) return "ring inverse: rows out of order or not all";
  if (std::memcmp(i.y_out.data(), y.data(), sizeof(double) * std::size_t(N * c)) != 0)
    return "ring inverse differs from whole bands";
  // Again with the sources read where they lie: the low band cut in two
  // places at a column, each holding NaN where the other holds the band.
  struct Split {
    std::vector<double> left, right;
    const double *d;
    index c;
    static const double *low(void *ctx, index k, bool right_part) {
      auto *s = static_cast<Split *>(ctx);
      return (right_part ? s->right : s->left).data() + k * s->c;
    }
    static const double *high(void *ctx, index k) {
      auto *s = static_cast<Split *>(ctx);
      return s->d + k * s->c;
    }
  };
  for (index split : {index(0), c / 2, c}) {
    Split parts{a, a, d.data(), c};
    for (index k = 0; k < i.A; ++k)
      for (index j = 0; j < c; ++j) (j < split ? parts.right : parts.left)[std::size_t(k * c + j)] = std::nan("");
    const lf::Sources src{&parts, Split::low, Split::high, split};
    RingLine s(N, c, lf::ring_rows(sc, c));
    w.inverse_of[r](sc, s.a.data(), s.d.data(), s.a.data(), s.d.data(), N, c, nullptr, {}, {RingLine::take_line, &s},
                    s.ring, &src);
    if (!s.in_order || s.next_out != s.A) return "ring inverse from sources: rows out of order or not all";
    if (std::memcmp(s.y_out.data(), y.data(), sizeof(double) * std::size_t(N * c)) != 0)
      return "ring inverse from sources split at " + std::to_string(split) + " differs from whole bands";
  }
  return "";
}

// Runs every shape, scheme and norm through one kernel; "" when all agree.
std::string check_kernel(const lf::Kernel &w) {
  struct Shape {
    index N, c;
  };
  // Signals (c == 1) across the chunk of 1024 and tails of every vector
  // width up to 8; blocks with column counts that leave tails of every size,
  // one wide enough for the two-row chunks, and lines long enough for their
  // rings to wrap many times.
  const Shape shapes[] = {{1, 1},    {2, 1},  {3, 1},  {7, 1},  {8, 1}, {9, 1},   {2047, 1},
                          {2050, 1}, {1, 5},  {2, 3},  {5, 3},  {6, 5}, {9, 7},   {33, 9},
                          {4, 1025}, {11, 4}, {12, 8}, {13, 2}, {3, 1}, {64, 13}, {15, 1}, {16, 1},
                          {17, 1},   {31, 1}, {33, 1}, {23, 17}, {5, 15}, {6, 16}, {4, 24}, {7, 31},
                          {301, 9},  {57, 600}, {40, 2048}};
  const struct {
    const char *name;
    const zu_wavelet_lifting_t *lifting;
  } schemes[] = {{"5/3", zu_wavelet_lifting_53},
                 {"9/7", zu_wavelet_lifting_97},
                 {"three pairs", &kThreePairs},
                 {"zero updates", &kZeroUpdates}};
  unsigned seed = 1;
  for (const Shape &s : shapes)
    for (const auto &[name, l] : schemes)
      for (Norm R : {Norm::divide, Norm::reciprocal}) {
        const lf::Scheme sc = lf::scheme(l);
        const ref::Scheme rs = as_ref(l);
        const index A = (s.N + 1) / 2, D = s.N / 2;
        const std::vector<double> x = block(s.N, s.c, seed++);
        const std::size_t na = std::size_t(A * s.c), nd = std::size_t(D * s.c) + 1;
        std::vector<double> a(na), d(nd);
        const int r = R == Norm::divide ? 0 : 1;
        const std::string where = std::string(w.name) + " N=" + std::to_string(s.N) + " c=" +
                                  std::to_string(s.c) + " " + name +
                                  (r ? " reciprocal" : " divide");
        const double nan = std::nan("");
        Snapshot seen{{A, D, s.c}, a.data(), d.data(), std::vector<double>(na, nan), std::vector<double>(nd, nan)};
        w.forward_of[r](sc, x.data(), s.N, s.c, a.data(), d.data(), {Snapshot::note, &seen}, {}, 0);
        if (!seen.in_order || seen.next != A) return where + ": forward reported rows out of order or not all";
        if (std::memcmp(seen.a_at.data(), a.data(), sizeof(double) * A * s.c) != 0 ||
            std::memcmp(seen.d_at.data(), d.data(), sizeof(double) * D * s.c) != 0)
          return where + ": forward reported a row before it was final";
        // Inverse in place, as the 2D transform runs it, from sources the
        // hook fills just in time.
        std::vector<double> as(na, nan), ds(nd, nan), y(x.size());
        LazySource lazy{{A, D, s.c}, a.data(), d.data(), as.data(), ds.data()};
        w.inverse_of[r](sc, as.data(), ds.data(), as.data(), ds.data(), s.N, s.c, y.data(), {LazySource::fill, &lazy}, {},
                        0, nullptr);
        if (!lazy.in_order || lazy.next != A) return where + ": inverse asked for rows out of order or not all";
        if (const std::string e = check_rings(w, r, sc, s.N, s.c, x, a, d, y); !e.empty()) return where + ": " + e;
        for (index j = 0; j < s.c; ++j) {
          ref::Line ea, ed;
          reference_forward(R, rs, column(x, s.N, s.c, j), ea, ed);
          for (index k = 0; k < A; ++k)
            if (!same_bits(a[std::size_t(k * s.c + j)], ea[std::size_t(k)]))
              return where + ": forward low band, row " + std::to_string(k) + " column " + std::to_string(j);
          for (index k = 0; k < D; ++k)
            if (!same_bits(d[std::size_t(k * s.c + j)], ed[std::size_t(k)]))
              return where + ": forward high band, row " + std::to_string(k) + " column " + std::to_string(j);
          const ref::Line ex = reference_inverse(R, rs, ea, ed);
          for (index k = 0; k < s.N; ++k)
            if (!same_bits(y[std::size_t(k * s.c + j)], ex[std::size_t(k)]))
              return where + ": inverse, row " + std::to_string(k) + " column " + std::to_string(j);
        }
      }
  return "";
}

// Many lines lifted together must give each line's own lifting bit for
// bit: group sizes around every vector width, lengths that leave every
// tail, and schemes the grouped path takes and those it leaves to lines.
std::string check_lines(const lf::Kernel &w) {
  const index counts[] = {1, 2, 3, 4, 5, 8, 9, 17};
  const index lengths[] = {1, 2, 3, 5, 15, 16, 17, 31, 32, 33, 64, 301};
  const struct {
    const char *name;
    const zu_wavelet_lifting_t *lifting;
  } schemes[] = {{"5/3", zu_wavelet_lifting_53}, {"9/7", zu_wavelet_lifting_97}, {"three pairs", &kThreePairs}};
  unsigned seed = 7;
  for (index n : counts)
    for (index N : lengths)
      for (const auto &[name, l] : schemes)
        for (int r : {0, 1}) {
          const lf::Scheme sc = lf::scheme(l);
          const index A = (N + 1) / 2, D = N / 2;
          const std::string where = std::string(w.name) + " lines " + std::to_string(n) + " N=" + std::to_string(N) +
                                    " " + name + (r ? " reciprocal" : " divide");
          std::vector<std::vector<double>> x, lo, hi, back, elo, ehi, eback;
          std::vector<const double *> xp;
          std::vector<double *> lop, hip, backp;
          for (index i = 0; i < n; ++i) {
            x.push_back(block(N, 1, seed++));
            lo.emplace_back(std::size_t(A), 0.0), hi.emplace_back(std::size_t(D) + 1, 0.0);
            back.emplace_back(std::size_t(N), 0.0);
            elo.emplace_back(std::size_t(A)), ehi.emplace_back(std::size_t(D) + 1), eback.emplace_back(std::size_t(N));
            w.forward_of[r](sc, x[i].data(), N, 1, elo[i].data(), ehi[i].data(), {}, {}, 0);
            std::vector<double> a = elo[i], d = ehi[i];
            w.inverse_of[r](sc, a.data(), d.data(), a.data(), d.data(), N, 1, eback[i].data(), {}, {}, 0, nullptr);
          }
          for (index i = 0; i < n; ++i) {
            xp.push_back(x[i].data()), lop.push_back(lo[i].data()), hip.push_back(hi[i].data());
            backp.push_back(back[i].data());
          }
          w.forward_lines_of[r](sc, xp.data(), lop.data(), hip.data(), n, N);
          for (index i = 0; i < n; ++i)
            if (std::memcmp(lo[i].data(), elo[i].data(), sizeof(double) * A) != 0 ||
                std::memcmp(hi[i].data(), ehi[i].data(), sizeof(double) * D) != 0)
              return where + ": forward of line " + std::to_string(i);
          w.inverse_lines_of[r](sc, lop.data(), hip.data(), backp.data(), n, N);
          for (index i = 0; i < n; ++i)
            if (std::memcmp(back[i].data(), eback[i].data(), sizeof(double) * N) != 0)
              return where + ": inverse of line " + std::to_string(i);
        }
  return "";
}

// The kernel of each level the processor has, called directly and through
// the dispatch point capped at that level, which must choose it.
using LiftingKernels = zu_test::AtLevel;

TEST_P(LiftingKernels, MatchTheReference) {
  const lf::Kernel &k = lf::kernel_at(GetParam());
  EXPECT_STREQ(k.name, zu::cpu::name(GetParam()));
  EXPECT_EQ(check_kernel(k), "");
  EXPECT_EQ(check_lines(k), "");
}

TEST_P(LiftingKernels, AreWhatTheDispatchPointChooses) {
  const lf::Kernel &k = lf::kernel();
  EXPECT_EQ(&k, &lf::kernel_at(GetParam()));
  EXPECT_STREQ(lf::last_kernel(), zu::cpu::name(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LiftingKernels, zu_test::every_level(), zu_test::level_name);

}  // namespace
