// Matrix sums, means, extremes, norms, variance, covariance and
// normalisation. Sums start from zero and run rows in order, each row left to
// right (columns top to bottom), so double results are fixed to the last bit.
#include <cmath>
#include <limits>

#include "arith.hpp"
#include "zu/mat_arith.h"
#include "zu/vec_stats.h"

namespace zu {
namespace {

// Integer sums here wrap silently; only the row sums, which are ivec_sum,
// warn.
template <class E> E sum_all(E *const *m) {
  idx_t h = rows_of(m), w = cols_of(m);
  // An empty matrix never enters the loops and returns this zero.
  E s = zero<E>();
  for (idx_t i = 0; i < h; i++)
    for (idx_t j = 0; j < w; j++) s = Plus()(s, m[i][j]);
  return s;
}

// Picks the same position out of each row and adds from the top down; a matrix without rows gives
// zero.
template <class E> E col_sum(E *const *m, idx_t c) {
  idx_t h = rows_of(m);
  // Resolved once against the width, before the loop, so that every row is read at the same plain
  // index.
  c = resolve_end(c, cols_of(m));
  E s = zero<E>();
  for (idx_t i = 0; i < h; i++) s = Plus()(s, m[i][c]);
  return s;
}

// Calls col_sum once per column and keeps the totals in a new vector of length w. Returns null
// when that vector cannot be allocated.
template <class E> E *cols_sum(E *const *m) {
  idx_t w = cols_of(m);
  E *r = alloc<E>(w);
  if (!r) return r;
  for (idx_t j = 0; j < w; j++) r[j] = col_sum(m, j);
  return r;
}

// The summing function is a parameter, so each entry equals what the single-row call returns for
// that row. Adding up the entries can differ from mat_sum in the last bits, because (a+b)+(c+d)
// rounds differently from ((a+b)+c)+d.
template <class E, class RowSum> E *rows_sum(E *const *m, RowSum row_sum) {
  idx_t h = rows_of(m);
  E *r = alloc<E>(h);
  if (!r) return r;
  for (idx_t i = 0; i < h; i++) r[i] = row_sum(m[i]);
  return r;
}

// The type of the total, S, is separate from the element type: 300 diagonal bytes of 1 add up to
// 300 in an int, which a byte could not hold. Callers must name S, as no argument reveals it.
template <class S, class E> S diag_sum(E *const *m) {
  // The shorter side sets the length, so a matrix of 2 rows and 5 columns adds m[0][0] and
  // m[1][1].
  idx_t n = std::min(rows_of(m), cols_of(m));
  S s = zero<S>();
  for (idx_t i = 0; i < n; i++) s = Plus()(s, S(m[i][i]));
  return s;
}

// Both sides become double before the product, so 50000 by 50000 gives 2.5e9 instead of
// overflowing a 32-bit integer.
template <class E> double extent(E *const *m) { return double(rows_of(m)) * double(cols_of(m)); }

// Column-major search with strict improvement from the starting value.
template <bool Max, class E>
E extreme(E *const *m, idx_t rmin, idx_t rmax, idx_t cmin, idx_t cmax, idx_t *r, idx_t *c) {
  E best;
  // Doubles need the infinities: numeric_limits<double>::min() is the smallest positive normal
  // number, not the lowest value. Integers have no infinity and start from their own limits.
  if constexpr (std::is_same_v<E, double>)
    best = Max ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  else
    best = Max ? std::numeric_limits<E>::min() : std::numeric_limits<E>::max();
  // The column order decides ties: the maximum of {{1,5},{5,0}} is reported at row 1, column 0,
  // because column 0 is searched first.
  for (idx_t j = cmin; j < cmax; j++)
    for (idx_t i = rmin; i < rmax; i++) {
      E x = m[i][j];
      // Comparisons with NaN are false, so NaN elements are passed over.
      if (Max ? x > best : x < best) {
        best = x;
        *r = i;
        *c = j;
      }
    }
  // When the range is empty, or no element beats the starting value, that starting value is
  // returned and *r and *c stay unwritten.
  return best;
}

template <bool Max, class E> E extreme_all(E *const *m, idx_t *r, idx_t *c) {
  return extreme<Max>(m, 0, rows_of(m), 0, cols_of(m), r, c);
}
// Searches the one-column range from col to col + 1. The index is used as given, without the
// resolve_end step of the column sums, so it must lie in 0..width-1.
template <bool Max, class E> E extreme_col(E *const *m, idx_t col, idx_t *r) {
  // The search writes both indices; the one already known goes to a local that is dropped.
  idx_t c;
  return extreme<Max>(m, 0, rows_of(m), col, col + 1, r, &c);
}
// With a single row in range, ties go to the leftmost column. As in extreme_col, the index must
// already be a real one.
template <bool Max, class E> E extreme_row(E *const *m, idx_t row, idx_t *c) {
  idx_t r;
  return extreme<Max>(m, row, row + 1, 0, cols_of(m), &r, c);
}
template <bool Max, class E> E extreme_value(E *const *m) {
  idx_t r, c;
  return extreme_all<Max>(m, &r, &c);
}

}  // namespace
}  // namespace zu

