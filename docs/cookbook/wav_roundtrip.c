/* Reading a WAV file, transforming it and writing it back: each channel
 * through the 5/3 wavelet over 4 levels, its finest details removed (a
 * gentle low-pass), and the inverse written as smoothed.wav.
 *   wav_roundtrip [sound.wav]        (default: test.wav) */
#include <stdio.h>
#include <stdlib.h>
#include <zu/zu.h>

int main(int argc, char *argv[]) {
  const char *file = argc > 1 ? argv[1] : "test.wav";
  const int levels = 4;
  int channels, rate, depth, length;
  if (!wav_info(file, &channels, &rate, &depth, &length) || channels == 0) return 1;
  mat sound = mat_wav_read(file); /* one row per channel */
  if (!sound || mat_height(sound) == 0) return 1;
  printf("%s: %d channel(s), %d Hz, %d bits, %d samples\n", file, channels, rate, depth, length);

  for (idx_t c = 0; c < mat_height(sound); c++) {
    vec coefficients = zu_dwt(sound[c], zu_wavelet_lifting_53, levels);
    /* Entry 0 is the approximation, entry i the details of level
     * levels + 1 - i: the last entry holds the finest details. */
    vec *bands = zu_wavelet_split(coefficients, levels);
    vec_zeros(bands[levels]);
    vec smoothed = zu_wavelet_merge(bands, levels);
    vec back = zu_idwt(smoothed, zu_wavelet_lifting_53, levels);
    printf("channel %d: norm %.4g before, %.4g after\n", (int)c, vec_norm(sound[c], 2), vec_norm(back, 2));
    vec_copy(sound[c], back);
    for (int i = 0; i <= levels; i++) vec_delete(bands[i]);
    free(bands);
    vec_delete(back);
    vec_delete(smoothed);
    vec_delete(coefficients);
  }
  mat_wav_write("smoothed.wav", sound, rate, depth); /* same rate and depth */
  mat_delete(sound);

  /* What was written reads back with the same shape. */
  mat written = mat_wav_read("smoothed.wav");
  int same = written && mat_height(written) == channels && mat_width(written) == length;
  printf("smoothed.wav: %s\n", same ? "written" : "not written");
  if (written) mat_delete(written);
  return same ? 0 : 1;
}
