// Lets a fuzz target go on past the library's errors.
//
// The text readers (and the bit-file reader) end the process through
// zu_error on bad input: that is their contract, not a fault, so the library
// is left as it is. A target that includes this header installs a
// diagnostics handler that throws instead, as the Python package does
// (zu/diagnostics.h): the exception unwinds through the library's frames,
// whose objects are destroyed on the way, back to error_guard::run. Warnings
// go to the same handler, which drops them.
//
// What the library was building inside itself when the error came (the
// vector of vec_new_string, a matrix reader's current row) is lost with the
// exception. To keep leak detection on for the paths that return, every
// block allocated during run() is tracked through the sanitizer's allocator
// hooks, and after an error the blocks still live are freed. Two kinds of
// live block are not lost and must not be freed:
//   - the blocks the library keeps for reuse (zu/memory.h): the thread's
//     cache is handed back before every run, so nothing handed out inside it
//     predates it, and again after an error while the tracking is on, so the
//     cached blocks leave the table as they are freed;
//   - what the C library makes on first use and keeps: the registration of
//     the block cache's end of thread (made by its first kept block) and the
//     buffer of stdout (the bit writer prints). install() makes both before
//     any run.
#pragma once

#include <sanitizer/allocator_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "zu/diagnostics.h"
#include "zu/memory.h"
#include "zu/vec_storage.h"

namespace error_guard {

// What the handler throws for zu_error.
struct LibraryError {};

constexpr unsigned kBits = 20;
constexpr std::size_t kSlots = std::size_t(1) << kBits;
constexpr std::uintptr_t kEmpty = 0, kGone = 1;

inline bool tracking = false;
inline bool overflow = false;
inline std::uintptr_t table[kSlots];   // open addressing; kGone marks a freed block
inline std::uint32_t touched[kSlots];  // slots used since the last reset
inline std::size_t ntouched = 0;

inline std::size_t home(std::uintptr_t p) {
  return std::size_t((std::uint64_t(p >> 4) * 0x9E3779B97F4A7C15ull) >> (64 - kBits));
}

inline void on_malloc(const volatile void *ptr, std::size_t) {
  if (!tracking || !ptr) return;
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
  if (!tracking || !ptr) return;
  auto key = reinterpret_cast<std::uintptr_t>(ptr);
  for (std::size_t i = home(key); table[i] != kEmpty; i = (i + 1) & (kSlots - 1)) {
    if (table[i] == key) {
      table[i] = kGone;
      return;
    }
  }
}

inline void on_diagnostic(int level, const char *, void *) {
  if (level == ZU_DIAGNOSTIC_ERROR) throw LibraryError{};
}

inline void install() {
  zu_set_diagnostic_handler(on_diagnostic, nullptr);
  static char out_buffer[BUFSIZ];
  std::setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);
  vec kept = vec_new(idx_t(ZU_CACHED_BLOCK_MIN / sizeof(double)));
  vec_delete(kept);
  zu_release_cached_memory();
  __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);
}

// Runs f(); returns true when it returned, false when the library reported
// an error.
template <class F> bool run(F &&f) {
  zu_release_cached_memory();
  ntouched = 0;
  overflow = false;
  bool returned = true;
  tracking = true;
  try {
    f();
  } catch (const LibraryError &) {
    returned = false;
    zu_release_cached_memory();
  }
  tracking = false;
  if (!returned) {
    // More blocks than the table holds would leave some untracked.
    if (overflow) __builtin_trap();
    for (std::size_t k = 0; k < ntouched; k++) {
      const std::uintptr_t p = table[touched[k]];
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

}  // namespace error_guard
