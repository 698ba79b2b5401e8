// Random streams: the library's process-wide MT19937 generator and
// generators with their own state (zu/generator.h).
#include <memory>

#include "common.hpp"

namespace zupy {
namespace {

// Seeds as the C functions take them: any int that fits 32 bits, negative
// ones by their bit pattern (zu_seed(-1) seeds like 4294967295).
zu_uint32_t seed_word(long long s, const char *fn) {
  // The bounds join the signed and unsigned 32-bit ranges, -2^31 to 2^32 - 1. Without this check
  // 4294967296 would lose its top bit in the mask below and silently seed like 0.
  if (s < -2147483648LL || s > 4294967295LL)
    throw py::value_error(std::string(fn) + ": the seed must fit in 32 bits");
  // The cast to 64 bits wraps modulo 2^64 and the mask keeps the low half, so -2147483648 becomes
  // 2147483648, and -2 and 4294967294 give the same stream.
  return zu_uint32_t(std::uint64_t(s) & 0xffffffffu);
}

// Called inside the shape given to the allocation, so a negative n raises ValueError before it can
// serve as a size. Zero passes and leads to an empty array.
py::ssize_t count(py::ssize_t n, const char *fn) {
  if (n < 0) throw py::value_error(std::string(fn) + ": n must not be negative");
  return n;
}

constexpr int kStateWords = ZU_GENERATOR_STATE_WORDS;

// (key, position): the key a new uint32 array.
py::tuple state_of(const Generator &g) {
  // The array is new on each call, so later draws do not change a pair already handed out. No
  // guard is taken here: both callers, the `state` getter and pickling, hold `OneAtATime` around
  // the call.
  auto key = empty<std::uint32_t>({kStateWords});
  int position = 0;
  zu_generator_get_state(g.g, key.mutable_data(), &position);
  return py::make_tuple(key, position);
}

// Gives g the state (key, position), checked whole before it is used: the
// key 624 integers in 0 .. 2^32 - 1 (any integer dtype or sequence), then
// the library's own checks of length, position and a dead key.
void set_state(Generator &g, py::handle key, py::handle position, const char *fn) {
  static py::handle asarray = numpy_function("asarray");
  py::array a = asarray(key);
  const char kind = a.dtype().kind();
  // numpy turns an empty list into a float64 array, so the kind is tested only when there are
  // elements; an empty key goes on to the library's length check. Floats and bools are refused
  // here.
  if (a.ndim() != 1 || (a.size() > 0 && kind != 'i' && kind != 'u'))
    throw py::value_error(std::string(fn) + ": the key must be a 1-D array of integers");
  // numpy's min and max raise on an empty array, hence the size test. The range must be checked
  // before the forced cast to uint32 below, which would otherwise fold 4294967296 into 0 and
  // accept a different key.
  if (a.size() > 0) {
    const bool small = py::bool_(a.attr("min")() < py::int_(0));
    const bool big = py::bool_(a.attr("max")() > py::int_(0xffffffffLL));
    if (small || big) throw py::value_error(std::string(fn) + ": the key's words must be in 0 .. 2^32 - 1");
  }
  auto words = converted<std::uint32_t, py::array::c_style | py::array::forcecast>(a);
  if (!words) throw py::value_error(std::string(fn) + ": the key must be a 1-D array of integers");
  // Accepts whatever has `__index__`, numpy integers included, and refuses a float such as 3.0.
  if (!PyIndex_Check(position.ptr())) throw py::value_error(std::string(fn) + ": the position must be an int");
  const long long p = position.cast<long long>();
  // Clamping keeps a wrong position wrong: a plain narrowing of 4294967296 would give 0, a valid
  // position, while INT32_MAX is still outside 0 .. 624 and is refused by the library.
  const int clamped = p < INT32_MIN ? INT32_MIN : p > INT32_MAX ? INT32_MAX : int(p);
  // Taken only now because the conversions above can run arbitrary Python code; the generator is
  // held just for the library call.
  const OneAtATime only(g.busy);
  // Callers change the seed and the word count only after this returns, so a refused state leaves
  // those fields untouched too.
  if (zu_generator_set_state(g.g, words.data(), std::size_t(words.size()), clamped) != 0)
    throw py::value_error(std::string(fn) + ": " + refusal_reason("the state was refused"));
}

// zu.Generator(seed=42) while it stands at its seed's start, which that
// expression makes again; otherwise where it stands, not to be evaluated.
std::string describe(Generator &g) {
  // Another thread may be drawing from g without the interpreter lock, so the count is read only
  // under the guard.
  const OneAtATime only(g.busy);
  const unsigned long long drawn = g.words_drawn();
  if (g.seed && drawn == 0) return "zu.Generator(seed=" + std::to_string(*g.seed) + ")";
  const std::string origin = g.seed ? "seeded with " + std::to_string(*g.seed) : "from a given state";
  return "<zu.Generator " + origin + ", " + std::to_string(drawn) + " words drawn>";
}

}  // namespace

// The process-wide stream is one state that every caller shares and the
// library does not lock: its draws keep the interpreter lock, which is what
// keeps two threads from advancing it at once.
void bind_random(py::module_ &m) {
  // `seed_word` raises before `mt19937_srand` is reached, so a seed out of range leaves the shared
  // stream where it was.
  m.def(
      "seed", [](long long s) { mt19937_srand(seed_word(s, "zu.seed")); }, py::arg("s"),
      "Seeds the library's process-wide generator (the C library's zu_seed): the stream restarts.");
  m.def(
      "randn",
      [](py::ssize_t n) {
        auto r = empty<double>({count(n, "zu.randn")});
        double *p = r.mutable_data();
        for (py::ssize_t i = 0; i < n; ++i) p[i] = zu_randn();
        return r;
      },
      py::arg("n"),
      "n standard normal variates from the process-wide generator (zu_randn, in order). Draws from the shared "
      "process-wide stream hold the interpreter lock; a zu.Generator lets other threads run.");
  m.def(
      "rand",
      [](py::ssize_t n) {
        auto r = empty<double>({count(n, "zu.rand")});
        double *p = r.mutable_data();
        for (py::ssize_t i = 0; i < n; ++i) p[i] = zu_rand();
        return r;
      },
      py::arg("n"), "n uniform variates in [0, 1) from the process-wide generator (zu_rand, in order).");
  m.def(
      "random_raw",
      [](py::ssize_t n) {
        auto r = empty<std::uint32_t>({count(n, "zu.random_raw")});
        std::uint32_t *p = r.mutable_data();
        for (py::ssize_t i = 0; i < n; ++i) p[i] = mt19937_rand_int32();
        return r;
      },
      py::arg("n"), "n 32-bit words of the process-wide MT19937 stream, as uint32.");

  py::class_<Generator>(m, "Generator", R"doc(An MT19937 generator with its own stream.

Generator(seed) gives the same numbers as the process-wide generator after
zu.seed(seed), drawn in the same order, without touching it. Use one per
thread: a generator shared by threads serves one call at a time (draws of
more than 2^14 numbers run without the interpreter lock, so other threads
go on meanwhile). It pickles and copies with its whole state: the copy
draws exactly what the original would draw next. `state` is that state,
the published MT19937 pair (624 uint32 words, position 0 .. 624).)doc")
      .def(py::init([](long long s) { return new Generator(seed_word(s, "zu.Generator: seed")); }), py::arg("seed"))
      .def(
          "seed",
          [](Generator &g, long long s) {
            // Checked before the guard is taken and before anything is changed, so a bad seed
            // leaves the generator as it was.
            const zu_uint32_t word = seed_word(s, "zu.Generator.seed: s");
            const OneAtATime only(g.busy);
            zu_generator_seed(g.g, word);
            // Keeps the reduced word, not s: after seed(-1) the repr reads
            // zu.Generator(seed=4294967295), which makes the same stream.
            g.seed = word;
            g.words_before = 0;
          },
          py::arg("s"), "Restarts the stream from seed s.")
      .def(
          "randn",
          [](Generator &g, py::ssize_t n) {
            // The array is allocated and its pointer taken while the interpreter lock is still
            // held; the draw itself then needs only raw memory. `rand` and `random_raw` keep the
            // same order.
            auto r = empty<double>({count(n, "zu.Generator.randn")});
            double *p = r.mutable_data();
            // Must come before `unlocked`: locals are destroyed in reverse order, so the
            // interpreter lock is back before the guard is let go. Between the two, no Python
            // object may be created or copied.
            const OneAtATime only(g.busy);
            const WithoutGil unlocked(n);
            zu_generator_randn(g.g, p, std::size_t(n));
            return r;
          },
          py::arg("n"), "n standard normal variates.")
      .def(
          "rand",
          [](Generator &g, py::ssize_t n) {
            auto r = empty<double>({count(n, "zu.Generator.rand")});
            double *p = r.mutable_data();
            const OneAtATime only(g.busy);
            const WithoutGil unlocked(n);
            zu_generator_rand(g.g, p, std::size_t(n));
            return r;
          },
          py::arg("n"), "n uniform variates in [0, 1).")
      .def(
          "random_raw",
          [](Generator &g, py::ssize_t n) {
            auto r = empty<std::uint32_t>({count(n, "zu.Generator.random_raw")});
            std::uint32_t *p = r.mutable_data();
            const OneAtATime only(g.busy);
            const WithoutGil unlocked(n);
            // Array order is stream order: element i is the word drawn by the i-th call, and n = 0
            // draws nothing.
            for (py::ssize_t i = 0; i < n; ++i) p[i] = zu_generator_int32(g.g);
            return r;
          },
          py::arg("n"), "n 32-bit words of the stream, as uint32.")
      .def_property_readonly(
          "words_drawn", [](const Generator &g) { return g.words_drawn(); },
          "The 32-bit words drawn since the generator was made or seeded (a uniform variate takes one, a normal one "
          "or more): where it stands in the stream of its seed.")
      .def_property(
          "state",
          [](Generator &g) {
            // Without the guard, a draw running in another thread could change the vector between
            // the copying of the key and the reading of the position.
            const OneAtATime only(g.busy);
            return state_of(g);
          },
          [](Generator &g, py::object state) {
            if (!py::isinstance<py::tuple>(state) || py::len(state) != 2)
              throw py::value_error("zu.Generator.state: a pair (key, position) was expected");
            const py::tuple t = py::reinterpret_borrow<py::tuple>(state);
            set_state(g, t[0], t[1], "zu.Generator.state");
            // The assigned state need not lie on the old seed's stream, so the seed is forgotten
            // and the repr says "from a given state".
            g.seed.reset();
            g.words_before = 0;
          },
          R"doc((key, position): the 624 words of the MT19937 state vector (uint32) and the
position of the next word in it (0 .. 624; 624: the next draw regenerates
the vector, as right after seeding), the pair std::mt19937 and other MT19937
implementations keep. Assigning a pair continues that stream here; a key
that is not 624 words in 0 .. 2^32 - 1, a position outside 0 .. 624 or an
all-zero key raise ValueError and leave the generator as it was.)doc")
      .def("__repr__", &describe)
      .def(py::pickle(
          [](Generator &g) -> py::object {
            const OneAtATime only(g.busy);
            const py::tuple s = state_of(g);
            // Four items in the order the restoring function reads them: key, position, seed or
            // None, words drawn. A generator seeded with 42 that has drawn 5 words ends its tuple
            // with 42, 5.
            return py::make_tuple(s[0], s[1], g.seed ? py::object(py::int_(*g.seed)) : py::object(py::none()),
                                  g.words_drawn());
          },
          [](py::object state) {
            return restored("zu.Generator", [&] {
              const py::tuple t = state_tuple(state, 4, "zu.Generator");
              // Seed 0 is a placeholder that `set_state` overwrites. The unique_ptr frees the
              // generator if a check below throws, until `release` hands it over.
              auto g = std::make_unique<Generator>(0);
              set_state(*g, t[0], t[1], "zu.Generator");
              g->seed.reset();
              if (!t[2].is_none()) g->seed = seed_word(t[2].cast<long long>(), "zu.Generator");
              // Type and sign are tested before the cast to an unsigned type below, which has no
              // room for a negative count.
              if (!PyLong_Check(t[3].ptr()) || py::int_(t[3]) < py::int_(0))
                throw py::value_error("the count of words drawn must be an int of at least 0");
              g->words_before = t[3].cast<unsigned long long>();
              return g.release();
            });
          }));
}

}  // namespace zupy
