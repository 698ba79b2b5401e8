// Convolutional codes: the object, its tables, the encoders against an
// independent shift-register model, Viterbi decoding, and refused inputs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "coding/code_fixture.hpp"
#include "coding/trellis_fixture.hpp"
#include "support/diagnostic_lines.hpp"
#include "zu/convcode.h"

namespace {

using namespace zu_test;

Code make_table_code(const int *table) { return make_code({{table[0], table[1]}}); }

std::vector<int> bvalues(bvec v) { return std::vector<int>(v, v + bvec_length(v)); }

std::vector<int> encode_bits(zu_convolutional_code_t *c, const std::vector<int> &bits) {
  bvec in = make_b(bits);
  bvec out = c->encode(c, in);
  std::vector<int> r = bvalues(out);
  bvec_delete(in);
  bvec_delete(out);
  return r;
}

std::vector<int> encode_symbols(zu_convolutional_code_t *c, const std::vector<int> &symbols) {
  ivec in = make_i(symbols);
  ivec out = c->encode_symbolic(c, in);
  std::vector<int> r = ivalues(out);
  ivec_delete(in);
  ivec_delete(out);
  return r;
}

TEST(ConvolutionalCode, IsAnObjectOfItsClass) {
  Code c = make_table_code(zu_cc_generators_conv_code_2);
  EXPECT_EQ(c->super.type, zu_convolutional_code_t_magic);
  EXPECT_EQ(c->super.magic, zu_object_t_magic);
  EXPECT_EQ(c->magic, 0x93f58bf7u);
  EXPECT_EQ(c->super_destructor, zu_object_t_destructor);
  EXPECT_EQ(zu_guarded_cast(zu_convolutional_code_t, c.get()), c.get());
  EXPECT_EQ(c->generators[0][0], 5);
  EXPECT_EQ(c->generators[0][1], 7);
  EXPECT_EQ(c->feedback, 0);
}

TEST(ConvolutionalCode, TheFiveTablesHaveTheirMemories) {
  const struct {
    const int *table;
    int memory;
  } cases[] = {{zu_cc_generators_conv_code_1, 1}, {zu_cc_generators_conv_code_2, 2}, {zu_cc_generators_conv_code_3, 3},
               {zu_cc_generators_conv_code_4, 4}, {zu_cc_generators_conv_code_6, 6}};
  for (const auto &x : cases) {
    Code c = make_table_code(x.table);
    EXPECT_EQ(c->k, 1);
    EXPECT_EQ(c->n, 2);
    EXPECT_EQ(c->memory, x.memory);
    EXPECT_EQ(c->nb_states, 1 << x.memory);
    EXPECT_EQ(c->nb_inputs, 2);
    EXPECT_EQ(c->nb_outputs, 4);
    EXPECT_EQ(mat_height(c->branch_weights), 4);
    EXPECT_EQ(mat_width(c->branch_weights), 1 << x.memory);
  }
}

TEST(ConvolutionalCode, TablesOfTheFourStateCodeAreItsTrellis) {
  Code c = make_table_code(zu_cc_generators_conv_code_2);
  EXPECT_EQ(rows(c->next_state), code57_trellis());
  EXPECT_EQ(rows(c->output), (IRows{{0, 3, 2, 1}, {3, 0, 1, 2}}));
  EXPECT_EQ(rows(c->input), (IRows{{0, 1, N, N}, {N, N, 1, 0}, {N, N, 0, 1}, {1, 0, N, N}}));
  EXPECT_EQ(std::vector<double>(c->start_metrics, c->start_metrics + 4), (std::vector<double>{0, -kInf, -kInf, -kInf}));
  EXPECT_EQ(std::vector<double>(c->end_metrics, c->end_metrics + 4), std::vector<double>(4, 0.0));
  EXPECT_EQ(zu_convolutional_code_trellis_label(c.get(), 0, 1), 3);
  EXPECT_EQ(zu_convolutional_code_trellis_next(c.get(), 0, 1), 2);
  int state = 0;
  EXPECT_EQ(encode_conv(c.get(), &state, 1, c->generators, 0, 1, 2), 3);
  EXPECT_EQ(state, 2);
}

TEST(ConvolutionalCode, EncodesTheKnownFrames) {
  const struct {
    IRows g;
    int feedback;
    std::vector<int> in, out;
  } cases[] = {
      {{{5, 7}}, 0, {1, 0, 1, 1}, {1, 1, 1, 0, 0, 0, 0, 1}},
      {{{2, 3}}, 0, {1, 1, 0, 1}, {1, 1, 0, 1, 1, 0, 1, 1}},
      {{{5, 7}}, 7, {1, 0, 1, 1}, {1, 1, 0, 1, 1, 0, 1, 0}},
      {{{5, 7}}, 0, {}, {}},
      // The bits past the last whole step are ignored.
      // (Two input bits per step: the symbol 2 drives line 1, whose taps
      // on its current bit give label 2.)
      {{{5, 7}, {1, 2}}, 0, {1, 0, 1}, {1, 0}},
      // Any non-zero element is a 1 bit.
      {{{5, 7}}, 0, {2, 0, 255, 1}, {1, 1, 1, 0, 0, 0, 0, 1}},
  };
  for (const auto &x : cases) {
    Code c = make_code(x.g, x.feedback);
    EXPECT_EQ(encode_bits(c.get(), x.in), x.out);
  }
  Code c = make_table_code(zu_cc_generators_conv_code_2);
  EXPECT_EQ(encode_symbols(c.get(), {1, 0, 1, 1}), code57_labels());
  EXPECT_EQ(c->memory, 2);
}

// ---- the encoders against a shift-register model ----
//
// The model keeps the history w_i(0), w_i(1), ... of the bit that enters
// each line's register, with w_i(t) = u_i(t) + sum over j < m_i of
// feedback_j w_i(t - m_i + j), and computes output j as the sum over lines
// of g_ij bit m_i times w_i(t) plus g_ij bit b times w_i(t - m_i + b)
// (mod 2): register bit b holds the bit that entered m_i - b steps ago.
struct Model {
  IRows g;
  int f;
  std::vector<int> m;
  std::vector<std::vector<int>> w;
  Model(const IRows &gen, int feedback) : g(gen), f(feedback), w(gen.size()) {
    for (auto &row : g) {
      int all = f;
      for (int x : row) all |= x;
      int len = 0;
      while (all >> len) len++;
      m.push_back(len - 1);
    }
  }
  int past(size_t i, int t, int b) const {  // register bit b at step t
    const int at = t - m[i] + b;
    return at < 0 ? 0 : w[i][at];
  }
  int step(int u) {  // one step, returns the label
    const int t = int(w[0].size());
    int label = 0;
    for (size_t i = 0; i < g.size(); i++) {
      int a = (u >> i) & 1;
      for (int j = 0; j < m[i]; j++) a ^= ((f >> j) & 1) & past(i, t, j);
      w[i].push_back(a);
      for (size_t j = 0; j < g[i].size(); j++) {
        int bit = a & (g[i][j] >> m[i]) & 1;
        for (int b = 0; b < m[i]; b++) bit ^= ((g[i][j] >> b) & 1) & past(i, t, b);
        label ^= bit << j;
      }
    }
    return label;
  }
};

TEST(ConvolutionalCode, EncodersFollowTheShiftRegisters) {
  std::mt19937 rng(3);
  for (int i = 0; i < 200; i++) {
    const int k = 1 + int(rng() % 3), n = 1 + int(rng() % 3), T = int(rng() % 40);
    IRows g(k, std::vector<int>(n));
    for (auto &row : g) {
      for (int &x : row) x = int(rng() % 16);
      row[0] |= 1;  // no line of zeros
    }
    const int f = rng() % 2 ? 0 : int(rng() % 16);
    Code c = make_code(g, f);
    ASSERT_TRUE(c);
    Model model(g, f);
    std::vector<int> symbols, labels, bits_in, bits_out;
    for (int t = 0; t < T; t++) {
      const int u = int(rng() % (1u << k));
      symbols.push_back(u);
      labels.push_back(model.step(u));
      for (int j = k - 1; j >= 0; j--) bits_in.push_back((u >> j) & 1);
      for (int j = n - 1; j >= 0; j--) bits_out.push_back((labels.back() >> j) & 1);
    }
    ASSERT_EQ(encode_symbols(c.get(), symbols), labels) << "k " << k << " n " << n << " f " << f << " g " << testing::PrintToString(g);
    ASSERT_EQ(encode_bits(c.get(), bits_in), bits_out) << "k " << k << " n " << n << " f " << f;
    // The look-ups and the shift-register step walk the same path.
    int state = 0, stepped = 0;
    for (int t = 0; t < T; t++) {
      ASSERT_EQ(zu_convolutional_code_trellis_label(c.get(), state, symbols[t]), labels[t]);
      ASSERT_EQ(encode_conv(c.get(), &stepped, symbols[t], c->generators, f, k, n), labels[t]);
      state = zu_convolutional_code_trellis_next(c.get(), state, symbols[t]);
      ASSERT_EQ(state, stepped);
    }
  }
}

// ---- decoding ----
mat label_metrics(const std::vector<int> &labels, int L) {
  return make_mat(metrics_at(labels, L, 0, -10), idx_t(labels.size()));
}

TEST(ConvolutionalCode, DecodesCleanAndDamagedFrames) {
  std::mt19937 rng(5);
  const struct {
    IRows g;
    int feedback;
  } codes[] = {{{{91, 121}}, 0}, {{{5, 7}}, 7}, {{{5, 7}}, 0}};
  for (const auto &x : codes) {
    Code c = make_code(x.g, x.feedback);
    std::vector<int> bits(60);
    for (int &b : bits) b = int(rng() % 2);
    const std::vector<int> coded = encode_bits(c.get(), bits);
    std::vector<int> labels;
    for (size_t t = 0; t < bits.size(); t++) labels.push_back(coded[2 * t] * 2 + coded[2 * t + 1]);
    for (int damaged : {-1, 17}) {
      std::vector<int> received = labels;
      if (damaged >= 0) received[damaged] ^= 3;
      mat m = label_metrics(received, 4);
      bvec out = zu_viterbi_decode(c.get(), m);
      EXPECT_EQ(bvalues(out), bits) << "damaged " << damaged;
      ivec sym = zu_viterbi_decode_symbolic(c.get(), m);
      EXPECT_EQ(ivalues(sym), bits);
      bvec_delete(out);
      ivec_delete(sym);
      mat_delete(m);
    }
  }
}

TEST(ConvolutionalCode, DecodesTwoBitSymbolsMostSignificantFirst) {
  // The taps on the current bits map (u0, u1) to (u0, u0 ^ u1): every state
  // has four distinct labels, so a clean frame decodes to its input.
  Code c = make_code({{7, 5}, {1, 3}});
  const std::vector<int> symbols = {3, 1, 0, 2, 2, 3, 0, 0, 1};
  const std::vector<int> labels = encode_symbols(c.get(), symbols);
  mat m = label_metrics(labels, 4);
  ivec sym = zu_viterbi_decode_symbolic(c.get(), m);
  bvec bits = zu_viterbi_decode(c.get(), m);
  EXPECT_EQ(ivalues(sym), symbols);
  std::vector<int> expected;
  for (int u : symbols) expected.insert(expected.end(), {u >> 1, u & 1});
  EXPECT_EQ(bvalues(bits), expected);
  ivec_delete(sym);
  bvec_delete(bits);
  mat_delete(m);
}

// The labels of `inputs` fed to the code from `state` (the encoders always
// start in state 0), through the trellis look-ups.
std::vector<int> labels_from(zu_convolutional_code_t *c, int state, const std::vector<int> &inputs) {
  std::vector<int> labels;
  for (int u : inputs) {
    labels.push_back(zu_convolutional_code_trellis_label(c, state, u));
    state = zu_convolutional_code_trellis_next(c, state, u);
  }
  return labels;
}

// start_metrics is public: a caller may start the frame elsewhere than in
// state 0 (a known other state, or any state). Mapping the labels back from
// state 0 read input[l][NULL_INDEX] for a label state 0 has no branch with.
TEST(ConvolutionalCode, DecodesFramesThatStartInAnotherState) {
  std::mt19937 rng(8);
  const struct {
    IRows g;
    int feedback;
  } codes[] = {{{{5, 7}}, 0}, {{{5, 7}}, 7}, {{{91, 121}}, 0}};
  for (const auto &x : codes) {
    Code c = make_code(x.g, x.feedback);
    const int S = c->nb_states;
    for (int start : {S - 1, S / 2 + 1}) {
      std::vector<int> bits(40);
      for (int &b : bits) b = int(rng() % 2);
      const std::vector<int> labels = labels_from(c.get(), start, bits);
      mat m = label_metrics(labels, 4);
      for (bool only_that_state : {true, false}) {
        SCOPED_TRACE(testing::Message() << "start " << start << (only_that_state ? " (known)" : " (any)"));
        for (int s = 0; s < S; s++) c->start_metrics[s] = only_that_state && s != start ? -kInf : 0.0;
        ivec sym = zu_viterbi_decode_symbolic(c.get(), m);
        bvec out = zu_viterbi_decode(c.get(), m);
        EXPECT_EQ(ivalues(sym), bits);
        EXPECT_EQ(bvalues(out), bits);
        ivec_delete(sym);
        bvec_delete(out);
      }
      mat_delete(m);
    }
  }
}

// ---- refused inputs ----
TEST(ConvolutionalCodeInputs, GeneratorsThatMakeNoCodeAreRefused) {
  const struct {
    IRows g;
    int feedback;
    int error;
    std::string message;
  } cases[] = {
      {{{5, 7}, {0, 0}}, 0, EINVAL, "the generators of line 1 and the feedback are all zero"},
      {IRows{}, 0, EINVAL, "0 input bits per step, where 1 to 30 are supported"},
      {{{1 << 20, 1}, {1 << 12, 0}}, 0, EINVAL, "memory 32, where at most 30 is supported"},
      {{{-1, 1}}, 0, EINVAL, "memory 31, where at most 30 is supported"},
      {{{1, 1}}, -5, EINVAL, "memory 31, where at most 30 is supported"},
      {IRows(31, std::vector<int>{1}), 0, EINVAL, "31 input bits per step, where 1 to 30 are supported"},
      {IRows(1, std::vector<int>(31, 1)), 0, EINVAL, "31 output bits per step, where at most 30 are supported"},
  };
  for (const auto &x : cases) {
    testing::internal::CaptureStderr();
    imat m = x.g.empty() ? imat_new(0, 2) : make_imat(x.g);
    auto *storage = static_cast<zu_convolutional_code_t *>(std::malloc(sizeof(zu_convolutional_code_t)));
    errno = 0;
    EXPECT_EQ(zu_convolutional_code_t_instanciate(storage, 0, m, x.feedback), nullptr) << x.message;
    EXPECT_EQ(errno, x.error) << x.message;
    imat_delete(m);
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                testing::MatchesRegex(warning_line("zu_convolutional_code_t_instanciate: " + x.message)));
  }
  // A zero line is fine when the feedback gives it a register.
  Code c = make_code({{5, 7}, {0, 0}}, 3);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->memory, 3);
}

