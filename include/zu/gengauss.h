/*
 * zu/gengauss.h — generalized Gaussian sources.
 *
 * The law has two positive parameters, a scale and a shape; its unnormalised
 * density at x is exp(-(|x|/scale)^shape), computed with the C library's
 * pow and exp. Shape 2 gives a Gaussian shape, shape 1 a Laplacian one.
 * A set of symbol values is a vec; the distribution over it is a vec of the
 * same length that sums to 1.
 */
#ifndef ZU_GENGAUSS_H
#define ZU_GENGAUSS_H

#include "zu/vec_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

/* New vec: element i is exp(-pow(|x[i]|/scale, shape)), the whole then
 * normalised with vec_normalize(p, 1). When every density underflows to 0 the
 * sum is 0 and the result stays all zeros. Values x and -x receive the same
 * probability. Nothing is checked: a zero or negative scale or shape gives
 * whatever the arithmetic gives (NaN for a negative scale). NULL, after the
 * allocator's warning, when memory runs out. */
vec source_pdf_GG(vec x, double scale, double shape);

/* Fits the scale and shape of the law to the histogram h over the symbol
 * values x (h holds relative frequencies; its normalisation is the caller's
 * business) by minimising D(a, b) = vec_distance_kullback_leibler(h,
 * source_pdf_GG(x, a, b)) with a damped finite-difference gradient descent.
 * *scale and *shape hold the starting point on entry and the fit on return.
 *
 * With e = 1e-10 and the step sizes ds = scale/10, dt = shape/10 taken from
 * the starting point, D is evaluated at the start, then five passes each
 * repeat at least once:
 *   gs = (D(scale + e, shape) - D) / e,  gt = (D(scale, shape + e) - D) / e,
 *   scale -= gs·ds,  shape -= gt·dt,  P = D,  D = D(scale, shape),
 * while P > D + t (the last step lowered D by more than the threshold t);
 * after each pass ds and dt are halved. The threshold t is not the double
 * nearest to 1e-7 but the next one up (bits 0x3E7AD7F29ABCAF49,
 * 1.0000000000000001e-07 when printed with 17 digits): the fit's results are
 * defined with that value, and a step that lowers D by exactly the nearer
 * double would end a pass with one and not with the other. There is no step back: the last
 * computed parameters are returned even when the last step raised D.
 * Every step evaluates D three times.
 *
 * The divergence stays finite for every model the descent builds, including
 * models whose tails underflow to 0 where the histogram is not 0, so the fit
 * never turns into NaN from a valid start.
 *
 * Refusals, each with one warning, leaving *scale and *shape as they were:
 * - A histogram longer than the symbol values has bins with no value to
 *   model: "source_estim_GG_from_histo: the histogram has N bins for M
 *   symbol values".
 * - A start that is not a law, a scale or shape that is 0, negative, NaN or
 *   infinite (the step sizes are a tenth of it, so the descent would run
 *   off): "source_estim_GG_from_histo: the start (scale S, shape T) is not
 *   positive and finite", S and T printed with %g ("scale -1, shape 2",
 *   "scale 6, shape nan").
 * The histogram is checked first. The descent itself is not held to
 * positive values: from a start far from the law it can step past 0 and
 * return what it reached there (docs/source-statistics.md).
 *
 * A shorter histogram fits its bins against the first values; the others
 * only enter the normalisation of the model. When memory runs out for a
 * model, the descent stops and the parameters come back NaN. */
void source_estim_GG_from_histo(vec h, vec x, double *scale, double *shape);

#ifdef __cplusplus
}
#endif

#endif /* ZU_GENGAUSS_H */
