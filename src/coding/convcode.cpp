// The convolutional code object: creation with its trellis tables, the
// shift-register step, the two encoders, the trellis look-ups and the
// destructor.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "coding/convcode.hpp"
#include "core/storage.hpp"
#include "mat/mat_storage.hpp"
#include "zu/diagnostics.h"

namespace {

using zu::convcode::line_memory;

// The largest k, n and M: 2^30 is the largest power of two an int holds.
constexpr int kMaxBits = 30;

// What one row of a table costs beside its elements: the hidden header in
// front of it and its handle in the row array.
constexpr double kRowBytes = 72;

// Bytes the tables of a code take (zu/convcode.h): next_state and input,
// 2^n rows of 2^M ints; output, 2^k rows of ints; branch_weights, 2^n rows of
// doubles; start_metrics and end_metrics, 2^M doubles each. Counted in
// doubles, which hold every such sum of powers of two exactly up to 2^53
// and never wrap.
double table_bytes(int k, int n, int M) {
  const double states = std::ldexp(1.0, M), labels = std::ldexp(1.0, n), inputs = std::ldexp(1.0, k);
  const double per_state = 2 * labels * sizeof(int) + inputs * sizeof(int) + labels * sizeof(double) + 2 * sizeof(double);
  return states * per_state + (3 * labels + inputs + 2) * kRowBytes;
}

void release_tables(zu_convolutional_code_t *c) {
  imat_delete(c->generators);
  vec_delete(c->start_metrics);
  vec_delete(c->end_metrics);
  mat_delete(c->branch_weights);
  imat_delete(c->next_state);
  imat_delete(c->input);
  imat_delete(c->output);
}

void convolutional_code_destructor(zu_object_t *object) {
  zu_convolutional_code_t *c = reinterpret_cast<zu_convolutional_code_t *>(object);
  release_tables(c);
  c->super_destructor(object);
}

// Sizes the code from its generator matrix: 0, or, after a warning, the
// errno of the refusal: EINVAL for a matrix that cannot make a code whose
// tables an int indexes, ENOMEM for tables beyond the budget.
int size_code(zu_convolutional_code_t *c, imat generators) {
  const char *me = "zu_convolutional_code_t_instanciate";
  c->k = zu::height(zu::untyped(generators));
  c->n = zu::width(zu::untyped(generators));
  if (c->k < 1 || c->k > kMaxBits) {
    zu_warning("%s: %d input bits per step, where 1 to %d are supported", me, c->k, kMaxBits);
    return EINVAL;
  }
  if (c->n > kMaxBits) {
    zu_warning("%s: %d output bits per step, where at most %d are supported", me, c->n, kMaxBits);
    return EINVAL;
  }
  int M = 0;
  for (int i = 0; i < c->k; i++) {
    const int m = line_memory(generators, i, c->feedback, c->n);
    if (m < 0) {
      zu_warning("%s: the generators of line %d and the feedback are all zero", me, i);
      return EINVAL;
    }
    M += m;
  }
  if (M > kMaxBits) {
    zu_warning("%s: memory %d, where at most %d is supported", me, M, kMaxBits);
    return EINVAL;
  }
  // Checked before anything is allocated: the allocator may grant far more
  // than the machine holds (the pages are only taken when the tables are
  // filled), and filling them then ends the process, or another one.
  const double bytes = table_bytes(c->k, c->n, M);
  if (bytes > double(ZU_CONVOLUTIONAL_CODE_MAX_TABLE_BYTES)) {
    zu_warning("%s: the tables of %d states and %d labels would take %.0f bytes, more than the %.0f allowed", me,
               1 << M, 1 << c->n, bytes, double(ZU_CONVOLUTIONAL_CODE_MAX_TABLE_BYTES));
    return ENOMEM;
  }
  c->memory = M;
  c->nb_states = 1 << M;
  c->nb_inputs = 1 << c->k;
  c->nb_outputs = 1 << c->n;
  return 0;
}

// The tables grow with 2^M: memory 30 asks for about 88 GiB. They are made
// one after the other and the first that cannot be made ends the creation,
// so that a refused code costs no more than the table that failed.
bool make_tables(zu_convolutional_code_t *c) {
  const idx_t S = c->nb_states;
  const bool made = (c->next_state = imat_new_set(NULL_INDEX, c->nb_outputs, S)) &&
                    (c->input = imat_new_set(NULL_INDEX, c->nb_outputs, S)) &&
                    (c->output = imat_new(c->nb_inputs, S)) &&
                    (c->start_metrics = vec_new_set(-std::numeric_limits<double>::infinity(), S)) &&
                    (c->end_metrics = vec_new_zeros(S)) && (c->branch_weights = mat_new_zeros(c->nb_outputs, S));
  if (!made) {
    zu_warning("zu_convolutional_code_t_instanciate: out of memory for the tables of %d states", int(S));
    return false;
  }
  c->start_metrics[0] = 0.0;
  for (int s = 0; s < S; s++)
    for (int u = 0; u < c->nb_inputs; u++) {
      int next = s;
      const int l = encode_conv(c, &next, u, c->generators, c->feedback, c->k, c->n);
      c->next_state[l][s] = next;
      c->output[u][s] = l;
      c->input[l][s] = u;
    }
  return true;
}

// The state input u leads to from `state`, l being its label. next_state
// is indexed by label, so where two inputs leave a state with the same
// label it records only the larger one's target; the other input's target
// is then computed from the registers instead of following the wrong branch.
inline int next_of(zu_convolutional_code_t *c, int state, int u, int l) {
  if (c->input[l][state] == u) return c->next_state[l][state];
  encode_conv(c, &state, u, c->generators, c->feedback, c->k, c->n);
  return state;
}

// The next label of an encoder at `state` fed `u`, advancing the state.
inline int step(zu_convolutional_code_t *c, int &state, int u) {
  const int l = c->output[u][state];
  state = next_of(c, state, u, l);
  return l;
}

bvec convolutional_code_encode(zu_convolutional_code_t *c, bvec bits) {
  return zu::convcode::encode_from("encode", c, bits, 0);
}

ivec convolutional_code_encode_symbolic(zu_convolutional_code_t *c, ivec symbols) {
  const idx_t T = zu::length(symbols);
  ivec out = zu::alloc<int>(T);
  if (!out) return nullptr;
  int state = 0;
  for (idx_t t = 0; t < T; t++) {
    const int u = symbols[t];
    if (u < 0 || u >= c->nb_inputs) {
      zu_warning("encode_symbolic: symbol %d at step %d is not in 0 .. %d", u, t, c->nb_inputs - 1);
      for (; t < T; t++) out[t] = NULL_INDEX;
      break;
    }
    out[t] = step(c, state, u);
  }
  return out;
}

bool in_trellis(const char *me, zu_convolutional_code_t *c, int state, int input) {
  if (state >= 0 && state < c->nb_states && input >= 0 && input < c->nb_inputs) return true;
  zu_warning("%s: state %d and input %d are not in 0 .. %d and 0 .. %d", me, state, input,
             c->nb_states - 1, c->nb_inputs - 1);
  return false;
}

}  // namespace

