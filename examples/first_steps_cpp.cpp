/*
 * Fills a vec from std::vector storage, converts it to complex and prints both.
 */
#include <zu/zu.h>
#include <vector>
int main() {
  std::vector<double> samples{0.5, -1.5, 2.0};
  vec v = vec_init(vec_new(3), samples.data(), 3);
  cvec z = vec_to_cvec(v);
  zu_printf("v = $.2f\nz = $.1z\n", v, z);
  vec_delete(v);
  cvec_delete(z);
}
