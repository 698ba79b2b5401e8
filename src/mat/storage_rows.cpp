// The row array of a matrix: creation, release, slot count, insertion and
// deletion of rows, and the generic operations that only need element sizes.
// Rows are moved as handles; their elements never move here.
#include <cstdint>
#include <cstring>

#include "mat_storage.hpp"

namespace zu {

namespace {

// Slots hold pointers, so the row array has one slot size whatever the element type.
constexpr std::size_t kHandle = sizeof(void *);

// The row array is itself a vector: its length is the matrix height and its capacity the slot
// count. The slots still have to be filled.
void **new_row_array(idx_t h, idx_t hmax) { return static_cast<void **>(vec_alloc(kHandle, h, hmax)); }

// Releases rows[from .. to-1].
void free_rows(void **rows, idx_t from, idx_t to) {
  for (idx_t i = from; i < to; i++) vec_free(rows[i]);
}

// Fills rows[from .. to-1] with fresh rows; on failure makes none.
bool make_rows(void **rows, idx_t from, idx_t to, std::size_t es, idx_t w, idx_t wmax) {
  return vec_alloc_many(rows + from, to - from, es, w, wmax);
}

}  // namespace

void **mat_alloc(std::size_t elem_size, idx_t h, idx_t w, idx_t hmax, idx_t wmax) {
  h = std::max<idx_t>(h, 0);
  w = std::max<idx_t>(w, 0);
  // At least one slot is kept, so row 0 exists even at height 0 and still tells the width and
  // element size. h = 0, w = 3 gives one spare row of length 3.
  hmax = std::max<idx_t>(std::max<idx_t>(hmax, h), 1);
  wmax = std::max(wmax, w);
  void **m = new_row_array(h, hmax);
  if (!m) return nullptr;
  if (!make_rows(m, 0, hmax, elem_size, w, wmax)) {
    // make_rows left no rows behind, so only the array is released.
    vec_free(m);
    return nullptr;
  }
  return m;
}

void mat_free(void **m) {
  if (!m) return;
  // Runs to the slot count, not the height, because spare slots own rows too.
  free_rows(m, 0, height_max(m));
  vec_free(m);
}

void **rows_set_height_max(void **m, idx_t hmax) {
  idx_t nh = hmax <= 0 ? 1 : hmax;
  idx_t h = height(m), old = height_max(m);
  // Live rows are never cut off: asking for 2 slots at height 5 returns m unchanged.
  if (h >= nh) return m;
  void **n = new_row_array(h, nh);
  if (!n) return nullptr;
  // Copies spare handles as well as live ones, as far as both arrays reach.
  std::memcpy(n, m, kHandle * std::size_t(std::min(old, nh)));
  if (nh > old) {
    // New slots get rows as long as row 0 is now, with no spare capacity.
    idx_t w = width(m);
    if (!make_rows(n, old, nh, row_element_size(m), w, w)) {
      // Releases the new array alone; the rows it points to still belong to m, which stays usable.
      vec_free(n);
      return nullptr;
    }
  } else {
    free_rows(m, nh, old);
  }
  vec_free(m);
  return n;
}

void **rows_set_height(void **m, idx_t h) {
  h = std::max<idx_t>(h, 0);
  if (h > height(m)) {
    m = rows_set_height_max(m, h);
    if (!m) return nullptr;
  }
  header(m).length = h;
  return m;
}

void **rows_insert(void **m, idx_t pos, void *v) {
  idx_t h = height(m);
  if (h + 1 > height_max(m)) {
    // Computed in 64 bits because 4 * h can overflow. A full matrix of 3 rows grows to 5 slots.
    std::int64_t grown = std::int64_t(4) * h / 3 + 1;
    void **n = rows_set_height_max(m, idx_t(std::min<std::int64_t>(grown, INT32_MAX)));
    if (!n) return nullptr;
    m = n;
  }
  vec_free(m[h]);  // the spare row the new one displaces
  // At height 3 and pos 1, the handles in slots 1 and 2 move to 2 and 3; memmove allows the
  // overlap.
  std::memmove(m + pos + 1, m + pos, kHandle * std::size_t(h - pos));
  m[pos] = v;
  header(m).length = h + 1;
  return m;
}

void **rows_delete(void **m, idx_t pos) {
  idx_t h = height(m);
  if (h <= 0) return m;
  void *removed = m[pos];
  // At height 4 and pos 1, slots 2 and 3 move to 1 and 2, and the removed row then goes into slot
  // 3.
  std::memmove(m + pos, m + pos + 1, kHandle * std::size_t(h - pos - 1));
  m[h - 1] = removed;  // kept as the first spare row
  header(m).length = h - 1;
  return m;
}

void **rows_pop(void **m) {
  if (height(m) > 0) header(m).length -= 1;
  return m;
}

// The height comes from m2, so m1 needs at least as many row slots; its own height is not changed.
void **mat_copy_rows(void **m1, void **m2) {
  idx_t h = height(m2);
  for (idx_t i = 0; i < h; i++) __Vec_copy(m1[i], m2[i]);
  return m1;
}

void **mat_clone_rows(void **m) {
  // Spare capacity is not cloned: the maxima are the current sizes.
  void **c = mat_alloc(row_element_size(m), height(m), width(m), height(m), width(m));
  return c ? mat_copy_rows(c, m) : c;
}

bool mat_eq_bytes(void **m1, void **m2) {
  idx_t h = height(m1);
  if (h != height(m2)) return false;
  for (idx_t i = 0; i < h; i++) {
    const Vec_header_t &a = header(m1[i]), &b = header(m2[i]);
    if (a.length != b.length || a.element_size != b.element_size) return false;
    std::size_t bytes = std::size_t(a.length) * a.element_size;
    // Bytes are compared, not values: 0.0 and -0.0 differ, while NaNs with equal bits match.
    if (bytes > 0 && std::memcmp(m1[i], m2[i], bytes) != 0) return false;
  }
  return true;
}

void mat_set_col_bytes(void **m, idx_t c, const void *v) {
  std::size_t es = row_element_size(m);
  c = resolve_end(c, width(m));
  idx_t h = height(m);
  const unsigned char *src = static_cast<const unsigned char *>(v);
  for (idx_t i = 0; i < h; i++)
    std::memcpy(static_cast<unsigned char *>(m[i]) + std::size_t(c) * es, src + std::size_t(i) * es, es);
}

}  // namespace zu

extern "C" {

Mat __Mat_new_alloc(size_t elem_size, idx_t h, idx_t w, idx_t hmax, idx_t wmax) {
  return zu::mat_alloc(elem_size, h, w, hmax, wmax);
}
Mat __Mat_new(size_t elem_size, idx_t h, idx_t w) { return zu::mat_alloc(elem_size, h, w, h, w); }
void __Mat_delete(Mat m) { zu::mat_free(m); }
Mat __Mat_copy(Mat m1, Mat m2) { return zu::mat_copy_rows(m1, m2); }
Mat Mat_clone(Mat m) { return zu::mat_clone_rows(m); }
int Mat_eq(Mat m1, Mat m2) { return zu::mat_eq_bytes(m1, m2); }
void Mat_set_col(Mat m, idx_t c, Vec v) { zu::mat_set_col_bytes(m, c, v); }

}  // extern "C"