TEST(ConvolutionalCodeInputs, SymbolsOutsideTheCodeAreRefused) {
  Code c = make_table_code(zu_cc_generators_conv_code_2);
  testing::internal::CaptureStderr();
  EXPECT_EQ(encode_symbols(c.get(), {1, 0, 2, 1}), (std::vector<int>{3, 2, N, N}));
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              testing::MatchesRegex(warning_line("encode_symbolic: symbol 2 at step 2 is not in 0 .. 1")));
  const struct {
    int state, input;
  } outside[] = {{4, 0}, {-1, 0}, {0, 2}, {0, -1}};
  for (const auto &x : outside) {
    for (bool next : {false, true}) {
      testing::internal::CaptureStderr();
      const int r = next ? zu_convolutional_code_trellis_next(c.get(), x.state, x.input)
                         : zu_convolutional_code_trellis_label(c.get(), x.state, x.input);
      EXPECT_EQ(r, N);
      EXPECT_THAT(testing::internal::GetCapturedStderr(),
                  testing::MatchesRegex(warning_line(
                      std::string(next ? "zu_convolutional_code_trellis_next" : "zu_convolutional_code_trellis_label") +
                      ": state " + std::to_string(x.state) + " and input " + std::to_string(x.input) +
                      " are not in 0 .. 3 and 0 .. 1")));
    }
  }
}

