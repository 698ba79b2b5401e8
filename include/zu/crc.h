/*
 * zu/crc.h — the 24-bit cyclic redundancy checks of LTE transport blocks
 * (CRC24A) and code blocks (CRC24B), over bits held one per byte.
 *
 * The generator polynomials (3GPP TS 36.212, section 5.1.1):
 *
 *   ZU_CRC24A  D^24 + D^23 + D^18 + D^17 + D^14 + D^11 + D^10 + D^7 + D^6
 *              + D^5 + D^4 + D^3 + D + 1                       (0x864CFB)
 *   ZU_CRC24B  D^24 + D^23 + D^6 + D^5 + D + 1                 (0x800063)
 *
 * The bits a_0 .. a_(A-1) are the coefficients of a_0 D^(A+23) + ... +
 * a_(A-1) D^24, the first bit the highest power; the 24 parity bits
 * p_0 .. p_23 are the remainder of that polynomial divided by the
 * generator, p_0 the coefficient of D^23, and are sent after the data, so
 * that the whole block a_0 .. a_(A-1) p_0 .. p_23 is a multiple of the
 * generator. The register starts at zero and nothing is inverted. Every
 * non-zero byte counts as a 1 bit.
 */
#ifndef ZU_CRC_H
#define ZU_CRC_H

#include "zu/vec_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum zu_crc24_e { ZU_CRC24A = 0, ZU_CRC24B = 1 } zu_crc24_t;

/* The 24 parity bits of n bits, p_0 in bit 23 of the result; -1 with a
 * warning ("zu_crc24: <reason>") for an unknown kind or bits NULL with
 * n > 0. */
long zu_crc24(const byte *bits, size_t n, zu_crc24_t kind);

/* New vector of the bits followed by their 24 parity bits; NULL with a
 * warning for an unknown kind, no bits, or a result that would not fit in
 * a vector. */
bvec zu_crc24_attach(bvec bits, zu_crc24_t kind);

/* 1 when n bits (data, then their 24 parity bits) are a multiple of the
 * generator, 0 when not or when n < 24; -1 with a warning for an unknown
 * kind. */
int zu_crc24_check(const byte *bits, size_t n, zu_crc24_t kind);

#ifdef __cplusplus
}
#endif

#endif /* ZU_CRC_H */
