/*
 * zu/tailbiting.h — tail-biting convolutional codes: frames without a
 * tail whose path starts and ends in the same state.
 *
 * A terminated frame spends M steps bringing the encoder back to state 0;
 * a tail-biting frame instead starts the encoder in the state its own last
 * input bits leave, so that the path ends where it began and every step
 * carries data. Short frames use them: K = 7 codes such as (133, 171, 165)
 * at rate 1/3 and (133, 171) at rate 1/2 carry broadcast and control
 * frames of a few dozen bits in cellular and wireless systems.
 *
 * Bit order: the code's own (zu/convcode.h); zu/bit_order.h converts
 * frames to and from the common order.
 *
 * Encoding is offered for feedforward codes (feedback 0), where the start
 * state is simply the register contents the frame's last inputs leave:
 * after any M steps the state of such an encoder no longer depends on
 * where it started. (For a frame shorter than a line's memory, the state
 * that the frame, repeated, leaves.) A recursive code has a tail-biting
 * start state only for frame lengths its feedback allows, found by solving
 * a linear system over the bits; that is not offered: the encoder refuses
 * a code with feedback, with a warning. The decoders take any code.
 *
 * Decoding. A tail-biting path of T steps starts and ends in one state s;
 * its metric is the sum of its labels' metrics (plus the code's branch
 * weights, zeros), as for zu_viterbi_decode. Two searches:
 *
 *   ZU_TAILBITING_EXACT  the best tail-biting path of all: the maximum-
 *                        likelihood decision. First the best path open at
 *                        both ends (one Viterbi decode): when it starts where
 *                        it ends it is the answer, as no tail-biting path can
 *                        be better (the usual case at a useful signal-to-noise
 *                        ratio). Otherwise one open pass gives, for every end
 *                        state s, the best metric of any path into s, a bound
 *                        on the tail-biting paths through s, and the states are
 *                        tried from the highest bound down, each by a Viterbi
 *                        decode from s to s, until the best tail-biting path
 *                        found is at least as good as every bound left: on the
 *                        worst frames 2^M decodes, fine for M up to 8 or so.
 *   ZU_TAILBITING_WRAP   the wrap-around Viterbi algorithm: up to `passes`
 *                        Viterbi passes, each starting from the state metrics
 *                        the one before ended with, stopping early when the
 *                        best path of a pass starts where it ends (the first
 *                        pass is the open decode above). Its start state (or
 *                        that of the best tail-biting survivor of any pass, or
 *                        failing both the best end state of the last pass) is
 *                        then decoded from s to s. The result is always a
 *                        tail-biting path, but not always the best: near
 *                        maximum-likelihood with 2 to 4 passes, at a cost that
 *                        does not grow with 2^M. For codes too large for the
 *                        exact search; for K = 7 codes the exact search is as
 *                        fast (docs/coding.md has figures).
 *
 * Ties: the exact search returns a best path; among paths of equal metric
 * which one is not specified (the metric is).
 *
 * Refused with a warning "<function>: <reason>": an encoder call with a
 * recursive code (NULL); a metric matrix the Viterbi decoders would refuse
 * (the same messages as zu_viterbi_decode), an unknown search, passes < 1
 * for the wrap-around search, or a frame with no tail-biting path at all
 * (every one of likelihood 0): the decoders then return T symbols
 * NULL_INDEX, or k x T bits 0, and a metric of -infinity.
 */
#ifndef ZU_TAILBITING_H
#define ZU_TAILBITING_H

#include "zu/convcode.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum zu_tailbiting_search_e {
  ZU_TAILBITING_EXACT = 0,
  ZU_TAILBITING_WRAP = 1
} zu_tailbiting_search_t;

/* New vector of the n T coded bits of the tail-biting codeword of the
 * input bits (k per step, as the bit encoder reads them; bits past the last
 * whole step are ignored). Feedforward codes only. */
bvec zu_tailbiting_encode(zu_convolutional_code_t *code, bvec bits);

/* The state a tail-biting codeword of these inputs starts and ends in; -1,
 * with a warning, for a recursive code. T = 0 gives state 0. */
int zu_tailbiting_state(zu_convolutional_code_t *code, bvec bits);

/* Decodes a tail-biting frame of T steps from its label metrics (2^n x T,
 * as zu_viterbi_decode takes them): a new vector of T input symbols, or of
 * k x T bits in the bit encoder's order. `passes` is read by the wrap-
 * around search only. When metric is not NULL it receives the metric of
 * the path returned. */
ivec zu_tailbiting_decode_symbolic(zu_convolutional_code_t *code, mat metrics, zu_tailbiting_search_t search,
                                   int passes, double *metric);
bvec zu_tailbiting_decode(zu_convolutional_code_t *code, mat metrics, zu_tailbiting_search_t search, int passes,
                          double *metric);

#ifdef __cplusplus
}
#endif

#endif /* ZU_TAILBITING_H */
