// Random streams: the library's process-wide MT19937 generator and
// generators with their own state (zu/generator.h).
#include "common.hpp"

namespace zupy {
namespace {

// Seeds as the C functions take them: any int that fits 32 bits, negative
// ones by their bit pattern (zu_seed(-1) seeds like 4294967295).
zu_uint32_t seed_word(long long s, const char *fn) {
  if (s < -2147483648LL || s > 4294967295LL)
    throw py::value_error(std::string(fn) + ": the seed must fit in 32 bits");
  return zu_uint32_t(std::uint64_t(s) & 0xffffffffu);
}

py::ssize_t count(py::ssize_t n, const char *fn) {
  if (n < 0) throw py::value_error(std::string(fn) + ": n must not be negative");
  return n;
}

}  // namespace

void bind_random(py::module_ &m) {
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
      py::arg("n"), "n standard normal variates from the process-wide generator (zu_randn, in order).");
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
thread.)doc")
      .def(py::init([](long long s) { return new Generator(seed_word(s, "zu.Generator")); }), py::arg("seed"))
      .def(
          "seed", [](Generator &g, long long s) { zu_generator_seed(g.g, seed_word(s, "zu.Generator.seed")); },
          py::arg("s"), "Restarts the stream from seed s.")
      .def(
          "randn",
          [](Generator &g, py::ssize_t n) {
            auto r = empty<double>({count(n, "zu.Generator.randn")});
            zu_generator_randn(g.g, r.mutable_data(), std::size_t(n));
            return r;
          },
          py::arg("n"), "n standard normal variates.")
      .def(
          "rand",
          [](Generator &g, py::ssize_t n) {
            auto r = empty<double>({count(n, "zu.Generator.rand")});
            zu_generator_rand(g.g, r.mutable_data(), std::size_t(n));
            return r;
          },
          py::arg("n"), "n uniform variates in [0, 1).")
      .def(
          "random_raw",
          [](Generator &g, py::ssize_t n) {
            auto r = empty<std::uint32_t>({count(n, "zu.Generator.random_raw")});
            std::uint32_t *p = r.mutable_data();
            for (py::ssize_t i = 0; i < n; ++i) p[i] = zu_generator_int32(g.g);
            return r;
          },
          py::arg("n"), "n 32-bit words of the stream, as uint32.");
}

}  // namespace zupy
