/* The results the library defines down to the last bit, each family as a
 * digest of its bytes (FNV-1a) and its first value in hexadecimal: make test
 * runs this program on x86-64, at every vector level, and on aarch64 under
 * qemu, and the outputs must be the same text. The inputs come from the
 * library's own generator and plain arithmetic, never from the C library's
 * mathematical functions, whose last bits may differ between processors. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <zu/zu.h>

static uint64_t digest(const void *bytes, size_t n) {
  const unsigned char *p = bytes;
  uint64_t h = 14695981039346656037ull;
  for (size_t k = 0; k < n; k++) h = (h ^ p[k]) * 1099511628211ull;
  return h;
}

static void show(const char *family, const double *v, idx_t n) {
  printf("%-22s %016llx %a\n", family, (unsigned long long)digest(v, (size_t)n * sizeof(double)), n ? v[0] : 0.0);
}

static void show_rows(const char *family, mat m) {
  uint64_t h = 0;
  for (idx_t r = 0; r < mat_height(m); r++) h = h * 31 + digest(m[r], (size_t)mat_width(m) * sizeof(double));
  printf("%-22s %016llx %a\n", family, (unsigned long long)h, m[0][0]);
}

/* n uniform doubles in [-1, 1) with a fixed number of significant bits. */
static vec uniform(idx_t n) {
  vec v = vec_new(n);
  for (idx_t i = 0; i < n; i++) v[i] = 2.0 * mt19937_rand_res53() - 1.0;
  return v;
}

int main(void) {
  mt19937_srand(5489);
  {
    unsigned words[1000];
    for (int i = 0; i < 1000; i++) words[i] = mt19937_rand_int32();
    printf("%-22s %016llx %u\n", "mt19937_rand_int32", (unsigned long long)digest(words, sizeof words), words[0]);
  }
  {
    vec v = vec_new(20000);
    for (idx_t i = 0; i < vec_length(v); i++) v[i] = zu_randn();
    show("zu_randn", v, vec_length(v));
    vec_delete(v);
  }
  {
    /* Arithmetic and statistics of vectors long enough for every kernel's
     * wide loop and its tail. */
    vec a = uniform(1001), b = uniform(1001);
    vec s = vec_new_add(a, b);
    vec_mul(s, a);
    vec_div(s, b);
    show("vec arithmetic", s, vec_length(s));
    double stats[3] = {vec_sum(s), vec_mean(a), vec_variance(b)};
    show("vec statistics", stats, 3);
    vec_delete(s);
    vec_delete(b);
    vec_delete(a);
  }
  {
    mat x = mat_new(37, 41), y = mat_new(41, 23), p = mat_new(37, 23);
    for (idx_t r = 0; r < 37; r++)
      for (idx_t c = 0; c < 41; c++) x[r][c] = 2.0 * mt19937_rand_res53() - 1.0;
    for (idx_t r = 0; r < 41; r++)
      for (idx_t c = 0; c < 23; c++) y[r][c] = 2.0 * mt19937_rand_res53() - 1.0;
    mat_mul(p, x, y);
    show_rows("mat_mul", p);
    mat_delete(p);
    mat_delete(y);
    mat_delete(x);
  }
  {
    const zu_wavelet_lifting_t *const schemes[2] = {zu_wavelet_lifting_53, zu_wavelet_lifting_97};
    const char *const names[2][2] = {{"zu_dwt 5/3", "zu_dwt2D 5/3"}, {"zu_dwt 9/7", "zu_dwt2D 9/7"}};
    for (int k = 0; k < 2; k++) {
      vec signal = uniform(999);
      vec t = zu_dwt(signal, schemes[k], 4);
      vec back = zu_idwt(t, schemes[k], 4);
      show(names[k][0], t, vec_length(t));
      show("  and back", back, vec_length(back));
      mat picture = mat_new(45, 67);
      for (idx_t r = 0; r < 45; r++)
        for (idx_t c = 0; c < 67; c++) picture[r][c] = 255.0 * mt19937_rand_res53();
      mat t2 = zu_dwt2D(picture, schemes[k], 3);
      mat back2 = zu_idwt2D(t2, schemes[k], 3);
      show_rows(names[k][1], t2);
      show_rows("  and back", back2);
      mat_delete(back2);
      mat_delete(t2);
      mat_delete(picture);
      vec_delete(back);
      vec_delete(t);
      vec_delete(signal);
    }
  }
  {
    /* The 64-state code (133, 171) on BPSK with Gaussian noise: its label
     * metrics, the Viterbi decoder, and BCJR on likelihoods made without
     * exp (the metrics' squares, shifted to be positive). */
    imat g = imat_new(1, 2);
    g[0][0] = zu_cc_generators_conv_code_6[0];
    g[0][1] = zu_cc_generators_conv_code_6[1];
    zu_convolutional_code_t *code = zu_convolutional_code_new(g, 0);
    imat_delete(g);
    if (!code) return 1;
    const idx_t steps = 600;
    bvec bits = bvec_new(steps);
    for (idx_t t = 0; t < steps; t++) bits[t] = mt19937_rand_res53() < 0.5;
    bvec coded = code->encode(code, bits);
    const double sigma = 0.75;
    vec received = vec_new(bvec_length(coded));
    for (idx_t i = 0; i < bvec_length(coded); i++) received[i] = (coded[i] ? -1.0 : 1.0) + sigma * zu_randn();
    mat metrics = mat_new(code->nb_outputs, steps);
    zu_bpsk_awgn_label_metrics(received, code->n, sigma, metrics);
    show_rows("label metrics", metrics);
    bvec decoded = zu_viterbi_decode(code, metrics);
    printf("%-22s %016llx %d\n", "zu_viterbi_decode", (unsigned long long)digest(decoded, (size_t)steps), decoded[0]);

    mat likelihoods = mat_clone(metrics);
    for (idx_t l = 0; l < code->nb_outputs; l++)
      for (idx_t t = 0; t < steps; t++) likelihoods[l][t] = 1.0 / (1.0 + metrics[l][t] * metrics[l][t]);
    const idx_t S = vec_length(code->start_metrics);
    vec initial = vec_new_zeros(S), final = vec_new_set(1.0 / (double)S, S);
    initial[0] = 1.0;
    mat weights = mat_new_set(1.0, mat_height(code->branch_weights), mat_width(code->branch_weights));
    mat app = bcjr(likelihoods, code->next_state, weights, initial, final);
    show_rows("bcjr", app);
    mat_delete(app);
    mat_delete(weights);
    vec_delete(final);
    vec_delete(initial);
    mat_delete(likelihoods);
    bvec_delete(decoded);
    mat_delete(metrics);
    vec_delete(received);
    bvec_delete(coded);
    bvec_delete(bits);
    zu_convolutional_code_delete(code);
  }
  return 0;
}
