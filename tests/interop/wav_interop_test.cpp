// WAV files exchanged with sox: files written by the library are read by sox
// with the right header fields and samples, and files sox writes are read by
// the library to the samples sox itself decodes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "interop/run_tool.hpp"
#include "io/scratch_files.hpp"
#include "zu/mat_storage.h"
#include "zu/wav.h"

namespace {

// sox decodes any PCM file to 32-bit signed samples, interleaved, each value
// moved to the top of the 32 bits: a sample v of depth d reads as v * 2^(32-d).
std::vector<std::int32_t> sox_samples(const std::string &file) {
  tool::Result r = tool::run("sox " + tool::quote(file) + " -t raw -e signed-integer -b 32 -L -");
  EXPECT_EQ(r.status, 0) << "sox could not decode " << file;
  std::vector<std::int32_t> samples(r.out.size() / 4);
  std::memcpy(samples.data(), r.out.data(), samples.size() * 4);
  return samples;
}

std::string soxi(const std::string &option, const std::string &file) {
  tool::Result r = tool::run("soxi " + option + " " + tool::quote(file));
  EXPECT_EQ(r.status, 0);
  while (!r.out.empty() && (r.out.back() == '\n' || r.out.back() == ' ')) r.out.pop_back();
  return r.out;
}

std::int64_t scaled(double v, int depth) { return std::int64_t(v) * (std::int64_t(1) << (32 - depth)); }

struct Format {
  int depth, channels;
};

class WavInterop : public ::testing::TestWithParam<Format> {};

TEST_P(WavInterop, LibraryFilesAreReadBySox) {
  if (!tool::available("sox")) return;
  const Format f = GetParam();
  scratch::Folder dir;
  std::string name = dir.path("lib.wav");
  const int length = 1234;
  const std::int64_t top = (std::int64_t(1) << (f.depth - 1)) - 1, bottom = -top - 1;
  mat m = mat_new(f.channels, length);
  for (int c = 0; c < f.channels; c++)
    for (int t = 0; t < length; t++) {
      // A spread of values over the whole range, with both extremes.
      std::int64_t v = bottom + (std::int64_t(t) * 2654435761u + c * 977) % (top - bottom + 1);
      m[c][t] = double(t == 0 ? bottom : t == 1 ? top : v);
    }
  mat_wav_write(name.c_str(), m, 22050, f.depth);

  EXPECT_EQ(soxi("-c", name), std::to_string(f.channels));
  EXPECT_EQ(soxi("-r", name), "22050");
  EXPECT_EQ(soxi("-b", name), std::to_string(f.depth));
  EXPECT_EQ(soxi("-s", name), std::to_string(length));
  EXPECT_THAT(soxi("-e", name), ::testing::HasSubstr(f.depth == 8 ? "Unsigned" : "Signed"));

  std::vector<std::int32_t> samples = sox_samples(name);
  ASSERT_EQ(samples.size(), std::size_t(length) * f.channels);
  for (int t = 0; t < length; t++)
    for (int c = 0; c < f.channels; c++)
      ASSERT_EQ(samples[std::size_t(t) * f.channels + c], scaled(m[c][t], f.depth))
          << "instant " << t << " channel " << c;
  mat_delete(m);
}

TEST_P(WavInterop, SoxFilesAreReadByTheLibrary) {
  if (!tool::available("sox")) return;
  const Format f = GetParam();
  scratch::Folder dir;
  std::string name = dir.path("sox.wav");
  // Two tones and noise, loud enough to clip, as plain PCM (wavpcm: sox
  // would otherwise use the extensible header above 16 bits).
  std::string make = "sox -n -r 16000 -b " + std::to_string(f.depth) + " -c " +
                     std::to_string(f.channels) + " -t wavpcm " + tool::quote(name) +
                     " synth 0.1 sine 440 sine 1250 whitenoise vol 1.2 2>/dev/null";
  ASSERT_EQ(tool::run(make).status, 0) << make;

  int channels = 0, srate = 0, depth = 0, length = 0;
  ASSERT_EQ(wav_info(name.c_str(), &channels, &srate, &depth, &length), 1);
  EXPECT_EQ(channels, f.channels);
  EXPECT_EQ(srate, 16000);
  EXPECT_EQ(depth, f.depth);
  EXPECT_EQ(length, 1600);

  mat m = mat_wav_read(name.c_str());
  ASSERT_EQ(mat_height(m), f.channels);
  ASSERT_EQ(mat_width(m), 1600);
  std::vector<std::int32_t> samples = sox_samples(name);
  ASSERT_EQ(samples.size(), std::size_t(1600) * f.channels);
  int distinct_signs = 0;
  for (int t = 0; t < 1600; t++)
    for (int c = 0; c < f.channels; c++) {
      ASSERT_EQ(scaled(m[c][t], f.depth), samples[std::size_t(t) * f.channels + c])
          << "instant " << t << " channel " << c;
      distinct_signs |= m[c][t] > 0 ? 1 : m[c][t] < 0 ? 2 : 0;
    }
  EXPECT_EQ(distinct_signs, 3) << "the sound should swing both ways";
  mat_delete(m);
}

INSTANTIATE_TEST_SUITE_P(Formats, WavInterop,
                         ::testing::Values(Format{8, 1}, Format{8, 2}, Format{16, 1}, Format{16, 2},
                                           Format{24, 1}, Format{24, 2}),
                         [](const auto &info) {
                           return std::to_string(info.param.depth) + "bit" +
                                  (info.param.channels == 1 ? "Mono" : "Stereo");
                         });

// sox's default header for 24 bits is the extensible format, which the
// library does not read: it says so once and returns an empty matrix.
TEST(WavInteropLimits, ExtensibleHeaderIsRefused) {
  if (!tool::available("sox")) return;
  scratch::Folder dir;
  std::string name = dir.path("ext.wav");
  ASSERT_EQ(tool::run("sox -n -r 8000 -b 24 -c 2 " + tool::quote(name) + " synth 0.01 sine 300").status, 0);
  mat m = nullptr;
  auto printed = scratch::capture([&] { m = mat_wav_read(name.c_str()); });
  EXPECT_THAT(printed.err, ::testing::HasSubstr(scratch::warning_line("mat_wav_read", "WAV: unsupported compressed file\n")));
  EXPECT_EQ(mat_height(m), 0);
  mat_delete(m);
}

}  // namespace
