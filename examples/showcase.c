/* A tour of libzu's vectors from C. */
#include <zu/zu.h>

int main(void) {
  vec v = vec_null;
  int i;
  for (i = 0; i < 5; i++) vec_push(v, i * 1.5);
  zu_printf("a vector of %d doubles\n", vec_length(v));
  vec_delete(v);
  return 0;
}
