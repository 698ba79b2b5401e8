// Reading and writing a 16-bit stereo WAV file of 10^7 frames into and from a
// matrix, against libsndfile reading the same file into a buffer of doubles
// and writing it from one. Items are frames. The files live in the folder
// given by TMPDIR (default /tmp) and stay in the page cache between runs, so
// the figures are those of the decoding, not of the disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef ZU_HAVE_SNDFILE
#include <sndfile.h>
#endif

#include "zu/mat_storage.h"
#include "zu/wav.h"

namespace {

constexpr int kFrames = 10000000;
constexpr int kChannels = 2;

std::string scratch(const char *name) {
  const char *dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/zu-bench-" + std::to_string(getpid()) + "-" + name;
}

// The sound every benchmark reads or writes: two channels of a busy signal
// spread over the whole 16-bit range.
mat make_sound() {
  mat m = mat_new(kChannels, kFrames);
  std::uint32_t x = 12345;
  for (int t = 0; t < kFrames; t++)
    for (int c = 0; c < kChannels; c++) {
      x = x * 1664525u + 1013904223u;
      m[c][t] = double(int(x >> 16) - 32768);
    }
  return m;
}

struct Fixture {
  mat sound = make_sound();
  std::string input = scratch("in.wav"), output = scratch("out.wav");
  Fixture() { mat_wav_write(input.c_str(), sound, 44100, 16); }
  ~Fixture() {
    mat_delete(sound);
    std::remove(input.c_str());
    std::remove(output.c_str());
  }
};
Fixture &fixture() {
  static Fixture f;
  return f;
}

void BM_zu_read(benchmark::State &state) {
  const std::string &file = fixture().input;
  for (auto _ : state) {
    mat m = mat_wav_read(file.c_str());
    benchmark::DoNotOptimize(m[1][kFrames - 1]);
    mat_delete(m);
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_zu_write(benchmark::State &state) {
  Fixture &f = fixture();
  for (auto _ : state) mat_wav_write(f.output.c_str(), f.sound, 44100, 16);
  state.SetItemsProcessed(state.iterations() * kFrames);
}

#ifdef ZU_HAVE_SNDFILE
// libsndfile's double interface scales to -1..1 unless told not to; the
// library keeps integer values, so the peer is asked to do the same.
SNDFILE *open_sndfile(const std::string &file, int mode, SF_INFO *info) {
  SNDFILE *sf = sf_open(file.c_str(), mode, info);
  if (!sf) std::abort();
  sf_command(sf, SFC_SET_NORM_DOUBLE, nullptr, SF_FALSE);
  return sf;
}

// Into a buffer allocated for each reading, as the library allocates its
// matrix for each reading.
void BM_sndfile_read_fresh(benchmark::State &state) {
  const std::string &file = fixture().input;
  for (auto _ : state) {
    SF_INFO info{};
    SNDFILE *sf = open_sndfile(file, SFM_READ, &info);
    double *buffer = static_cast<double *>(std::malloc(sizeof(double) * info.frames * info.channels));
    sf_count_t got = sf_readf_double(sf, buffer, info.frames);
    benchmark::DoNotOptimize(buffer[got * info.channels - 1]);
    std::free(buffer);
    sf_close(sf);
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}

// Into one buffer reused by every reading: the peer's best case.
void BM_sndfile_read_reused(benchmark::State &state) {
  const std::string &file = fixture().input;
  std::vector<double> buffer(std::size_t(kFrames) * kChannels);
  for (auto _ : state) {
    SF_INFO info{};
    SNDFILE *sf = open_sndfile(file, SFM_READ, &info);
    sf_count_t got = sf_readf_double(sf, buffer.data(), info.frames);
    benchmark::DoNotOptimize(buffer[got * info.channels - 1]);
    sf_close(sf);
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_sndfile_write(benchmark::State &state) {
  Fixture &f = fixture();
  std::vector<double> interleaved(std::size_t(kFrames) * kChannels);
  for (int t = 0; t < kFrames; t++)
    for (int c = 0; c < kChannels; c++) interleaved[std::size_t(t) * kChannels + c] = f.sound[c][t];
  for (auto _ : state) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = kChannels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *sf = open_sndfile(f.output, SFM_WRITE, &info);
    sf_writef_double(sf, interleaved.data(), kFrames);
    sf_close(sf);
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}

BENCHMARK(BM_sndfile_read_fresh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_sndfile_read_reused)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_sndfile_write)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

BENCHMARK(BM_zu_read)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_zu_write)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
