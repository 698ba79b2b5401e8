/* A tour of libzu from C: vectors of the four element types, matrices and
 * the printer's conversions. `make demo` runs it. */
#include <zu/zu.h>

int main(void) {
  vec v = vec_null;
  ivec iv = ivec_new_arithm(10, 245, 3);   /* 10 255 500 */
  bvec bv = bvec_new_arithm(0, 7, 4);      /* 0 7 14 21 */
  cvec cv = cvec_new_string("[1+2i, 3-4i, i, -0.5, 0]");
  vec poly = vec_new_string("[1 0 -2]");   /* 1 - 2 X^2 */
  mat m = mat_new_eye(3);
  imat im = imat_new_zeros(2, 3);
  int i;

  /* Five pushes onto the null vector give 0 1.5 3 4.5 6. */
  for (i = 0; i < 5; i++) vec_push(v, i * 1.5);
  im[0][1] = 7;
  im[1][2] = -3;
  m[0][2] = 2.5;

  zu_printf("-- scalars --\n");
  zu_printf("%%d %%x %%c %%s:  %d %x %c %s\n", 42, 255, 'z', "text");
  zu_printf("%%f %%g %%.2f:    %f %g %.2f\n", 3.14159, 0.0001, 2.0 / 3.0);
  zu_printf("%%z:             %z  %z  %z\n", cplx_new(1, -2), cplx_new(0, 3), cplx_0);
  zu_printf("%%.1P:           %.1P\n", poly);

  zu_printf("-- vectors --\n");
  /* A doubled $ prints one literal $, as %% does for %. */
  zu_printf("$$f:  $f\n", v);
  zu_printf("$$v:  $v   (default \"%%.3lf\")\n", v);
  /* The new default stays in force for later calls, so the same $v now prints differently; $5.1g
     below carries its own format. */
  zu_set_vec_default_fmt("%g");
  zu_printf("$$v:  $v   (default \"%%g\")\n", v);
  zu_printf("$$5.1g: $5.1g\n", v);
  zu_printf("$$d:  $d\n$$x:  $x\n$$b:  $b\n", iv, iv, bv);
  zu_printf("$$.2z: $.2z\n", cv);

  zu_printf("-- matrices --\n");
  zu_printf("##m (default \"$$9.3lf\"):\n#m\n", m);
  /* A matrix default is a vector format, applied row by row. */
  zu_set_mat_default_fmt("$4.1f");
  zu_printf("##m (default \"$$4.1f\"):\n#m\n", m);
  zu_printf("##3d:\n#3d\n", im);

  zu_printf("-- a width check: $$f of an ivec warns and stops the format --\n");
  /* Warnings go to stderr, so flushing stdout first keeps the heading ahead of the warning. */
  fflush(stdout);
  /* $f expects doubles, but iv holds narrower ints. */
  zu_printf("$f never printed\n", iv);

  vec_delete(v);
  ivec_delete(iv);
  bvec_delete(bv);
  cvec_delete(cv);
  vec_delete(poly);
  mat_delete(m);
  imat_delete(im);
  return 0;
}
