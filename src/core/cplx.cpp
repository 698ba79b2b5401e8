// The three complex constants of zu/cplx.h.
#include "zu/cplx.h"

extern "C" {
const cplx cplx_0 = {0.0, 0.0};
const cplx cplx_1 = {1.0, 0.0};
const cplx cplx_I = {0.0, 1.0};
}