TEST(ConvolutionalCodeInputs, MetricsThatCannotBeDecodedAreReported) {
  Code c = make_table_code(zu_cc_generators_conv_code_2);
  Rows impossible = metrics_at(code57_labels(), 4, 0, -10);
  for (int l = 0; l < 4; l++) impossible[l][2] = -kInf;
  const struct {
    Rows metrics;
    int ragged_row;  // a row cut to 3 elements, or -1
    std::string message;
  } cases[] = {
      {filled(3, 4, 0), -1, "the metric matrix has 3 rows for 4 labels"},
      {filled(4, 4, 0), 1, "metric row 1 has 3 elements for 4 steps"},
      {impossible, -1, "every path through the trellis has likelihood 0"},
  };
  for (const auto &x : cases) {
    mat m = make_mat(x.metrics);
    if (x.ragged_row >= 0) vec_set_length(m[x.ragged_row], 3);
    testing::internal::CaptureStderr();
    ivec sym = zu_viterbi_decode_symbolic(c.get(), m);
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                testing::MatchesRegex(warning_line("zu_viterbi_decode_symbolic: " + x.message)));
    EXPECT_EQ(ivalues(sym), std::vector<int>(4, N));
    testing::internal::CaptureStderr();
    bvec bits = zu_viterbi_decode(c.get(), m);
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                testing::MatchesRegex(warning_line("zu_viterbi_decode: " + x.message)));
    EXPECT_EQ(bvalues(bits), std::vector<int>(4, 0));
    ivec_delete(sym);
    bvec_delete(bits);
    mat_delete(m);
  }
}

