/*
 * zu/convcode.h — convolutional codes, their encoders and Viterbi decoding.
 *
 * A code with k input bits and n output bits per step is built from a k x n
 * generator matrix of polynomials (ints) and a feedback polynomial (0 for a
 * feedforward code). An input symbol is a k-bit integer whose bit i drives
 * input line i; an output label is an n-bit integer whose bit j is the output
 * of generator column j.
 *
 * Memory. Line i has m_i = fls(feedback | g_i0 | ... | g_i,n-1) - 1 memory
 * bits, fls giving the 1-based position of the highest set bit; the code has
 * M = m_0 + ... + m_(k-1) and 2^M states. Line 0 owns state bits 0 .. m_0-1,
 * line 1 the next m_1 bits, and so on; within a line's register the highest
 * bit holds the most recent past bit and bit 0 the oldest. Bit m_i of a
 * generator taps the line's current bit (its input bit plus the feedback
 * sum of feedback bits j < m_i times register bits j), bit b < m_i taps
 * register bit b: in octal notation the most significant bit of a generator
 * is the tap on the current bit.
 *
 * At creation the code tabulates its whole trellis, so that encoding is two
 * table look-ups per step and decoding hands the tables to logviterbi
 * (zu/trellis.h) unchanged: start_metrics (0 for state 0, -infinity
 * elsewhere), end_metrics (zeros: the encoder may end anywhere),
 * branch_weights (zeros) and next_state are exactly logviterbi's trellis
 * arguments.
 *
 * Encoders start in state 0 every call and append nothing: the trellis is
 * not terminated. Encoding and decoding only read the object.
 *
 * Creating a code:
 *
 *   imat g = imat_new(1, 2);
 *   g[0][0] = zu_cc_generators_conv_code_6[0];
 *   g[0][1] = zu_cc_generators_conv_code_6[1];
 *   zu_convolutional_code_t *code = zu_convolutional_code_t_instanciate(
 *       malloc(sizeof(zu_convolutional_code_t)), 0, g, 0);
 *   imat_delete(g);                         (the code keeps its own copy)
 *   ...
 *   code->super.destructor(&code->super);
 *
 * Inputs outside what a code can be are refused with a warning
 * (zu/diagnostics.h) instead of building tables that would be indexed out
 * of range or could not be sized:
 * - Creation refuses a generator matrix with no line (k < 1), a line whose
 *   generators and the feedback are all zero (it would have memory -1), and
 *   k, n or M above 30 (2^30 is the largest power of two an int holds, and a
 *   negative polynomial counts 32 bits):
 *     "zu_convolutional_code_t_instanciate: <reason>"
 *   The storage handed in is then released with free() and the result is
 *   NULL.
 * - Tables beyond ZU_CONVOLUTIONAL_CODE_MAX_TABLE_BYTES (1 GiB) are refused
 *   the same way, before anything is allocated:
 *     "zu_convolutional_code_t_instanciate: the tables of <2^M> states and
 *      <2^n> labels would take <bytes> bytes, more than the 1073741824
 *      allowed"
 *   The tables take (16 x 2^n + 4 x 2^k + 16) x 2^M bytes, plus 72 bytes for
 *   each of their 3 x 2^n + 2^k + 2 rows: 88 x 2^M bytes for a rate-1/2
 *   code, so that such a code may have memory 23 (738 MB) but not 24, and a
 *   rate-1/4 code memory 21. Memory 29, which the limit of 30 above lets
 *   through, would ask for 44 GiB: an allocator that promises more than the
 *   machine holds would grant it, and filling the tables would end the
 *   process (or, on a shared machine, another one).
 *   Running out of memory for tables within the budget gives NULL the same
 *   way, after the allocator's warning and
 *     "zu_convolutional_code_t_instanciate: out of memory for the tables of
 *      <2^M> states"
 *   On every refusal errno tells the two kinds apart: ENOMEM when the
 *   tables are beyond the budget or memory ran out, EINVAL for a generator
 *   matrix that makes no code.
 * - A symbol outside 0 .. 2^k - 1 given to encode_symbolic: the labels up to
 *   it are returned as usual, the label of that step and of every step
 *   after it is NULL_INDEX (the state is unknown from there on):
 *     "encode_symbolic: symbol <u> at step <t> is not in 0 .. <2^k - 1>"
 * - A state or symbol out of range given to the two trellis look-ups: the
 *   result is NULL_INDEX:
 *     "<function>: state <s> and input <u> are not in 0 .. <2^M - 1> and
 *      0 .. <2^k - 1>"
 * - A metric matrix with fewer than 2^n rows, or in which every path is
 *   impossible (every final state at -infinity): the decoders warn and
 *   return T symbols NULL_INDEX (zu_viterbi_decode_symbolic) or k x T bits
 *   0 (zu_viterbi_decode).
 * - The bit encoder reads every non-zero element as a 1 bit, as the bit
 *   packing of zu/vec_gen.h does.
 * - A result longer than a vector can be (2^31 - 1 elements: n x T bits
 *   from the bit encoder, k x T bits from zu_viterbi_decode) is refused with
 *   NULL, before any work:
 *     "encode: <T> steps of <n> bits do not fit in one vector"
 *     "zu_viterbi_decode: <T> steps of <k> bits do not fit in one vector"
 * - The decoders map the labels back to inputs from the decoded path's own
 *   start state, the state where the Viterbi decoder's backtrack ends. With
 *   the code's start_metrics that is state 0; a caller who opens other
 *   states (any finite start metric) gets the inputs of the most likely
 *   path from wherever it starts.
 * - The metric matrix and the code's public tables are checked as the
 *   decoders of zu/trellis.h check theirs, with the same messages naming
 *   zu_viterbi_decode or zu_viterbi_decode_symbolic (metric rows of
 *   different lengths, for example: "zu_viterbi_decode: metric row 1 has 3
 *   elements for 5 steps").
 */
