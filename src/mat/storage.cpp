// Public entry points of matrix storage: one line per typed name; the logic
// lives in mat_storage.hpp (element-wise) and storage_rows.cpp (row array).
#include "mat_storage.hpp"

namespace {

// The double family and the integer families word the submatrix warnings
// differently; callers may match on either text, so both are kept.
const zu::SubmatrixTexts kMatTexts{
    "Upper row number %d is greater than bottom row %d. Returning an empty matrix.",
    "Left column %d greater than right column %d. Returning an empty matrix."};
// Serves both imat and bmat. The space before each full stop and the word "row" in the second text
// belong to what callers may match, so edit neither. Both %d places are filled from the bounds the
// caller passed in the wrong order.
const zu::SubmatrixTexts kIntTexts{
    "Upper row number %d is greater than bottom row %d . Return void matrix",
    "Left column %d greater than right row %d . Return void matrix"};

}  // namespace

extern "C" {

// ---- mat ----
mat mat_new_alloc(idx_t h, idx_t w, idx_t hmax, idx_t wmax) { return zu::mat_new<double>(h, w, hmax, wmax); }
// Without explicit maxima; use mat_new_alloc when rows or columns will be added later and the room
// should be reserved up front.
mat mat_new(idx_t h, idx_t w) { return zu::mat_new<double>(h, w); }
// Zero by zero is still a real matrix with a handle, which has to be released with mat_delete like
// any other.
mat mat_new_void(void) { return zu::mat_new<double>(0, 0); }
// The value passes through store first, so the shared fill code receives an element of the
// matrix's own type.
mat mat_new_set(double val, idx_t h, idx_t w) { return zu::mat_new_set(zu::store<double>(val), h, w); }
// Typed constants from zero and one let the same fill code serve complex elements, which have no
// plain literal 0 or 1.
mat mat_new_zeros(idx_t h, idx_t w) { return zu::mat_new_set(zu::zero<double>(), h, w); }
mat mat_new_ones(idx_t h, idx_t w) { return zu::mat_new_set(zu::one<double>(), h, w); }
// One size is enough because the result is square. The element type has to be spelled out here, as
// n says nothing about it.
mat mat_new_eye(idx_t n) { return zu::mat_new_eye<double>(n); }
// The element type is deduced from v, so none is named.
mat mat_new_diag(vec v) { return zu::mat_new_diag(v); }
// mat_free releases every slot of the row array, spare rows included, and then the array. Rows
// handed over by a push or an insert go with it and must not be deleted separately. A null matrix
// is ignored.
void mat_delete(mat m) { zu::mat_free(zu::untyped(m)); }
// Height is the length field in the header of the row array, so reading it costs no scan.
idx_t mat_height(mat m) { return zu::height(zu::untyped(m)); }
// Counts row slots, used and spare; it is the limit up to which rows_insert adds rows without a
// new array.
idx_t mat_height_max(mat m) { return zu::height_max(zu::untyped(m)); }
idx_t mat_width(mat m) { return zu::width(zu::untyped(m)); }
idx_t mat_width_max(mat m) { return zu::width_max(zu::untyped(m)); }
// Either side being zero is enough: three rows of width 0 are void as well.
int mat_is_void(mat m) { return zu::height(zu::untyped(m)) == 0 || zu::width(zu::untyped(m)) == 0; }
// A changed slot count means a new row array and the release of the old one (see
// rows_set_height_max), so carry on with the returned handle and drop m.
mat _mat_set_height_max(mat m, idx_t hmax) { return zu::set_height_max(m, hmax); }
// Lowering the height only rewrites the header; raising it builds a new row array in
// rows_set_height. The returned handle therefore replaces m.
mat _mat_set_height(mat m, idx_t h) { return zu::set_height(m, h); }
// The result can be dropped because going down to height 0 never needs a new row array. The rows
// stay behind as spares.
void mat_void(mat m) { zu::set_height(m, 0); }
// Width comes before height here, the reverse of mat_new. Both are idx_t, so the compiler will not
// notice swapped arguments.
mat _mat_init(mat m, const double *buf, idx_t w, idx_t h) { return zu::init_rows(m, buf, w, h); }
// A push is an insertion at the current height. The matrix keeps v itself, not a copy, so v then
// belongs to the matrix. Null means that the array could not grow; m and v are then unchanged and
// still belong to the caller.
mat __mat_push_row(mat m, vec v) { return zu::typed<double>(zu::rows_insert(zu::untyped(m), zu::height(zu::untyped(m)), v)); }
// The position goes to rows_insert unchecked and must lie in 0..height; position 0 shifts all the
// rows down by one.
mat __mat_ins_row(mat m, idx_t pos, vec v) { return zu::typed<double>(zu::rows_insert(zu::untyped(m), pos, v)); }
// Only the height drops. The row stays in its slot as a spare, so popping frees no memory.
mat __mat_pop_row(mat m) { return zu::typed<double>(zu::rows_pop(zu::untyped(m))); }
// The removed row is parked behind the last remaining one and is not released; the slot count
// stays the same.
mat __mat_del_row(mat m, idx_t pos) { return zu::typed<double>(zu::rows_delete(zu::untyped(m), pos)); }
mat mat_set(mat m, double val) { return zu::mat_set(m, zu::store<double>(val)); }
// Each corner is given row first, then column, in contrast to the width-first order of _mat_init.
mat mat_set_between(mat m, idx_t r1, idx_t c1, idx_t r2, idx_t c2, double val) { return zu::mat_set_between(m, r1, c1, r2, c2, zu::store<double>(val)); }
void mat_zeros(mat m) { zu::mat_set(m, zu::zero<double>()); }
void mat_ones(mat m) { zu::mat_set(m, zu::one<double>()); }
void mat_eye(mat m) { zu::mat_eye(m); }
void mat_diag(mat m, vec v) { zu::mat_diag(m, v); }
void mat_set_diag(mat m, vec v) { zu::mat_set_diag(m, v); }
vec mat_get_diag(mat m) { return zu::mat_get_diag(m); }
// The destination comes first, as in memcpy.
void mat_copy(mat dest, mat orig) { zu::mat_copy(dest, orig); }
mat mat_clone(mat m) { return zu::mat_clone(m); }
int mat_eq(mat m1, mat m2) { return zu::mat_eq(m1, m2); }
void mat_copy_row(vec v, mat m, idx_t r) { zu::mat_copy_row(v, m, r); }
// Hands out a new vector that the caller must release with vec_delete, or null when there is no
// room for it; mat_cov relies on both.
vec mat_get_row(mat m, idx_t r) { return zu::mat_get_row(m, r); }
void mat_copy_col(vec v, mat m, idx_t c) { zu::mat_copy_col(v, m, c); }
vec mat_get_col(mat m, idx_t c) { return zu::mat_get_col(m, c); }
void mat_set_col(mat m, idx_t c, vec v) { zu::mat_set_col(m, c, v); }
void mat_swap_rows(mat m, idx_t i, idx_t j) { zu::mat_swap_rows(m, i, j); }
void mat_swap_cols(mat m, idx_t i, idx_t j) { zu::mat_swap_cols(m, i, j); }
// Passes the wording of the double family; the integer and byte versions pass kIntTexts.
mat mat_get_submatrix(mat m, idx_t r1, idx_t c1, idx_t r2, idx_t c2) { return zu::mat_get_submatrix(m, r1, c1, r2, c2, kMatTexts); }
mat mat_set_submatrix(mat m, mat s, idx_t r, idx_t c) { return zu::mat_set_submatrix(m, s, r, c); }
mat _mat_transpose(mat m) { return zu::mat_transpose_in_place(m); }
mat mat_new_transpose(mat m) { return zu::mat_new_transpose(m); }
vec mat_to_vec(mat m) { return zu::mat_to_vec(m); }
// Only the width is given, so the number of rows has to follow from the length of v: 6 elements at
// width 3 fill 2 rows.
mat vec_to_mat(vec v, idx_t width) { return zu::vec_to_mat(v, width); }

// ---- imat ----
imat imat_new_alloc(idx_t h, idx_t w, idx_t hmax, idx_t wmax) { return zu::mat_new<int>(h, w, hmax, wmax); }
imat imat_new(idx_t h, idx_t w) { return zu::mat_new<int>(h, w); }
imat imat_new_void(void) { return zu::mat_new<int>(0, 0); }
imat imat_new_set(int val, idx_t h, idx_t w) { return zu::mat_new_set(zu::store<int>(val), h, w); }
imat imat_new_zeros(idx_t h, idx_t w) { return zu::mat_new_set(zu::zero<int>(), h, w); }
imat imat_new_ones(idx_t h, idx_t w) { return zu::mat_new_set(zu::one<int>(), h, w); }
imat imat_new_eye(idx_t n) { return zu::mat_new_eye<int>(n); }
imat imat_new_diag(ivec v) { return zu::mat_new_diag(v); }
// Releasing needs no element type, since rows are freed as plain handles; that is why the typed
// pointer is stripped first.
void imat_delete(imat m) { zu::mat_free(zu::untyped(m)); }
idx_t imat_height(imat m) { return zu::height(zu::untyped(m)); }
idx_t imat_height_max(imat m) { return zu::height_max(zu::untyped(m)); }
idx_t imat_width(imat m) { return zu::width(zu::untyped(m)); }
idx_t imat_width_max(imat m) { return zu::width_max(zu::untyped(m)); }
int imat_is_void(imat m) { return zu::height(zu::untyped(m)) == 0 || zu::width(zu::untyped(m)) == 0; }
imat _imat_set_height_max(imat m, idx_t hmax) { return zu::set_height_max(m, hmax); }
imat _imat_set_height(imat m, idx_t h) { return zu::set_height(m, h); }
// A matrix emptied this way keeps its slots, so it can be filled again by pushes without a new row
// array until they run out.
void imat_void(imat m) { zu::set_height(m, 0); }
imat _imat_init(imat m, const int *buf, idx_t w, idx_t h) { return zu::init_rows(m, buf, w, h); }
// The spare row in the slot that v takes is freed first, so a pointer kept to an earlier popped
// row is dead after the next push.
imat __imat_push_row(imat m, ivec v) { return zu::typed<int>(zu::rows_insert(zu::untyped(m), zu::height(zu::untyped(m)), v)); }
// v must not already be a row of this or another matrix: each matrix frees all its slots, and a
// shared row would be freed twice.
imat __imat_ins_row(imat m, idx_t pos, ivec v) { return zu::typed<int>(zu::rows_insert(zu::untyped(m), pos, v)); }
// Popping an empty matrix changes nothing, and the handle returned is the one passed in.
imat __imat_pop_row(imat m) { return zu::typed<int>(zu::rows_pop(zu::untyped(m))); }
imat __imat_del_row(imat m, idx_t pos) { return zu::typed<int>(zu::rows_delete(zu::untyped(m), pos)); }
imat imat_set(imat m, int val) { return zu::mat_set(m, zu::store<int>(val)); }
imat imat_set_between(imat m, idx_t r1, idx_t c1, idx_t r2, idx_t c2, int val) { return zu::mat_set_between(m, r1, c1, r2, c2, zu::store<int>(val)); }
void imat_zeros(imat m) { zu::mat_set(m, zu::zero<int>()); }
void imat_ones(imat m) { zu::mat_set(m, zu::one<int>()); }
void imat_eye(imat m) { zu::mat_eye(m); }
void imat_diag(imat m, ivec v) { zu::mat_diag(m, v); }
void imat_set_diag(imat m, ivec v) { zu::mat_set_diag(m, v); }
ivec imat_get_diag(imat m) { return zu::mat_get_diag(m); }
void imat_copy(imat dest, imat orig) { zu::mat_copy(dest, orig); }
imat imat_clone(imat m) { return zu::mat_clone(m); }
int imat_eq(imat m1, imat m2) { return zu::mat_eq(m1, m2); }
void imat_copy_row(ivec v, imat m, idx_t r) { zu::mat_copy_row(v, m, r); }
ivec imat_get_row(imat m, idx_t r) { return zu::mat_get_row(m, r); }
void imat_copy_col(ivec v, imat m, idx_t c) { zu::mat_copy_col(v, m, c); }
ivec imat_get_col(imat m, idx_t c) { return zu::mat_get_col(m, c); }
void imat_set_col(imat m, idx_t c, ivec v) { zu::mat_set_col(m, c, v); }
void imat_swap_rows(imat m, idx_t i, idx_t j) { zu::mat_swap_rows(m, i, j); }
void imat_swap_cols(imat m, idx_t i, idx_t j) { zu::mat_swap_cols(m, i, j); }
// Uses the integer wording, whose text differs from that of mat_get_submatrix even for the same
// bad bounds.
imat imat_get_submatrix(imat m, idx_t r1, idx_t c1, idx_t r2, idx_t c2) { return zu::mat_get_submatrix(m, r1, c1, r2, c2, kIntTexts); }
imat imat_set_submatrix(imat m, imat s, idx_t r, idx_t c) { return zu::mat_set_submatrix(m, s, r, c); }
imat _imat_transpose(imat m) { return zu::mat_transpose_in_place(m); }
imat imat_new_transpose(imat m) { return zu::mat_new_transpose(m); }
ivec imat_to_ivec(imat m) { return zu::mat_to_vec(m); }
imat ivec_to_imat(ivec v, idx_t width) { return zu::vec_to_mat(v, width); }

// ---- bmat ----
bmat bmat_new_alloc(idx_t h, idx_t w, idx_t hmax, idx_t wmax) { return zu::mat_new<byte>(h, w, hmax, wmax); }
bmat bmat_new(idx_t h, idx_t w) { return zu::mat_new<byte>(h, w); }
bmat bmat_new_void(void) { return zu::mat_new<byte>(0, 0); }
// The value arrives as an int and becomes a byte in store, before the fill starts, so the
// conversion happens once and not per element.
bmat bmat_new_set(int val, idx_t h, idx_t w) { return zu::mat_new_set(zu::store<byte>(val), h, w); }
bmat bmat_new_zeros(idx_t h, idx_t w) { return zu::mat_new_set(zu::zero<byte>(), h, w); }
bmat bmat_new_ones(idx_t h, idx_t w) { return zu::mat_new_set(zu::one<byte>(), h, w); }
bmat bmat_new_eye(idx_t n) { return zu::mat_new_eye<byte>(n); }
bmat bmat_new_diag(bvec v) { return zu::mat_new_diag(v); }
void bmat_delete(bmat m) { zu::mat_free(zu::untyped(m)); }
idx_t bmat_height(bmat m) { return zu::height(zu::untyped(m)); }
idx_t bmat_height_max(bmat m) { return zu::height_max(zu::untyped(m)); }
idx_t bmat_width(bmat m) { return zu::width(zu::untyped(m)); }
idx_t bmat_width_max(bmat m) { return zu::width_max(zu::untyped(m)); }
int bmat_is_void(bmat m) { return zu::height(zu::untyped(m)) == 0 || zu::width(zu::untyped(m)) == 0; }
bmat _bmat_set_height_max(bmat m, idx_t hmax) { return zu::set_height_max(m, hmax); }
bmat _bmat_set_height(bmat m, idx_t h) { return zu::set_height(m, h); }
void bmat_void(bmat m) { zu::set_height(m, 0); }
bmat _bmat_init(bmat m, const byte *buf, idx_t w, idx_t h) { return zu::init_rows(m, buf, w, h); }
// When the slots are used up the array grows by about a third, so a run of pushes copies the
// handles only now and then.
bmat __bmat_push_row(bmat m, bvec v) { return zu::typed<byte>(zu::rows_insert(zu::untyped(m), zu::height(zu::untyped(m)), v)); }
bmat __bmat_ins_row(bmat m, idx_t pos, bvec v) { return zu::typed<byte>(zu::rows_insert(zu::untyped(m), pos, v)); }
bmat __bmat_pop_row(bmat m) { return zu::typed<byte>(zu::rows_pop(zu::untyped(m))); }
// Apart from an empty matrix, which is returned unchanged, pos must be a real row index, as
// rows_delete does not check it.
bmat __bmat_del_row(bmat m, idx_t pos) { return zu::typed<byte>(zu::rows_delete(zu::untyped(m), pos)); }
// Takes an int like bmat_new_set, and goes through the same conversion to a byte.
bmat bmat_set(bmat m, int val) { return zu::mat_set(m, zu::store<byte>(val)); }
bmat bmat_set_between(bmat m, idx_t r1, idx_t c1, idx_t r2, idx_t c2, int val) { return zu::mat_set_between(m, r1, c1, r2, c2, zu::store<byte>(val)); }
void bmat_zeros(bmat m) { zu::mat_set(m, zu::zero<byte>()); }
void bmat_ones(bmat m) { zu::mat_set(m, zu::one<byte>()); }
void bmat_eye(bmat m) { zu::mat_eye(m); }
void bmat_diag(bmat m, bvec v) { zu::mat_diag(m, v); }
void bmat_set_diag(bmat m, bvec v) { zu::mat_set_diag(m, v); }
bvec bmat_get_diag(bmat m) { return zu::mat_get_diag(m); }
void bmat_copy(bmat dest, bmat orig) { zu::mat_copy(dest, orig); }
bmat bmat_clone(bmat m) { return zu::mat_clone(m); }
int bmat_eq(bmat m1, bmat m2) { return zu::mat_eq(m1, m2); }
void bmat_copy_row(bvec v, bmat m, idx_t r) { zu::mat_copy_row(v, m, r); }
bvec bmat_get_row(bmat m, idx_t r) { return zu::mat_get_row(m, r); }
void bmat_copy_col(bvec v, bmat m, idx_t c) { zu::mat_copy_col(v, m, c); }
bvec bmat_get_col(bmat m, idx_t c) { return zu::mat_get_col(m, c); }
void bmat_set_col(bmat m, idx_t c, bvec v) { zu::mat_set_col(m, c, v); }
void bmat_swap_rows(bmat m, idx_t i, idx_t j) { zu::mat_swap_rows(m, i, j); }
void bmat_swap_cols(bmat m, idx_t i, idx_t j) { zu::mat_swap_cols(m, i, j); }
// Bytes share the integer wording of the warnings; there is no separate text for them.
bmat bmat_get_submatrix(bmat m, idx_t r1, idx_t c1, idx_t r2, idx_t c2) { return zu::mat_get_submatrix(m, r1, c1, r2, c2, kIntTexts); }
bmat bmat_set_submatrix(bmat m, bmat s, idx_t r, idx_t c) { return zu::mat_set_submatrix(m, s, r, c); }
bmat _bmat_transpose(bmat m) { return zu::mat_transpose_in_place(m); }
bmat bmat_new_transpose(bmat m) { return zu::mat_new_transpose(m); }
bvec bmat_to_bvec(bmat m) { return zu::mat_to_vec(m); }
bmat bvec_to_bmat(bvec v, idx_t width) { return zu::vec_to_mat(v, width); }

// ---- cmat ----
cmat cmat_new_alloc(idx_t h, idx_t w, idx_t hmax, idx_t wmax) { return zu::mat_new<cplx>(h, w, hmax, wmax); }
cmat cmat_new(idx_t h, idx_t w) { return zu::mat_new<cplx>(h, w); }
cmat cmat_new_void(void) { return zu::mat_new<cplx>(0, 0); }
cmat cmat_new_set(cplx val, idx_t h, idx_t w) { return zu::mat_new_set(zu::store<cplx>(val), h, w); }
// The same zero<cplx>() is the starting value of the complex sums in stats.cpp.
cmat cmat_new_zeros(idx_t h, idx_t w) { return zu::mat_new_set(zu::zero<cplx>(), h, w); }
cmat cmat_new_ones(idx_t h, idx_t w) { return zu::mat_new_set(zu::one<cplx>(), h, w); }
cmat cmat_new_eye(idx_t n) { return zu::mat_new_eye<cplx>(n); }
cmat cmat_new_diag(cvec v) { return zu::mat_new_diag(v); }
void cmat_delete(cmat m) { zu::mat_free(zu::untyped(m)); }
idx_t cmat_height(cmat m) { return zu::height(zu::untyped(m)); }
idx_t cmat_height_max(cmat m) { return zu::height_max(zu::untyped(m)); }
idx_t cmat_width(cmat m) { return zu::width(zu::untyped(m)); }
idx_t cmat_width_max(cmat m) { return zu::width_max(zu::untyped(m)); }
int cmat_is_void(cmat m) { return zu::height(zu::untyped(m)) == 0 || zu::width(zu::untyped(m)) == 0; }
cmat _cmat_set_height_max(cmat m, idx_t hmax) { return zu::set_height_max(m, hmax); }
cmat _cmat_set_height(cmat m, idx_t h) { return zu::set_height(m, h); }
void cmat_void(cmat m) { zu::set_height(m, 0); }
cmat _cmat_init(cmat m, const cplx *buf, idx_t w, idx_t h) { return zu::init_rows(m, buf, w, h); }
// The returned handle may differ from m after growth, and m is then already freed. Keep m until
// the result is known not to be null, or a failed push loses the matrix.
cmat __cmat_push_row(cmat m, cvec v) { return zu::typed<cplx>(zu::rows_insert(zu::untyped(m), zu::height(zu::untyped(m)), v)); }
// Shifting rows moves handles only, so wide complex rows cost no more to insert than byte rows.
cmat __cmat_ins_row(cmat m, idx_t pos, cvec v) { return zu::typed<cplx>(zu::rows_insert(zu::untyped(m), pos, v)); }
cmat __cmat_pop_row(cmat m) { return zu::typed<cplx>(zu::rows_pop(zu::untyped(m))); }
// Rows behind pos move up one place and keep their order, so indices held for them go down by 1.
cmat __cmat_del_row(cmat m, idx_t pos) { return zu::typed<cplx>(zu::rows_delete(zu::untyped(m), pos)); }
cmat cmat_set(cmat m, cplx val) { return zu::mat_set(m, zu::store<cplx>(val)); }
cmat cmat_set_between(cmat m, idx_t r1, idx_t c1, idx_t r2, idx_t c2, cplx val) { return zu::mat_set_between(m, r1, c1, r2, c2, zu::store<cplx>(val)); }
void cmat_zeros(cmat m) { zu::mat_set(m, zu::zero<cplx>()); }
void cmat_ones(cmat m) { zu::mat_set(m, zu::one<cplx>()); }
void cmat_eye(cmat m) { zu::mat_eye(m); }
void cmat_diag(cmat m, cvec v) { zu::mat_diag(m, v); }
void cmat_set_diag(cmat m, cvec v) { zu::mat_set_diag(m, v); }
cvec cmat_get_diag(cmat m) { return zu::mat_get_diag(m); }
void cmat_copy(cmat dest, cmat orig) { zu::mat_copy(dest, orig); }
cmat cmat_clone(cmat m) { return zu::mat_clone(m); }
int cmat_eq(cmat m1, cmat m2) { return zu::mat_eq(m1, m2); }
void cmat_copy_row(cvec v, cmat m, idx_t r) { zu::mat_copy_row(v, m, r); }
cvec cmat_get_row(cmat m, idx_t r) { return zu::mat_get_row(m, r); }
void cmat_copy_col(cvec v, cmat m, idx_t c) { zu::mat_copy_col(v, m, c); }
cvec cmat_get_col(cmat m, idx_t c) { return zu::mat_get_col(m, c); }
void cmat_set_col(cmat m, idx_t c, cvec v) { zu::mat_set_col(m, c, v); }
void cmat_swap_rows(cmat m, idx_t i, idx_t j) { zu::mat_swap_rows(m, i, j); }
void cmat_swap_cols(cmat m, idx_t i, idx_t j) { zu::mat_swap_cols(m, i, j); }
cvec cmat_to_cvec(cmat m) { return zu::mat_to_vec(m); }
cmat cvec_to_cmat(cvec v, idx_t width) { return zu::vec_to_mat(v, width); }

// ---- element-type conversions ----
imat mat_to_imat(mat m) { return zu::mat_convert<int>(m); }
// Lossless, as a double represents every 32-bit integer exactly. Only the target type is named;
// the source type follows from m.
mat imat_to_mat(imat m) { return zu::mat_convert<double>(m); }
mat bmat_to_mat(bmat m) { return zu::mat_convert<double>(m); }
// Widening a byte to an int keeps every value, so sums over the result have more room than in the
// byte matrix.
imat bmat_to_imat(bmat m) { return zu::mat_convert<int>(m); }

}  // extern "C"