// Results whose length n x T or k x T passes 2^31 - 1 wrapped in int: 4 x
// 2^30 bits became an empty vector the encoder then wrote 4 GiB into. The
// input vectors are allocated but never touched.
TEST(ConvolutionalCodeInputs, ResultsLongerThanAVectorAreRefused) {
  const struct {
    IRows g;
    const char *message;
  } encoders[] = {
      {{{5, 7}}, "encode: 1073741824 steps of 2 bits do not fit in one vector"},
      {{{1, 1, 1, 1}}, "encode: 1073741824 steps of 4 bits do not fit in one vector"},
  };
  bvec huge = bvec_new(1 << 30);
  ASSERT_NE(huge, nullptr);
  for (const auto &x : encoders) {
    Code c = make_code(x.g);
    testing::internal::CaptureStderr();
    EXPECT_EQ(c->encode(c.get(), huge), nullptr) << x.message;
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::MatchesRegex(warning_line(x.message)));
  }
  bvec_delete(huge);
  // k = 16 input bits per step over 2^27 steps: 2^31 bits.
  Code wide = make_code(IRows(16, std::vector<int>{1}));
  ASSERT_TRUE(wide);
  mat metrics = mat_new(2, 1 << 27);
  ASSERT_NE(metrics, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(zu_viterbi_decode(wide.get(), metrics), nullptr);
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              testing::MatchesRegex(warning_line("zu_viterbi_decode: 134217728 steps of 16 bits do not fit in one vector")));
  mat_delete(metrics);
}

