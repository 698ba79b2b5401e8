// Internal: the PNM header format and the P5 pixel readers and writers on
// open streams. The public functions of zu/pnm.h open the files and call
// these; the fuzz targets call them on memory streams.
#pragma once

#include <cstdio>

#include "zu/pnm.h"

namespace zu {

// Reads a header; 1 when it is valid, 0 after one warning otherwise. The
// stream is left at the first pixel. `comments` may be null when `length` is
// 0 or less: the comments are then read and dropped.
int pnm_read_header(std::FILE *file, char *p_pnm_type, int *p_width, int *p_height,
                    int *p_max_val, char *comments, int length);

// Writes "P<type>\n#<comments>\n<width> <height>\n" and, for the kinds 2, 3,
// 5 and 6, "<max_val>\n". Always 1.
int pnm_write_header(std::FILE *file, char type, int width, int height, int max_val,
                     const char *comments);

// The P5 image readers and writers on open streams.
mat pgm_read_mat(std::FILE *file);
imat pgm_read_imat(std::FILE *file);
void pgm_write_mat(std::FILE *file, mat m);
void pgm_write_imat(std::FILE *file, imat m);

}  // namespace zu