#ifndef ZU_CONVCODE_H
#define ZU_CONVCODE_H

#include "zu/mat_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

#define zu_convolutional_code_t_magic ((zu_magic_t)0x93f58bf7u)

/* The most bytes a code's tables may take (see "Tables beyond" above). */
#define ZU_CONVOLUTIONAL_CODE_MAX_TABLE_BYTES ((size_t)1 << 30)

typedef struct zu_convolutional_code_s {
  zu_object_t super;
  zu_magic_t magic;                         /* 0x93f58bf7 */
  void (*super_destructor)(zu_object_t *);  /* the inherited destructor */
  /* New vector of n bits per k input bits; input bits past the last whole
   * step are ignored. Step t takes bits t*k .. t*k+k-1 as its symbol, the
   * first as the most significant, and emits its label's n bits, the most
   * significant first (for a rate-1/2 code: column 1's output, then column
   * 0's). */
  bvec (*encode)(struct zu_convolutional_code_s *code, bvec bits);
  /* New vector of one label per input symbol. */
  ivec (*encode_symbolic)(struct zu_convolutional_code_s *code, ivec symbols);
  int k;           /* input bits per step: the generator matrix' height */
  int n;           /* output bits per step: its width */
  int memory;      /* M */
  int nb_outputs;  /* 2^n labels */
  int nb_states;   /* 2^M states */
  int nb_inputs;   /* 2^k input symbols */
  vec start_metrics;   /* 2^M: 0 for state 0, -infinity elsewhere */
  vec end_metrics;     /* 2^M: zeros */
  mat branch_weights;  /* 2^n x 2^M: zeros */
  imat next_state;     /* [l][s]: state reached from s by label l, or NULL_INDEX */
  imat output;         /* 2^k x 2^M, [u][s]: label of input u from state s */
  imat input;          /* [l][s]: input of the branch from s labelled l, or NULL_INDEX */
  int feedback;        /* the feedback polynomial, 0 for a feedforward code */
  imat generators;     /* the code's own copy of the generator matrix */
} zu_convolutional_code_t;

