/*
 * zu/bit_order.h — frames in the common bit order, for exchange with tools
 * that number the bits of a step the other way round.
 *
 * The library's order (zu/convcode.h). For a code of k input and n output
 * bits per step with generator matrix g (k x n):
 * - coded bits: step t's n bits at t*n .. t*n + n - 1 are the label's bits
 *   from the most significant down: generator column n-1 first, column 0
 *   last (the code 133, 171 sends 171's bit first);
 * - information bits: step t's k bits at t*k .. t*k + k - 1 make the
 *   step's input symbol, the first being its most significant bit, which
 *   drives input line k-1 (generator row k-1); the last drives row 0.
 *
 * The common order is the reverse within each step, as most other coding
 * tools have it: generator column 0's bit first (133 before 171), and the
 * first information bit of a step drives generator row 0. The
 * polynomials themselves read the same in both (octal, the most
 * significant bit tapping the current input bit).
 *
 * So a frame in the common order is encoded and decoded by the library as
 *
 *   bvec bits = zu_information_bits_from_common(code, common_bits);
 *   bvec coded = zu_coded_bits_to_common(code, code->encode(code, bits));
 *   ...
 *   vec llrs = zu_coded_values_from_common(code, common_llrs);
 *
 * (releasing the intermediate vectors). Each function returns a new
 * vector; "from" and "to" are the same reversal, named for what the caller
 * means. The values forms serve LLRs and received BPSK values alike.
 * Frames must be whole steps (a multiple of n, or of k, elements); a frame
 * that is not, or a code or frame that is missing, warns
 *   "<function>: <reason>"
 * and gives NULL.
 *
 * Punctured frames (zu/puncture.h) keep within each step the kept bits in
 * the order of the full frame, so their common order reverses each step's
 * kept bits; the pattern says how many there are. Its rows stay those of
 * the generator columns.
 */
#ifndef ZU_BIT_ORDER_H
#define ZU_BIT_ORDER_H

#include "zu/convcode.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Coded bits and coded-bit values (n per step). */
bvec zu_coded_bits_to_common(zu_convolutional_code_t *code, bvec bits);
bvec zu_coded_bits_from_common(zu_convolutional_code_t *code, bvec bits);
vec zu_coded_values_to_common(zu_convolutional_code_t *code, vec values);
vec zu_coded_values_from_common(zu_convolutional_code_t *code, vec values);

/* Information bits and their LLRs (k per step). */
bvec zu_information_bits_to_common(zu_convolutional_code_t *code, bvec bits);
bvec zu_information_bits_from_common(zu_convolutional_code_t *code, bvec bits);
vec zu_information_values_to_common(zu_convolutional_code_t *code, vec values);
vec zu_information_values_from_common(zu_convolutional_code_t *code, vec values);

/* Punctured frames: the kept bits of each step reversed, a step keeping as
 * many bits as its pattern column has ones. The frame must end after a
 * whole step. */
bvec zu_punctured_bits_to_common(imat pattern, bvec bits);
bvec zu_punctured_bits_from_common(imat pattern, bvec bits);
vec zu_punctured_values_to_common(imat pattern, vec values);
vec zu_punctured_values_from_common(imat pattern, vec values);

#ifdef __cplusplus
}
#endif

#endif /* ZU_BIT_ORDER_H */
