/*
 * zu/poly.h — polynomial vectors, which exist for printing.
 *
 * A polynomial is a vec of coefficients, the coefficient of X^k at index k.
 * A pvec is a vector whose elements are such vec handles (element width
 * sizeof(vec), the width of a handle), one polynomial each; a pmat is a
 * vector of pvec rows, laid out like every matrix. They are built with the
 * generic vector operations, e.g. __Vec_new(sizeof(vec), n), and printed by
 * zu_printf with "%P" (one polynomial), "$P" (a pvec) and "#P" (a pmat).
 * Releasing one releases only the outer vector: the caller frees the
 * polynomials (and rows) it put in.
 */
#ifndef ZU_POLY_H
#define ZU_POLY_H

#include "zu/vec_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef vec *pvec;  /* elements: polynomials (vec handles) */
typedef pvec *pmat; /* elements: pvec rows */

#ifdef __cplusplus
}
#endif

#endif /* ZU_POLY_H */