// Caps the address space `extra` bytes above what the process has now, so
// that a test that should allocate nothing, or little, cannot take the
// machine's memory when it fails. Exits with status 3 when it cannot.
void cap_address_space(rlim_t extra) {
  long pages = 0;
  if (std::FILE *f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  const struct rlimit limit = {rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + extra,
                               rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + extra};
  if (pages <= 0 || setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
}

// Exit status 0 when creation gives NULL with ENOMEM.
[[noreturn]] void create_under_a_cap(const IRows &g, rlim_t extra) {
  cap_address_space(extra);
  errno = 0;
  const bool refused = make_code(g) == nullptr;
  std::_Exit(!refused ? 2 : errno == ENOMEM ? 0 : 5);
}

// Codes whose tables pass the budget are refused before anything is
// allocated. Each runs under an address space capped 64 MiB above the
// process's, so that a creation that tried would get the allocator's
// refusal (another message) instead of tens of GiB. The sums, written out:
// 2^M x (16 x 2^n + 4 x 2^k + 16) bytes of elements and 72 bytes for each of
// 3 x 2^n + 2^k + 2 rows.
TEST(ConvolutionalCodeInputsDeathTest, TablesBeyondTheBudgetAreRefusedBeforeAnyAllocation) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves the address space a cap would take away";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    IRows g;
    std::string message;
  } cases[] = {
      // memory 29, which the limit of 30 lets through: 2^29 x 88 + 16 x 72
      {{{(1 << 30) - 1, 3}},
       "the tables of 536870912 states and 4 labels would take 47244641408 bytes, more than the 1073741824 allowed"},
      // memory 24 at rate 1/2, the first past the budget: 2^24 x 88 + 16 x 72
      {{{1 << 24, 1}},
       "the tables of 16777216 states and 4 labels would take 1476396160 bytes, more than the 1073741824 allowed"},
      // memory 11 + 12 at rate 2/3: 2^23 x (128 + 16 + 16) + 30 x 72
      {{{1 << 11, 1, 1}, {1 << 12, 0, 1}},
       "the tables of 8388608 states and 8 labels would take 1342179440 bytes, more than the 1073741824 allowed"},
      // no memory but 2^24 labels: 16 x 2^24 + 4 x 2 + 16 + (3 x 2^24 + 4) x 72, mostly rows
      {{std::vector<int>(24, 1)},
       "the tables of 1 states and 16777216 labels would take 3892314424 bytes, more than the 1073741824 allowed"},
  };
  for (const auto &x : cases) {
    EXPECT_EXIT(create_under_a_cap(x.g, rlim_t(64) << 20), testing::ExitedWithCode(0),
                warning_line("zu_convolutional_code_t_instanciate: " + x.message));
  }
#endif
}