namespace zu::convcode {

bvec encode_from(const char *me, zu_convolutional_code_t *c, bvec bits, int state) {
  const idx_t T = zu::length(bits) / c->k;
  const std::int64_t size = std::int64_t(T) * c->n;
  if (size > INT32_MAX) {
    zu_warning("%s: %d steps of %d bits do not fit in one vector", me, int(T), c->n);
    return nullptr;
  }
  bvec out = zu::alloc<byte>(idx_t(size));
  if (!out) return nullptr;
  for (idx_t t = 0; t < T; t++) {
    int u = 0;
    for (int i = 0; i < c->k; i++) u = (u << 1) | (bits[t * c->k + i] != 0);
    const int l = step(c, state, u);
    for (int j = 0; j < c->n; j++) out[t * c->n + j] = byte((l >> (c->n - 1 - j)) & 1);
  }
  return out;
}

}  // namespace zu::convcode

extern "C" {

zu_convolutional_code_t *zu_convolutional_code_t_instanciate(zu_convolutional_code_t *zu_this, int,
                                                             imat generators, int feedback) {
  zu_object_t_instanciate(&zu_this->super);
  zu_this->magic = zu_convolutional_code_t_magic;
  zu_this->super.type = zu_convolutional_code_t_magic;
  zu_this->super_destructor = zu_this->super.destructor;
  zu_this->super.destructor = convolutional_code_destructor;
  zu_this->encode = convolutional_code_encode;
  zu_this->encode_symbolic = convolutional_code_encode_symbolic;
  zu_this->start_metrics = zu_this->end_metrics = nullptr;
  zu_this->branch_weights = nullptr;
  zu_this->next_state = zu_this->output = zu_this->input = nullptr;
  zu_this->generators = nullptr;
  zu_this->feedback = feedback;
  zu_this->k = zu_this->n = zu_this->memory = 0;
  zu_this->nb_outputs = zu_this->nb_states = zu_this->nb_inputs = 0;
  int refusal = size_code(zu_this, generators);
  if (refusal == 0 && (!(zu_this->generators = imat_clone(generators)) || !make_tables(zu_this)))
    refusal = ENOMEM;
  if (refusal != 0) {
    release_tables(zu_this);
    std::free(zu_this);
    errno = refusal;
    return nullptr;
  }
  return zu_this;
}

zu_convolutional_code_t *zu_convolutional_code_new(imat generators, int feedback) {
  auto *c = static_cast<zu_convolutional_code_t *>(std::malloc(sizeof(zu_convolutional_code_t)));
  if (!c) {
    zu_warning("zu_convolutional_code_new: out of memory");
    return nullptr;
  }
  return zu_convolutional_code_t_instanciate(c, 0, generators, feedback);
}

void zu_convolutional_code_delete(zu_convolutional_code_t *code) {
  if (code) code->super.destructor(&code->super);
}

int encode_conv(zu_convolutional_code_t *, int *state, int input, imat generators, int feedback, int k,
                int n) {
  // Unsigned words: a polynomial may use the sign bit, and every shift below
  // stays under the word's width for the codes creation accepts.
  const std::uint32_t f = std::uint32_t(feedback);
  std::uint32_t c = std::uint32_t(*state), label = 0, next = 0;
  int o = 0;
  for (int i = 0; i < k; i++) {
    // A line of zeros without feedback has no register (memory -1 is not
    // a size); creation refuses such a line.
    const int m = std::max(line_memory(generators, i, feedback, n), 0);
    std::uint32_t a = i < 32 ? (std::uint32_t(input) >> i) & 1u : 0u;
    for (int j = 0; j < m; j++) a ^= (f >> j) & (c >> j) & 1u;
    for (int j = 0; j < n && j < 32; j++) {
      const std::uint32_t g = std::uint32_t(generators[i][j]);
      std::uint32_t bit = a & (g >> m);
      for (int b = 0; b < m; b++) bit ^= (g >> b) & (c >> b) & 1u;
      label ^= (bit & 1u) << j;
    }
    if (m > 0) {
      const std::uint32_t reg = c & (std::uint32_t(0xffffffffu) >> (32 - m));
      if (o < 32) next |= (reg >> 1) << o;
      if (o + m - 1 < 32) next |= a << (o + m - 1);
      c = m < 32 ? c >> m : 0;
    }
    o += m;
  }
  *state = int(next);
  return int(label);
}

int zu_convolutional_code_trellis_label(zu_convolutional_code_t *code, int state, int input) {
  if (!in_trellis("zu_convolutional_code_trellis_label", code, state, input)) return NULL_INDEX;
  return code->output[input][state];
}

int zu_convolutional_code_trellis_next(zu_convolutional_code_t *code, int state, int input) {
  if (!in_trellis("zu_convolutional_code_trellis_next", code, state, input)) return NULL_INDEX;
  return next_of(code, state, input, code->output[input][state]);
}

}  // extern "C"