/* Fills storage of sizeof(zu_convolutional_code_t) obtained from malloc;
 * reserved is passed as 0 and not read. The generator matrix (k x n) is
 * copied. When two inputs leave a state with the same label, the larger
 * input is the one next_state and input record. Returns zu_this, or NULL
 * for a refused generator matrix (see above). Delete the code through its
 * destructor slot. */
zu_convolutional_code_t *zu_convolutional_code_t_instanciate(zu_convolutional_code_t *zu_this,
                                                             int reserved, imat generators,
                                                             int feedback);

/* One step of the shift registers, computed from the polynomials: returns
 * the label of input symbol `input` from *state and stores the next state
 * in *state. `code` is not read: the step depends only on the other
 * arguments. */
int encode_conv(zu_convolutional_code_t *code, int *state, int input, imat generators, int feedback,
                int k, int n);

/* The label output[input][state], and the state that input leads to:
 * next_state[label][state], except where a larger input from the same state
 * has the same label (next_state then records that input's branch): the
 * encoders and zu_convolutional_code_trellis_next follow the branch of the
 * input actually given. */
int zu_convolutional_code_trellis_label(zu_convolutional_code_t *code, int state, int input);
int zu_convolutional_code_trellis_next(zu_convolutional_code_t *code, int state, int input);

/* Maximum-likelihood decoding of T steps. metrics is 2^n x T, element
 * [l][t] the log-likelihood of label l at step t (for example, over a
 * channel with Gaussian noise, minus the squared distance between the
 * received values and the label's signal, over twice the noise variance).
 * The most likely path (logviterbi; from state 0 with the code's own start
 * metrics) is mapped back to its input symbols: a new vector of T symbols, or of k x T bits with symbol t
 * in positions t*k .. t*k+k-1, the most significant bit first (the inverse
 * of the bit encoder). */
ivec zu_viterbi_decode_symbolic(zu_convolutional_code_t *code, mat metrics);
bvec zu_viterbi_decode(zu_convolutional_code_t *code, mat metrics);

/* The same decoders writing into storage the caller owns: T symbols, or
 * k x T bits (one per byte), exactly what the forms above return, where
 * the caller has room for them (T = the width of metrics). They return how
 * many elements they wrote, or -1, with nothing written, when memory runs
 * out or the bits would not fit in one vector (the forms above return NULL
 * then); refused metrics give the same warnings and values as above. */
idx_t zu_viterbi_decode_symbolic_into(zu_convolutional_code_t *code, mat metrics, int *symbols);
idx_t zu_viterbi_decode_into(zu_convolutional_code_t *code, mat metrics, byte *bits);

/* A code made on storage of its own: malloc, then
 * zu_convolutional_code_t_instanciate(storage, 0, generators, feedback).
 * NULL, with a warning, when it cannot be made (as instanciate). Released
 * with zu_convolutional_code_delete (NULL is ignored), which calls the
 * destructor slot. */
zu_convolutional_code_t *zu_convolutional_code_new(imat generators, int feedback);
void zu_convolutional_code_delete(zu_convolutional_code_t *code);

/* Generators of classic rate-1/2 codes (k = 1, n = 2), output 0 then output
 * 1, for a 1 x 2 generator matrix:
 *   _1: 2, 3     (octal 2, 3)       memory 1,   2 states
 *   _2: 5, 7     (octal 5, 7)       memory 2,   4 states
 *   _3: 13, 15   (octal 15, 17)     memory 3,   8 states
 *   _4: 19, 27   (octal 23, 33)     memory 4,  16 states
 *   _6: 91, 121  (octal 133, 171)   memory 6,  64 states */
extern const int zu_cc_generators_conv_code_1[2];
extern const int zu_cc_generators_conv_code_2[2];
extern const int zu_cc_generators_conv_code_3[2];
extern const int zu_cc_generators_conv_code_4[2];
extern const int zu_cc_generators_conv_code_6[2];

#ifdef __cplusplus
}
#endif

#endif /* ZU_CONVCODE_H */
