/*
 * Builds a vector and a matrix, prints both through one format, then frees them.
 */
#include <zu/zu.h>
int main(void) {
  vec v = vec_new_arithm(0.0, 0.5, 4); /* 0 0.5 1 1.5 */
  mat m = mat_new_eye(2);
  zu_printf("v = $f\nm =\n#m\n", v, m);
  zu_printf("%d elements, last %g, 255 is %x\n", vec_length(v), v[3], 255);
  vec_delete(v);
  mat_delete(m);
  return 0;
}
