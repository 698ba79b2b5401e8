/*
 * zu/binio.h — binary vector and matrix records, and packed bit files.
 *
 * Numbers are stored in the machine's byte order (little-endian here): counts
 * and ints as 32-bit two's complement, reals as binary64 (vec, mat, cplx
 * parts) or binary32 (fvec, fmat), bytes as they are.
 *
 *   vector record   int32 n, then n elements, no padding, no trailer
 *   matrix record   int32 h, int32 w, then h rows of w elements (none when
 *                   w or h is 0)
 *   bit file        bit i of a bvec in bit 7 - (i mod 8) of byte i / 8, the
 *                   unused low bits of the last byte 0, no header
 *
 * The stream routines work on a binary stream the caller opened and keeps;
 * several records may follow one another and are read back in order. They
 * print nothing: readers report failure through their result only.
 *
 * Records come from outside, so the readers check what they are told:
 *  - a negative count, height or width is a failed read (0 or null);
 *  - memory grows with the data actually read, so a record that announces
 *    more elements than the stream holds fails without first reserving room
 *    for all of them;
 *  - a matrix record with no element to read (h or w 0) is accepted only up
 *    to 2^12 rows of width 0, or a width of 2^12 for height 0, since nothing
 *    in the stream stands for the memory such a matrix takes.
 */
#ifndef ZU_BINIO_H
#define ZU_BINIO_H

#include <stdio.h>

#include "zu/mat_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- vector records on a stream ----
 * fwrite: writes the record of v (fvec_fwrite rounds each element to the
 * nearest float). Write errors are not checked.
 * fread: reads a record into the existing vector v, whose length must equal
 * the stored count; returns 1 when the whole record was read, else 0. A count
 * that differs from the length is consumed and the elements stay in the
 * stream; after a short read v holds the elements that arrived. The length
 * of v never changes.
 * new_fread: returns a new vector of the stored length (capacity equal to
 * it), or null when the count cannot be read, is negative, or more elements
 * are announced than the stream holds. */
void vec_fwrite(FILE *stream, vec v);
void fvec_fwrite(FILE *stream, vec v);
void ivec_fwrite(FILE *stream, ivec v);
void bvec_fwrite(FILE *stream, bvec v);
void cvec_fwrite(FILE *stream, cvec v);

int vec_fread(FILE *stream, vec v);
int fvec_fread(FILE *stream, vec v);
int ivec_fread(FILE *stream, ivec v);
int bvec_fread(FILE *stream, bvec v);
int cvec_fread(FILE *stream, cvec v);

vec vec_new_fread(FILE *stream);
vec fvec_new_fread(FILE *stream);
ivec ivec_new_fread(FILE *stream);
bvec bvec_new_fread(FILE *stream);
cvec cvec_new_fread(FILE *stream);

/* ---- matrix records on a stream ----
 * fwrite: writes h = height, w = width (the length of row 0), then, when
 * both are non-zero, the first w elements of every row, top row first; all
 * rows must hold at least w elements. fmat_fwrite stores floats; there is no
 * reader for that kind.
 * new_fread: returns a new matrix of the stored height and width (no spare
 * row slots), or null when the sizes cannot be read, are negative, exceed
 * the limits above, or the stream ends before the last element: a short
 * record is a failed read, not a matrix padded with made-up values. */
void mat_fwrite(FILE *stream, mat m);
void fmat_fwrite(FILE *stream, mat m);
void imat_fwrite(FILE *stream, imat m);
void bmat_fwrite(FILE *stream, bmat m);
void cmat_fwrite(FILE *stream, cmat m);

mat mat_new_fread(FILE *stream);
imat imat_new_fread(FILE *stream);
bmat bmat_new_fread(FILE *stream);
cmat cmat_new_fread(FILE *stream);

/* ---- vector records in memory ----
 * Copy the n elements of the record at `buffer` into the first n elements of
 * v (its length does not change) and return the record's size in bytes,
 * 4 + 8n (vec_sread) or 4 + 4n (ivec_sread): the offset of what follows.
 * The buffer need not be aligned. A count that is negative or larger than
 * the length of v is refused: nothing is copied and 0 is returned, so a
 * damaged count never makes the reader go past 4 + 8·length(v) (4 + 4·...)
 * bytes of the buffer, nor write past v. */
int vec_sread(const void *buffer, vec v);
int ivec_sread(const void *buffer, ivec v);

/* ---- packed bit files ----
 * bvec_file_read_bits opens `filename` with mode "rb" and returns a new bvec
 * of nb_max bits (0 or 1 each); nb_max <= 0 means every bit of the file.
 * Bytes beyond those needed are ignored. Ends the process through zu_error
 * with "Unable to open file %s\n" (also for anything but a regular file: a
 * folder, a FIFO, a device; a FIFO is not waited for), with "Incorrect
 * number of bits read from file %s\n" when the file is shorter than the bits
 * asked for (or its size cannot be found), and with "Too many bits in file
 * %s for a bit vector\n" when the whole file holds more bits than a vector
 * can count. When memory runs out it returns NULL after a warning ("out of
 * memory: ...").
 *
 * bvec_file_write_bits creates or truncates `filename` with mode "w+b",
 * writes the lowest bit of every element of v packed as above in one block,
 * and prints on standard output
 *   "bvec_length(v)   = %d\n"  (bits), "bvec_length(buf) = %d\n" (bytes),
 *   "return_code      = %d\n"  (blocks written: 1, or 0 on failure).
 * Ends the process through zu_error with "Unable to create the file %s\n"
 * or, when the block could not be written, "Unable to write the bit vector
 * to file %s\n". An empty vector gives an empty file and return code 1: there
 * is nothing to write, and nothing failed. When memory for the packed bytes
 * runs out, it warns ("out of memory: no room to pack N bits for file
 * NAME") and returns before touching the file. */
bvec bvec_file_read_bits(const char *filename, int nb_max);
void bvec_file_write_bits(const char *filename, bvec v);

#ifdef __cplusplus
}
#endif

#endif /* ZU_BINIO_H */
