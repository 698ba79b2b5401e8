/* A plain C11 program against <zu/zu.h> and libzu.a: exits 0 when the
 * library behaves from C as it does from C++. */
#include <stdio.h>
#include <zu/zu.h>

int main(void) {
  vec v = vec_null;
  int i;
  for (i = 0; i < 10; i++) vec_push(v, i * 0.5);
  if (vec_length(v) != 10 || vec_length_max(v) != 10 || v[9] != 4.5) return 1;
  if (((size_t)v & 15u) != 0) return 2;
  {
    cplx q = cplx_div(cplx_1, cplx_new(0, 2));
    if (q.r != 0 || q.i != -0.5) return 3;
  }
  vec_delete(v);
  puts("c api ok");
  return 0;
}