extern "C" {

// ---- sums and means ----
double mat_sum(mat m) { return zu::sum_all(m); }
int imat_sum(imat m) { return zu::sum_all(m); }
cplx cmat_sum(cmat m) { return zu::sum_all(m); }

// A row is itself a vec, so the vector sum takes it directly once the index is resolved.
double mat_row_sum(mat m, idx_t r) { return vec_sum(m[zu::resolve_end(r, zu::rows_of(m))]); }
int imat_row_sum(imat m, idx_t r) { return ivec_sum(m[zu::resolve_end(r, zu::rows_of(m))]); }
cplx cmat_row_sum(cmat m, idx_t r) { return cvec_sum(m[zu::resolve_end(r, zu::rows_of(m))]); }

double mat_col_sum(mat m, idx_t c) { return zu::col_sum(m, c); }
int imat_col_sum(imat m, idx_t c) { return zu::col_sum(m, c); }
cplx cmat_col_sum(cmat m, idx_t c) { return zu::col_sum(m, c); }

vec mat_rows_sum(mat m) { return zu::rows_sum(m, vec_sum); }
ivec imat_rows_sum(imat m) { return zu::rows_sum(m, ivec_sum); }
cvec cmat_rows_sum(cmat m) { return zu::rows_sum(m, cvec_sum); }

vec mat_cols_sum(mat m) { return zu::cols_sum(m); }
ivec imat_cols_sum(imat m) { return zu::cols_sum(m); }
cvec cmat_cols_sum(cmat m) { return zu::cols_sum(m); }

double mat_diag_sum(mat m) { return zu::diag_sum<double>(m); }
int imat_diag_sum(imat m) { return zu::diag_sum<int>(m); }
int bmat_diag_sum(bmat m) { return zu::diag_sum<int>(m); }
cplx cmat_diag_sum(cmat m) { return zu::diag_sum<cplx>(m); }

// An empty matrix divides 0.0 by 0.0 and gives NaN.
double mat_mean(mat m) { return mat_sum(m) / zu::extent(m); }
double imat_mean(imat m) { return double(imat_sum(m)) / zu::extent(m); }
cplx cmat_mean(cmat m) {
  cplx s = cmat_sum(m);
  // One real count divides both parts: 2+4i and 4+0i sum to 6+4i, and the mean is 3+2i.
  double n = zu::extent(m);
  return cplx_new(s.r / n, s.i / n);
}

// ---- extremes ----
double mat_max_index_submatrix(mat m, idx_t rmin, idx_t rmax, idx_t cmin, idx_t cmax, idx_t *r, idx_t *c) {
  // Upper bounds are exclusive: rmin 1 and rmax 3 scan rows 1 and 2. Reported indices count from
  // the start of the whole matrix, and the bounds are not clamped.
  return zu::extreme<true>(m, rmin, rmax, cmin, cmax, r, c);
}
double mat_min_index_submatrix(mat m, idx_t rmin, idx_t rmax, idx_t cmin, idx_t cmax, idx_t *r, idx_t *c) {
  return zu::extreme<false>(m, rmin, rmax, cmin, cmax, r, c);
}
double mat_max(mat m) { return zu::extreme_value<true>(m); }
double mat_min(mat m) { return zu::extreme_value<false>(m); }
double mat_max_index(mat m, idx_t *r, idx_t *c) { return zu::extreme_all<true>(m, r, c); }
double mat_min_index(mat m, idx_t *r, idx_t *c) { return zu::extreme_all<false>(m, r, c); }
double mat_max_col_index(mat m, idx_t c, idx_t *r) { return zu::extreme_col<true>(m, c, r); }
double mat_min_col_index(mat m, idx_t c, idx_t *r) { return zu::extreme_col<false>(m, c, r); }
double mat_max_row_index(mat m, idx_t r, idx_t *c) { return zu::extreme_row<true>(m, r, c); }
double mat_min_row_index(mat m, idx_t r, idx_t *c) { return zu::extreme_row<false>(m, r, c); }

int imat_max_index_submatrix(imat m, idx_t rmin, idx_t rmax, idx_t cmin, idx_t cmax, idx_t *r, idx_t *c) {
  return zu::extreme<true>(m, rmin, rmax, cmin, cmax, r, c);
}
int imat_min_index_submatrix(imat m, idx_t rmin, idx_t rmax, idx_t cmin, idx_t cmax, idx_t *r, idx_t *c) {
  return zu::extreme<false>(m, rmin, rmax, cmin, cmax, r, c);
}
int imat_max(imat m) { return zu::extreme_value<true>(m); }
int imat_min(imat m) { return zu::extreme_value<false>(m); }
int imat_max_index(imat m, idx_t *r, idx_t *c) { return zu::extreme_all<true>(m, r, c); }
int imat_min_index(imat m, idx_t *r, idx_t *c) { return zu::extreme_all<false>(m, r, c); }
int imat_max_col_index(imat m, idx_t c, idx_t *r) { return zu::extreme_col<true>(m, c, r); }
int imat_min_col_index(imat m, idx_t c, idx_t *r) { return zu::extreme_col<false>(m, c, r); }
int imat_max_row_index(imat m, idx_t r, idx_t *c) { return zu::extreme_row<true>(m, r, c); }
int imat_min_row_index(imat m, idx_t r, idx_t *c) { return zu::extreme_row<false>(m, r, c); }

// ---- norms and statistics ----
double mat_norm_1(mat m) {
  idx_t h = zu::rows_of(m), w = zu::cols_of(m);
  // Lies below any sum of absolute values, so even an all-zero row replaces it. A matrix without
  // rows returns -1.
  double best = -1.0;
  for (idx_t i = 0; i < h; i++) {
    double s = 0.0;
    for (idx_t j = 0; j < w; j++) s += std::fabs(m[i][j]);
    // Keeps the largest row total: {{1,-2},{3,4}} has totals 3 and 7 and gives 7.
    if (s > best) best = s;
  }
  return best;
}

double mat_norm_inf(mat m) {
  idx_t h = zu::rows_of(m), w = zu::cols_of(m);
  double best = -1.0;
  for (idx_t j = 0; j < w; j++) {
    double s = 0.0;
    for (idx_t i = 0; i < h; i++) s += std::fabs(m[i][j]);
    // Here the totals run down the columns: {{1,-2},{3,4}} has 4 and 6 and gives 6.
    if (s > best) best = s;
  }
  return best;
}

double mat_variance(mat m) {
  idx_t h = zu::rows_of(m), w = zu::cols_of(m);
  double s1 = 0.0, s2 = 0.0, n = zu::extent(m);
  for (idx_t i = 0; i < h; i++)
    for (idx_t j = 0; j < w; j++) {
      double x = m[i][j];
      s1 += x;
      s2 += x * x;
    }
  // Sample variance from one pass: 1, 2, 3, 4 have s1 = 10 and s2 = 30, so (30 - 100/4) / 3 is
  // about 1.67. A single finite element ends in a division by n - 1 = 0.
  return (s2 - s1 * s1 / n) / (n - 1.0);
}

mat mat_cov(mat m) {
  idx_t h = zu::rows_of(m);
  // Each row is one variable, so h rows give an h by h result whatever the width.
  mat r = mat_new(h, h);
  if (!r) return r;
  for (idx_t i = 0; i < h; i++)
    for (idx_t j = 0; j < h; j++) {
      // Every pair gets its own two copies, released before the next pair, so at most two are held
      // at a time.
      vec a = mat_get_row(m, i), b = mat_get_row(m, j);
      if (!a || !b) {  // no room for the row copies (reported): no matrix
        vec_delete(a);
        vec_delete(b);
        mat_delete(r);
        return nullptr;
      }
      r[i][j] = vec_cov(a, b);
      vec_delete(a);
      vec_delete(b);
    }
  return r;
}

// ---- normalisation ----
void mat_normalize(mat m) {
  // The total must be taken before any element changes: {1,3} has total 4 and becomes {0.25,0.75}.
  double s = mat_sum(m);
  zu::each(m, [s](double x) { return x / s; });
}

void mat_cols_normalize(mat m, double nr) {
  idx_t h = zu::rows_of(m), w = zu::cols_of(m);
  for (idx_t j = 0; j < w; j++) {
    double s = 0.0;
    // fabs keeps pow defined, since a negative base with a fractional exponent gives NaN.
    for (idx_t i = 0; i < h; i++) s += std::pow(std::fabs(m[i][j]), nr);
    // The root turns the sum of powers into the norm, so nr must not be 0. With nr = 2 the column
    // {3,4} gives 25, then 5, and becomes {0.6,0.8}.
    double d = std::pow(s, 1.0 / nr);
    for (idx_t i = 0; i < h; i++) m[i][j] /= d;
  }
}

void mat_rows_normalize(mat m, double nr) {
  idx_t h = zu::rows_of(m);
  // Rows are contiguous vectors and can be normalised in place, whereas a column has to be
  // gathered across rows.
  for (idx_t i = 0; i < h; i++) vec_normalize(m[i], nr);
}

}  // extern "C"