// Tables within the budget that the allocator cannot give: memory 20 at
// rate 1/2 asks for 88 MiB; with the address space capped 40 MiB above what
// the process already has, creation must end in NULL, ENOMEM and a warning
// instead of filling a table it did not get.
TEST(ConvolutionalCodeInputsDeathTest, TablesBeyondMemoryGiveNull) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves the address space a cap would take away";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(create_under_a_cap({{1 << 20, 1}}, rlim_t(40) << 20), testing::ExitedWithCode(0),
              warning_line("zu_convolutional_code_t_instanciate: out of memory for the tables of 1048576 states"));
#endif
}

}  // namespace

namespace {

// The caller-storage decoders write what the allocating ones return, for
// codes of one and two input bits, and for refused metrics too; the
// constructor makes the same code as instanciate on malloc'd storage.
TEST(ConvolutionalCode, DecodesIntoCallerStorageAsIntoNewVectors) {
  std::mt19937 rng(9);
  const IRows generators[] = {{{5, 7}}, {{91, 121}}, {{7, 5}, {1, 3}}};
  for (const IRows &g : generators) {
    imat gm = make_imat(g);
    zu_convolutional_code_t *c = zu_convolutional_code_new(gm, 0);
    imat_delete(gm);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->nb_states, make_code(g)->nb_states);
    for (int rows : {c->nb_outputs, c->nb_outputs - 1}) {
      const int T = 40;
      Rows m(rows, std::vector<double>(T));
      for (auto &row : m)
        for (double &x : row) x = -double(rng() % 5);
      mat metrics = make_mat(m);
      testing::internal::CaptureStderr();
      ivec symbols = zu_viterbi_decode_symbolic(c, metrics);
      bvec bits = zu_viterbi_decode(c, metrics);
      const std::string warned = testing::internal::GetCapturedStderr();
      std::vector<int> symbols_into(T, -7);
      std::vector<byte> bits_into(std::size_t(T) * std::size_t(c->k), 7);
      testing::internal::CaptureStderr();
      EXPECT_EQ(zu_viterbi_decode_symbolic_into(c, metrics, symbols_into.data()), T);
      EXPECT_EQ(zu_viterbi_decode_into(c, metrics, bits_into.data()), T * c->k);
      const std::string warned_into = testing::internal::GetCapturedStderr();
      EXPECT_EQ(symbols_into, ivalues(symbols)) << "k " << c->k << ", " << rows << " rows";
      EXPECT_EQ(std::vector<int>(bits_into.begin(), bits_into.end()), bvalues(bits));
      // The same refusal, naming the form that was called.
      EXPECT_EQ(warned.empty(), warned_into.empty());
      if (rows < c->nb_outputs) {
        EXPECT_THAT(warned_into, testing::HasSubstr("zu_viterbi_decode_into: the metric matrix"));
      }
      ivec_delete(symbols);
      bvec_delete(bits);
      mat_delete(metrics);
    }
    zu_convolutional_code_delete(c);
  }
  zu_convolutional_code_delete(nullptr);
}

TEST(ConvolutionalCodeInputs, ConstructorRefusesWhatInstanciateRefuses) {
  imat zero_line = make_imat({{0, 0}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(zu_convolutional_code_new(zero_line, 0), nullptr);
  EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr("zu_convolutional_code_t_instanciate"));
  imat_delete(zero_line);
}

}  // namespace
