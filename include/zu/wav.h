/*
 * zu/wav.h — PCM WAV audio files.
 *
 * Sound is held in a matrix of one row per channel and one column per sample
 * instant: m[c][t] is the sample of channel c at instant t, as its integer
 * value, unscaled (for 16 bits -32768..32767).
 *
 * File layout, all numbers little-endian, header always 44 bytes:
 *   0 "RIFF" | 4 data size + 36 | 8 "WAVE" | 12 "fmt " | 16 16 |
 *   20 format 1 (PCM) | 22 channels (16 bits) | 24 sampling rate |
 *   28 byte rate | 32 block alignment | 34 bits per sample (depth) |
 *   36 "data" | 40 data size | 44 samples, interleaved by instant.
 * A sample takes (depth + 7) / 8 bytes, least significant first, its `depth`
 * significant bits at the top (low padding bits are zero). Depth 8 is
 * unsigned with the offset 128; every other depth is two's complement.
 *
 * Reading accepts only that layout: the fields are read at their fixed
 * places, the format chunk size and RIFF size are ignored, and no chunk may
 * stand between the format chunk and "data" (so a format chunk longer than
 * 16 bytes is refused too). Failures are reported through zu_warning:
 *   "Invalid format file: not a wav file\n"        a tag does not match
 *   "WAV: unsupported compressed file\n"           format tag other than 1
 *   "Invalid format file: invalid number of channels\n"   0 channels
 *   "Invalid format file: invalid sampling rate\n"  rate <= 0
 *   "Invalid format file: invalid number of bits per sample\n"   depth 0, and,
 *       a choice of this library, depths above 32, which no sample of at most
 *       four bytes can carry
 *   "unexpected end of file\n"  the file ends early; missing bytes read as 0.
 *
 * Files are opened with "rb" for reading and "w+b" for writing; a file that
 * cannot be opened is reported with "Unable to open file <name>\n" on
 * standard output. Only regular files are read: a folder, a FIFO or a
 * device is reported the same way, at once (a FIFO without a writer is not
 * waited for).
 *
 * Choices of this library for data shorter than the header announces: the
 * end of the file is reported once per reading ("unexpected end of file\n"),
 * not once per missing byte. When the announced data exceed the bytes left
 * in the file by at most those bytes plus 64 KiB, the announced length is
 * kept and the missing samples read as 0. When they exceed it by more (a
 * header written by a program that could not seek back to fill in the size,
 * or one that lies), the length becomes the number of instants the file
 * actually starts, the last one completed with zero bytes: nothing is
 * allocated for data that are not there. A length above INT32_MAX is cut to
 * INT32_MAX. wav_info reports the same length as the readers return.
 */
#ifndef ZU_WAV_H
#define ZU_WAV_H

#include "zu/mat_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Header inspection ---------------------------------------------------
 * Returns 1 whenever the file could be opened, whatever its header, 0
 * otherwise. Stores the channel count, the sampling rate, the depth in bits
 * and the length in instants (data size / (bytes per sample × channels));
 * the fields a failed check did not reach hold 0. */
int wav_info(const char *filename, int *p_channels, int *p_srate, int *p_depth, int *p_length);

/* ---- Reading -------------------------------------------------------------
 * New matrix of channels × length samples; an empty matrix (height 0, width
 * 0) when the header is invalid; NULL when the file cannot be opened. */
mat mat_wav_read(const char *filename);
imat imat_wav_read(const char *filename);

/* ---- Writing -------------------------------------------------------------
 * Writes the matrix (channels = its height, length = the width of row 0) with
 * the given sampling rate and depth.
 * mat_wav_write rounds half away from zero (x > 0: x + 0.5, x < 0: x - 0.5),
 * clamps to -2^(depth-1) .. 2^(depth-1) - 1 and cuts the fraction off; a
 * not-a-number element is written as 0 (a choice of this library).
 * imat_wav_write writes each int as it is: only the bits that fit remain.
 * When the file cannot be created: "Unable to open file <name>\n" on standard
 * output and nothing written. Choices of this library: a depth outside 1..32
 * or a matrix of more than 65535 rows cannot be written; the writers then
 * warn "WAV: cannot write %d bits per sample\n" or
 * "WAV: cannot write %d channels\n" through zu_warning and create no file.
 * Write errors are not checked. */
void mat_wav_write(const char *filename, mat m, int srate, int depth);
void imat_wav_write(const char *filename, imat m, int srate, int depth);

#ifdef __cplusplus
}
#endif

#endif /* ZU_WAV_H */
