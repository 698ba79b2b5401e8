// Feeds arbitrary bytes to hushmark's playlist reader: it must either refuse
// them with a reason or return a playlist within its limits, never reading
// or writing past what it holds.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz_support.hpp"
#include "hushmark/playlist.hpp"

namespace {
std::FILE *console = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  console = std::fopen("/dev/null", "w");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  fuzz::MemoryStream in(data, size);
  if (!in.file) return 0;
  hushmark::Playlist playlist;
  std::string problem;
  if (!hushmark::read_playlist(in.file, console, playlist, problem)) {
    fuzz::check(!problem.empty());
    return 0;
  }
  fuzz::check(playlist.images.size() <= std::size_t(hushmark::kMaxImages));
  for (const hushmark::Screen &s : playlist.images) {
    fuzz::check(!s.name.empty() && s.name.size() <= hushmark::kMaxNameLength);
    for (char c : s.name) fuzz::check(!std::isspace(static_cast<unsigned char>(c)));
  }
  return 0;
}
