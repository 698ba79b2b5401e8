/* Prints the library's random streams for the Python tests to compare with:
 *   random_stream <seed> <n>
 * writes n 32-bit words after zu_seed(seed), then n normal variates and n
 * uniform variates after reseeding each time, one number per line, the
 * variates with 17 significant digits (enough to give back every double). */
#include <stdio.h>
#include <stdlib.h>

#include <zu/zu.h>

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: random_stream <seed> <n>\n");
    return 2;
  }
  int seed = (int)strtol(argv[1], NULL, 10);
  long n = strtol(argv[2], NULL, 10);
  zu_seed(seed);
  for (long i = 0; i < n; i++) printf("%u\n", mt19937_rand_int32());
  zu_seed(seed);
  for (long i = 0; i < n; i++) printf("%.17g\n", zu_randn());
  zu_seed(seed);
  for (long i = 0; i < n; i++) printf("%.17g\n", zu_rand());
  return 0;
}
