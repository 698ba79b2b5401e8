// Lets a fuzz target survive the library's deliberate exits.
//
// The text readers (and the bit-file reader) end the process through
// zu_error -> exit(1) on bad input: that is their contract, not a fault, so
// the library is left as it is. Targets that include this header are linked
// with -Wl,--wrap=exit (fuzz/CMakeLists.txt does it for every target whose
// source names this header): inside exit_guard::run, a call to exit() jumps
// back into the harness instead of ending the process; everywhere else it is
// the real exit.
//
// The jump abandons whatever the library had allocated for the input (the
// vector being filled, a row being read). To keep leak detection on for the
// paths that do return, every block allocated while the guard is armed is
// tracked through the sanitizer allocator hooks, and the blocks still live
// after a jump are freed. The library only uses malloc/free, and no C++
// object with a destructor is alive in its frames when it calls zu_error, so
// free() is the right release for all of them.
#pragma once

#include <sanitizer/allocator_interface.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" [[noreturn]] void __real_exit(int status);

namespace exit_guard {

constexpr unsigned kBits = 20;
constexpr std::size_t kSlots = std::size_t(1) << kBits;
constexpr std::uintptr_t kEmpty = 0, kGone = 1;

inline std::jmp_buf env;
inline volatile bool armed = false;
inline bool overflow = false;
inline std::uintptr_t table[kSlots];  // open addressing; kGone marks a freed block
inline std::uint32_t touched[kSlots];  // slots used since the last reset
inline std::size_t ntouched = 0;

inline std::size_t home(std::uintptr_t p) {
  return std::size_t((std::uint64_t(p >> 4) * 0x9E3779B97F4A7C15ull) >> (64 - kBits));
}

inline void on_malloc(const volatile void *ptr, std::size_t) {
  if (!armed || !ptr) return;
  if (ntouched >= kSlots / 2) {
    overflow = true;
    return;
  }
  auto key = reinterpret_cast<std::uintptr_t>(ptr);
  for (std::size_t i = home(key);; i = (i + 1) & (kSlots - 1)) {
    if (table[i] == kEmpty || table[i] == kGone) {
      if (table[i] == kEmpty) touched[ntouched++] = std::uint32_t(i);
      table[i] = key;
      return;
    }
  }
}

inline void on_free(const volatile void *ptr) {
  if (!armed || !ptr) return;
  auto key = reinterpret_cast<std::uintptr_t>(ptr);
  for (std::size_t i = home(key); table[i] != kEmpty; i = (i + 1) & (kSlots - 1)) {
    if (table[i] == key) {
      table[i] = kGone;
      return;
    }
  }
}

inline void install() { __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free); }

// Runs f(); returns true when it returned, false when it called exit().
template <class F> bool run(F &&f) {
  ntouched = 0;
  overflow = false;
  bool returned;
  if (setjmp(env) == 0) {
    armed = true;
    f();
    armed = false;
    returned = true;
  } else {
    armed = false;
    returned = false;
    // More blocks than the table holds would leave some untracked.
    if (overflow) __builtin_trap();
    for (std::size_t k = 0; k < ntouched; k++) {
      std::uintptr_t p = table[touched[k]];
      if (p != kEmpty && p != kGone) std::free(reinterpret_cast<void *>(p));
    }
  }
  for (std::size_t k = 0; k < ntouched; k++) table[touched[k]] = kEmpty;
  ntouched = 0;
  return returned;
}

// The text targets' input: the first byte picks what to run, the rest is the
// text (up to its first NUL). Runs f(choice, text) as run() does.
template <class F> void run_on_text(const std::uint8_t *data, std::size_t size, F &&f) {
  if (size == 0) return;
  const std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
  const char *s = text.c_str();
  run([&] { f(unsigned(data[0]), s); });
}

}  // namespace exit_guard

// Defined here, not inline: each fuzz target is one translation unit, and the
// linker needs the symbol even though nothing in the target calls it by name.
extern "C" [[noreturn]] __attribute__((used)) void __wrap_exit(int status) {
  if (exit_guard::armed) std::longjmp(exit_guard::env, 1);
  __real_exit(status);
}
