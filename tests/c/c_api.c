/* A plain C11 program against <zu/zu.h> and libzu.a: exits 0 when the
 * library behaves from C as it does from C++. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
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
  {
    /* The object model from C: instanciation chain, guarded cast, destructor. */
    zu_transform_t *t = zu_transform_t_instanciate(malloc(sizeof(zu_transform_t)));
    zu_object_t *o = zu_guarded_cast(zu_object_t, t);
    if (o->type != zu_transform_t_magic || o->magic != zu_object_t_magic) return 4;
    if (zu_guarded_cast(zu_transform_t, o) != t) return 5;
    o->destructor(o);
  }
  {
    mat m = mat_new_eye(3);
    if (mat_height(m) != 3 || mat_width(m) != 3 || m[2][2] != 1.0 || m[0][1] != 0.0) return 6;
    mat_delete(m);
  }
  {
    /* Source statistics from C: a histogram and its entropy. */
    ivec s = ivec_new_zeros(4);
    vec f;
    s[1] = 1;
    f = histogram_normalized(2, s);
    if (f[0] != 0.75 || f[1] != 0.25 || fabs(entropy(f) - entropy_bin(0.25)) > 1e-15) return 7;
    vec_delete(f);
    ivec_delete(s);
  }
  puts("c api ok");
  return 0;
}
