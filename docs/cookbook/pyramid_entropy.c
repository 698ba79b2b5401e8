/* The 9/7 wavelet pyramid of a picture and the entropy of each subband.
 *   pyramid_entropy [picture.pgm]        (default: test.pgm) */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <zu/zu.h>

/* Bits per coefficient of a subband rounded to whole numbers. A histogram
 * counts the symbols 0 .. n-1 only, and wavelet coefficients are mostly
 * negative: shift them by their minimum first. */
static double subband_entropy(mat band) {
  vec values = mat_to_vec(band);
  ivec symbols = ivec_new(vec_length(values));
  for (idx_t i = 0; i < vec_length(values); i++) symbols[i] = (int)lround(values[i]);
  ivec_incr(symbols, -ivec_min(symbols));
  vec pdf = histogram_normalized(ivec_max(symbols) + 1, symbols);
  double bits = entropy(pdf);
  vec_delete(pdf);
  ivec_delete(symbols);
  vec_delete(values);
  return bits;
}

int main(int argc, char *argv[]) {
  const char *file = argc > 1 ? argv[1] : "test.pgm";
  const int levels = 3;
  mat picture = mat_pgm_read(file);
  if (!picture || mat_height(picture) == 0) return 1; /* the library said why */

  mat pyramid = zu_dwt2D(picture, zu_wavelet_lifting_97, levels);
  mat *bands = zu_wavelet2D_split(pyramid, levels);
  printf("%s: %d x %d pixels, %.3f bits per pixel\n", file, mat_width(picture), mat_height(picture),
         subband_entropy(picture));
  printf("low_low   %3d x %-3d %.3f bits\n", mat_width(bands[0]), mat_height(bands[0]),
         subband_entropy(bands[0]));
  /* Entries 3j-2 .. 3j: the three details of level j, coarsest first. */
  const char *names[] = {"high_low ", "low_high ", "high_high"};
  for (int j = 1; j <= levels; j++)
    for (int q = 0; q < 3; q++) {
      mat band = bands[3 * j - 2 + q];
      printf("%s %3d x %-3d %.3f bits (level %d)\n", names[q], mat_width(band), mat_height(band),
             subband_entropy(band), levels + 1 - j);
    }

  /* The inverse gives the picture back, up to rounding. */
  mat back = zu_idwt2D(pyramid, zu_wavelet_lifting_97, levels);
  double worst = 0;
  for (idx_t r = 0; r < mat_height(picture); r++)
    for (idx_t c = 0; c < mat_width(picture); c++) worst = fmax(worst, fabs(back[r][c] - picture[r][c]));
  printf("largest difference after the inverse: %.2g\n", worst);

  for (int k = 0; k < 3 * levels + 1; k++) mat_delete(bands[k]);
  free(bands);
  mat_delete(back);
  mat_delete(pyramid);
  mat_delete(picture);
  return worst < 1e-6 ? 0 : 1;
}
