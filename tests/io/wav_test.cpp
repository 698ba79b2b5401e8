// PCM WAV files: the 44-byte header written byte for byte, the sample codec
// for every depth, rounding and clamping of doubles, the header checks with
// their warnings, and the handling of data shorter than announced.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>

#include "io/scratch_files.hpp"
#include "zu/mat_storage.h"
#include "io/wav.hpp"
#include "zu/wav.h"

using scratch::Bytes;
using scratch::join;
using scratch::capture;
using scratch::count_of;
using scratch::warning_line;
using ::testing::HasSubstr;

namespace {

// Little-endian fields, written independently of the library.
void put16(Bytes &b, unsigned v) {
  // Both casts keep only the low eight bits, so anything above bit 15 is dropped: 0x1ac is stored
  // as ac 01, and the pipe test relies on this to wrap its growing sample values.
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
// The low half goes first, each half low byte first: 8000 = 0x1f40 becomes 40 1f 00 00.
void put32(Bytes &b, std::uint32_t v) {
  put16(b, v & 0xffff);
  put16(b, v >> 16);
}
// Copies exactly four characters and no terminator, so a tag must be at least four long; hence the
// trailing space in "fmt ".
void put_tag(Bytes &b, const char *tag) { b.insert(b.end(), tag, tag + 4); }
// Each byte is widened before the shift, because a byte of 0x80 or more shifted by 24 as a plain
// int would run into the sign bit. The index is not checked: the caller must know that at + 3 lies
// inside the vector.
std::uint32_t get32(const Bytes &b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}
// The result is unsigned; a caller that wants a signed 16-bit sample converts it through
// std::int16_t, as the stereo round trip does.
unsigned get16(const Bytes &b, std::size_t at) { return unsigned(b[at]) | unsigned(b[at + 1]) << 8; }

// The defaults describe a valid header for mono, 16 bits, 8000 Hz and no data, so a test sets just
// the fields it is about. Tests that compare whole files rely on these defaults matching the rate
// they pass to the writers.
struct Fields {
  const char *riff = "RIFF", *wave = "WAVE", *fmt = "fmt ", *data = "data";
  std::uint32_t fmt_size = 16;
  unsigned format = 1, channels = 1;
  std::uint32_t srate = 8000;
  unsigned depth = 16;
  std::uint32_t data_size = 0;
};

// Lays out the 44 bytes in file order and derives the sizes that depend on other fields. The
// fields are not validated, which lets the tests build broken headers. A different fmt_size
// changes only the number stored: the format chunk written here still has 16 bytes.
Bytes header(const Fields &f) {
  Bytes b;
  put_tag(b, f.riff);
  // The RIFF size leaves out its own tag and size field: 44 - 8 = 36 bytes of header plus the
  // data. For the huge announced sizes the sum wraps in 32 bits: 0xfffffff0 + 36 gives 20.
  put32(b, f.data_size + 36);
  put_tag(b, f.wave);
  put_tag(b, f.fmt);
  put32(b, f.fmt_size);
  put16(b, f.format);
  put16(b, f.channels);
  put32(b, f.srate);
  // Bytes per second. (depth + 7) / 8 rounds a sample up to whole bytes: 12 bits take 2, 20 take
  // 3, 31 take 4. Stereo at 44100 Hz and 16 bits gives 44100 * 2 * 2 = 176400.
  put32(b, f.srate * f.channels * ((f.depth + 7) / 8));
  // Bytes of one instant over all channels, for example 6 for 24-bit stereo.
  put16(b, f.channels * ((f.depth + 7) / 8));
  put16(b, f.depth);
  put_tag(b, f.data);
  put32(b, f.data_size);
  return b;
}

// A mono file of the given depth whose data are `data`.
Bytes mono(unsigned depth, const Bytes &data) {
  // The announced size is the true size, so files built here never count as short. No padding byte
  // follows an odd size, such as the nine bytes of the 24-bit case.
  Fields f;
  f.depth = depth;
  f.data_size = std::uint32_t(data.size());
  return join(header(f), data);
}

// Checks each field at its fixed offset first, so that a mismatch points to one field, and then
// the whole header against the independent writer.
TEST(WavWrite, HeaderFieldsForStereo16Bit) {
  scratch::Folder dir;
  std::string name = dir.path("h.wav");
  // Rows are channels and columns are instants: 2 * 1000 samples of 2 bytes make the 4000 data
  // bytes expected below.
  mat m = mat_new_zeros(2, 1000);
  mat_wav_write(name.c_str(), m, 44100, 16);
  Bytes b = scratch::read_bytes(name);
  // Must stop the test on failure, since the reads below index the vector without a bounds check.
  ASSERT_EQ(b.size(), 44u + 4000u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(get32(b, 4), 4036u);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(get32(b, 16), 16u);
  EXPECT_EQ(get16(b, 20), 1u);
  EXPECT_EQ(get16(b, 22), 2u);
  EXPECT_EQ(get32(b, 24), 44100u);
  EXPECT_EQ(get32(b, 28), 176400u);
  EXPECT_EQ(get16(b, 32), 4u);
  EXPECT_EQ(get16(b, 34), 16u);
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  EXPECT_EQ(get32(b, 40), 4000u);
  // The header is the one an independent writer makes.
  Fields f;
  f.channels = 2;
  f.srate = 44100;
  f.data_size = 4000;
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 44), header(f));
  mat_delete(m);
}

// ---- the sample codec ----

struct CodecCase {
  unsigned depth;
  Bytes data;       // one mono file's samples
  // The expected samples in the order of data. Their count is also the expected length, so data
  // must hold (depth + 7) / 8 bytes for each of them.
  std::vector<int> values;
};

class WavCodec : public ::testing::TestWithParam<CodecCase> {};

// Runs each case through both matrix types: the file is decoded by the double and the int reader,
// compared with the listed values, and each result is encoded again by the writer of its own type.
TEST_P(WavCodec, ReadsAndWritesTheSameBytes) {
  const CodecCase &c = GetParam();
  scratch::Folder dir;
  std::string name = dir.path("c.wav");
  scratch::write_bytes(name, mono(c.depth, c.data));

  mat m = mat_wav_read(name.c_str());
  imat im = imat_wav_read(name.c_str());
  ASSERT_EQ(mat_height(m), 1);
  ASSERT_EQ(mat_width(m), idx_t(c.values.size()));
  ASSERT_EQ(imat_width(im), idx_t(c.values.size()));
  for (std::size_t i = 0; i < c.values.size(); i++) {
    EXPECT_EQ(m[0][i], c.values[i]) << "sample " << i;
    EXPECT_EQ(im[0][i], c.values[i]) << "sample " << i;
  }

  // Writing the values back gives the same file from both writers.
  std::string out = dir.path("o.wav"), iout = dir.path("io.wav");
  mat_wav_write(out.c_str(), m, 8000, int(c.depth));
  imat_wav_write(iout.c_str(), im, 8000, int(c.depth));
  // The comparison covers the header too, so the rate given to the writers must be the 8000 of
  // Fields. It also needs the unused low bits of each sample in the case data to be zero, as the
  // decoded value cannot carry them.
  EXPECT_EQ(scratch::read_bytes(out), mono(c.depth, c.data));
  EXPECT_EQ(scratch::read_bytes(iout), mono(c.depth, c.data));
  mat_delete(m);
  imat_delete(im);
}

// Samples are little-endian and sit in the top bits of their bytes. At 12 bits, f0 ff is 0xfff0,
// which is -16, and dropping the four low bits gives -1; 00 80 gives -32768 / 16 = -2048. Depth 8
// is the exception: its bytes are unsigned with an offset of 128, so 0 means -128 and 255 means
// 127.
INSTANTIATE_TEST_SUITE_P(
    Depths, WavCodec,
    ::testing::Values(
        CodecCase{16, {0x01, 0x00, 0xff, 0xff, 0x00, 0x80, 0xff, 0x7f}, {1, -1, -32768, 32767}},
        CodecCase{8, {0, 128, 255, 1}, {-128, 0, 127, -127}},
        CodecCase{24, {0x00, 0x00, 0x80, 0xff, 0xff, 0x7f, 0x01, 0x00, 0x00},
                  {-8388608, 8388607, 1}},
        CodecCase{12, {0x10, 0x00, 0xf0, 0xff, 0x00, 0x80}, {1, -1, -2048}},
        CodecCase{32, {0, 0, 0, 0x80, 0xff, 0xff, 0xff, 0x7f, 0xfe, 0xff, 0xff, 0xff},
                  {INT_MIN, INT_MAX, -2}},
        // Depths below 8 are two's complement in the top bits of one byte.
        CodecCase{4, {0x10, 0xf0, 0x80, 0x70}, {1, -1, -8, 7}},
        CodecCase{1, {0x00, 0x80}, {0, -1}},
        CodecCase{20, {0x10, 0x00, 0x00, 0x00, 0x00, 0x80}, {1, -524288}},
        CodecCase{31, {0x02, 0, 0, 0, 0, 0, 0, 0x80}, {1, -1073741824}}));

// Rounding comes with clamping to the range of the depth: at 8 bits -128.7 would round to -129 and
// ends at -128. The halves tell rounding modes apart: 0.5 to 1 and -2.5 to -3 exclude rounding to
// even, and -1.5 to -2 excludes rounding halves upwards.
TEST(WavWrite, RoundsHalfAwayFromZeroAndClamps) {
  // NaN compares false with both limits, so a clamp made of comparisons alone would let it
  // through; the expected sample is 0.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    int depth;
    double value;
    int expected;
  } cases[] = {{16, 1.5, 2},         {16, -1.5, -2},      {16, 0.4, 0},         {16, -0.4, 0},
               {16, 0.5, 1},         {16, -0.5, -1},      {16, 40000, 32767},   {16, -40000, -32768},
               {16, 32767.4, 32767}, {16, nan, 0},        {16, inf, 32767},     {16, -inf, -32768},
               {8, 127.5, 127},      {8, -128.7, -128},   {8, -2.5, -3},        {12, 3000, 2047},
               {24, -1e9, -8388608}, {32, 3e9, INT_MAX},  {32, -3e9, INT_MIN},  {32, -2147483648.4, INT_MIN},
               {4, 7.49, 7},         {4, -9, -8}};
  scratch::Folder dir;
  std::string name = dir.path("r.wav");
  for (const auto &c : cases) {
    mat m = mat_new(1, 1);
    m[0][0] = c.value;
    // The same file is rewritten for each case, so the writer must replace the old content, or the
    // read below would return an earlier value.
    mat_wav_write(name.c_str(), m, 8000, c.depth);
    imat back = imat_wav_read(name.c_str());
    ASSERT_EQ(imat_width(back), 1);
    EXPECT_EQ(back[0][0], c.expected) << c.value << " at depth " << c.depth;
    imat_delete(back);
    mat_delete(m);
  }
}

// The int writer does not clamp, unlike the double writer: at 16 bits 40000 becomes 32767 from a
// mat, but keeps its low 16 bits and reads back as -25536 from an imat.
TEST(WavWrite, EightBitOffsetAndIntsKeepTheBitsThatFit) {
  scratch::Folder dir;
  std::string name = dir.path("b.wav");
  imat m = imat_new(1, 4);
  int values[] = {-128, 0, 127, 300};
  for (int i = 0; i < 4; i++) m[0][i] = values[i];
  imat_wav_write(name.c_str(), m, 8000, 8);
  Bytes b = scratch::read_bytes(name);
  ASSERT_EQ(b.size(), 48u);
  EXPECT_EQ(Bytes(b.begin() + 44, b.end()), (Bytes{0, 128, 255, 0xac}));  // 300 + 128 = 0x1ac

  imat w16 = imat_new(1, 2);
  w16[0][0] = 40000;   // 0x9c40: reads back as 40000 - 65536
  w16[0][1] = -70000;  // low 16 bits 0xee90
  imat_wav_write(name.c_str(), w16, 8000, 16);
  imat back = imat_wav_read(name.c_str());
  EXPECT_EQ(back[0][0], 40000 - 65536);
  EXPECT_EQ(back[0][1], -70000 + 65536);
  imat_delete(back);
  imat_delete(w16);
  imat_delete(m);
}

// The length is the data size divided by the bytes of one instant, rounded down: 601 bytes of
// 24-bit stereo hold 601 / 6 = 100 instants, with one byte left over.
TEST(WavRead, LengthCountsWholeInstants) {
  scratch::Folder dir;
  std::string name = dir.path("l.wav");
  const struct {
    unsigned depth, channels;
    std::uint32_t data_size;
    int length;
  } cases[] = {{12, 1, 100, 50}, {16, 2, 4000, 1000}, {24, 2, 601, 100}, {8, 3, 10, 3}, {32, 1, 7, 1}};
  for (const auto &c : cases) {
    Fields f;
    f.depth = c.depth;
    f.channels = c.channels;
    f.data_size = c.data_size;
    // As many bytes as announced are present, so the rounding is due to the incomplete last
    // instant and not to missing data.
    scratch::write_bytes(name, join(header(f), Bytes(c.data_size, 0)));
    int channels = 0, srate = 0, depth = 0, length = 0;
    EXPECT_EQ(wav_info(name.c_str(), &channels, &srate, &depth, &length), 1);
    EXPECT_EQ(channels, int(c.channels));
    EXPECT_EQ(srate, 8000);
    EXPECT_EQ(depth, int(c.depth));
    EXPECT_EQ(length, c.length) << c.depth << " bits, " << c.data_size << " bytes";
    mat m = mat_wav_read(name.c_str());
    EXPECT_EQ(mat_height(m), int(c.channels));
    EXPECT_EQ(mat_width(m), c.length);
    mat_delete(m);
  }
}

TEST(WavRoundTrip, StereoKeepsChannelsApart) {
  scratch::Folder dir;
  std::string name = dir.path("s.wav"), again = dir.path("s2.wav");
  const int length = 70001;  // several blocks of the reader, and a partial one
  mat m = mat_new(2, length);
  for (int t = 0; t < length; t++) {
    // Both formulas stay within -32768 to 32767, so no sample is clamped and exact equality can be
    // demanded after the round trip. The LL factors matter: 70000 * 104729 is about 7.3e9, too
    // large for a 32-bit int.
    m[0][t] = double((t * 7919LL) % 65536 - 32768);
    m[1][t] = double(-((t * 104729LL) % 65536) + 32767);
  }
  mat_wav_write(name.c_str(), m, 22050, 16);
  mat back = mat_wav_read(name.c_str());
  ASSERT_EQ(mat_height(back), 2);
  ASSERT_EQ(mat_width(back), length);
  EXPECT_EQ(mat_eq(back, m), 1);
  // Instant-major interleaving: channel 0 first within each instant.
  Bytes b = scratch::read_bytes(name);
  // One instant takes 4 bytes, so instant 5 starts at 44 + 20 = 64 with channel 0, and channel 1
  // follows at 66.
  EXPECT_EQ(int(std::int16_t(get16(b, 44 + 4 * 5))), int(m[0][5]));
  EXPECT_EQ(int(std::int16_t(get16(b, 44 + 4 * 5 + 2))), int(m[1][5]));
  mat_wav_write(again.c_str(), back, 22050, 16);
  EXPECT_EQ(scratch::read_bytes(again), b);
  mat_delete(back);
  mat_delete(m);
}

// ---- header checks ----

struct BadHeader {
  // Becomes the suffix of the generated test name, so it must be unique in the list and made of
  // characters GoogleTest accepts there.
  const char *name;
  Bytes bytes;
  std::string warning;
  int channels, srate, depth;  // what wav_info has read when the check fails
};

// Starts from a valid header announcing the four bytes of kData4, so that the changed field is the
// only thing wrong. The parameter is a plain function pointer: the lambdas passed in cannot
// capture anything.
Fields with(void (*change)(Fields &)) {
  Fields f;
  f.data_size = 4;
  change(f);
  return f;
}

class WavHeaderCheck : public ::testing::TestWithParam<BadHeader> {};

// A refused header differs from a file that cannot be opened: wav_info still returns 1, and the
// readers return an empty matrix, not null, which the caller must delete.
TEST_P(WavHeaderCheck, RefusesWithOneWarning) {
  const BadHeader &c = GetParam();
  scratch::Folder dir;
  std::string name = dir.path("bad.wav");
  scratch::write_bytes(name, c.bytes);
  // Starting at -1 shows that the call itself stored the zeros expected below.
  int channels = -1, srate = -1, depth = -1, length = -1, result = -1;
  mat m = nullptr;
  imat im = nullptr;
  auto info = capture([&] { result = wav_info(name.c_str(), &channels, &srate, &depth, &length); });
  auto read = capture([&] {
    m = mat_wav_read(name.c_str());
    im = imat_wav_read(name.c_str());
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(channels, c.channels);
  EXPECT_EQ(srate, c.srate);
  EXPECT_EQ(depth, c.depth);
  EXPECT_EQ(length, 0);
  EXPECT_THAT(info.err, HasSubstr(warning_line("wav_info", c.warning)));
  EXPECT_EQ(info.out, "");
  ASSERT_NE(m, nullptr);
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(mat_height(m), 0);
  EXPECT_EQ(mat_width(m), 0);
  EXPECT_EQ(imat_height(im), 0);
  // The two counts do not mix although "mat_wav_read" is part of "imat_wav_read": warning_line
  // puts "##  " directly before the function name, so the shorter name does not match inside the
  // longer one.
  EXPECT_EQ(count_of(read.err, warning_line("mat_wav_read", c.warning)), 1);
  EXPECT_EQ(count_of(read.err, warning_line("imat_wav_read", c.warning)), 1);
  mat_delete(m);
  imat_delete(im);
}

// The message ends with a line feed of its own and warning_line appends another, so the expected
// text ends with two.
const char *kNotWav = "Invalid format file: not a wav file\n";
const Bytes kData4{1, 0, 2, 0};

// The last three numbers show how far the checks got. A value is reported only once it has passed:
// a rate of 0x80000000, negative as a signed 32-bit number, gives 1, 0, 0, and a depth of 33 gives
// 1, 8000, 0. A wrong tag where "data" belongs is found last, with all three values known.
INSTANTIATE_TEST_SUITE_P(
    Checks, WavHeaderCheck,
    ::testing::Values(
        BadHeader{"NotRiff", join(header(with([](Fields &f) { f.riff = "RIFX"; })), kData4), kNotWav, 0, 0, 0},
        BadHeader{"NotWave", join(header(with([](Fields &f) { f.wave = "AVI "; })), kData4), kNotWav, 0, 0, 0},
        BadHeader{"NoFormatChunk", join(header(with([](Fields &f) { f.fmt = "LIST"; })), kData4), kNotWav, 0, 0, 0},
        BadHeader{"FloatFormat", join(header(with([](Fields &f) { f.format = 3; })), kData4),
                  "WAV: unsupported compressed file\n", 0, 0, 0},
        BadHeader{"ExtensibleFormat", join(header(with([](Fields &f) { f.format = 0xfffe; })), kData4),
                  "WAV: unsupported compressed file\n", 0, 0, 0},
        BadHeader{"NoChannels", join(header(with([](Fields &f) { f.channels = 0; })), kData4),
                  "Invalid format file: invalid number of channels\n", 0, 0, 0},
        BadHeader{"ZeroRate", join(header(with([](Fields &f) { f.srate = 0; })), kData4),
                  "Invalid format file: invalid sampling rate\n", 1, 0, 0},
        BadHeader{"NegativeRate", join(header(with([](Fields &f) { f.srate = 0x80000000u; })), kData4),
                  "Invalid format file: invalid sampling rate\n", 1, 0, 0},
        BadHeader{"ZeroDepth", join(header(with([](Fields &f) { f.depth = 0; })), kData4),
                  "Invalid format file: invalid number of bits per sample\n", 1, 8000, 0},
        BadHeader{"DepthAbove32", join(header(with([](Fields &f) { f.depth = 33; })), kData4),
                  "Invalid format file: invalid number of bits per sample\n", 1, 8000, 0},
        BadHeader{"ChunkBeforeData", join(header(with([](Fields &f) { f.data = "LIST"; })), kData4),
                  kNotWav, 1, 8000, 16},
        // A PCM format chunk of 18 bytes: the two extra bytes stand where
        // "data" must be.
        BadHeader{"LongFormatChunk",
                  [] {
                    // Offset 36 is the end of the 16-byte format chunk. With two bytes inserted
                    // there the chunk really has the 18 bytes it announces, and the "data" tag
                    // moves to 38.
                    Bytes b = header(with([](Fields &f) { f.fmt_size = 18; }));
                    b.insert(b.begin() + 36, {0, 0});
                    return join(b, kData4);
                  }(),
                  kNotWav, 1, 8000, 16}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- data shorter than announced, and files that end early ----

TEST(WavRead, ShortDataKeepsTheAnnouncedLengthWithOneWarning) {
  // The 32 announced bytes are few enough for the length to be kept, although only 9 are present.
  // The lone last byte is completed with a zero high byte and reads as 5; the samples after it are
  // 0.
  scratch::Folder dir;
  std::string name = dir.path("short.wav");
  Fields f;
  f.channels = 2;
  f.data_size = 32;  // 8 stereo instants announced
  scratch::write_bytes(name, join(header(f), Bytes{1, 0, 2, 0, 3, 0, 4, 0, 5}));  // 2 instants and a byte
  mat m = nullptr;
  auto printed = capture([&] { m = mat_wav_read(name.c_str()); });
  EXPECT_EQ(count_of(printed.err, warning_line("mat_wav_read", "unexpected end of file\n")), 1);
  // Counting the general prefix as well shows that no other warning came with the expected one.
  EXPECT_EQ(count_of(printed.err, "## ZU Warning"), 1);
  ASSERT_EQ(mat_height(m), 2);
  ASSERT_EQ(mat_width(m), 8);
  const double left[8] = {1, 3, 5, 0, 0, 0, 0, 0}, right[8] = {2, 4, 0, 0, 0, 0, 0, 0};
  for (int t = 0; t < 8; t++) {
    EXPECT_EQ(m[0][t], left[t]) << t;
    EXPECT_EQ(m[1][t], right[t]) << t;
  }
  mat_delete(m);
}

// The first 24 bytes end just before the sampling rate. All later fields are missing too, yet the
// end of file is reported once; the second warning comes from the rate check, which refuses the 0.
TEST(WavRead, HeaderCutShortWarnsOnceThenFailsACheck) {
  scratch::Folder dir;
  std::string name = dir.path("cut.wav");
  Fields f;
  f.data_size = 4;
  Bytes full = header(f);
  // Cut after the channel count: the rate reads as 0.
  scratch::write_bytes(name, Bytes(full.begin(), full.begin() + 24));
  int channels = -1, srate = -1, depth = -1, length = -1;
  auto printed = capture([&] { wav_info(name.c_str(), &channels, &srate, &depth, &length); });
  EXPECT_EQ(count_of(printed.err, warning_line("wav_info", "unexpected end of file\n")), 1);
  EXPECT_THAT(printed.err, HasSubstr(warning_line("wav_info", "Invalid format file: invalid sampling rate\n")));
  EXPECT_EQ(count_of(printed.err, "## ZU Warning"), 2);
  EXPECT_EQ(channels, 1);
  EXPECT_EQ(srate, 0);
}

// A data size far beyond the file (as written by a program that could not
// seek back, or a lie) is not allocated: the length is cut to the instants
// the file starts, and the last one is completed with zeros.
TEST(WavRead, AnnouncedSizeFarBeyondTheFileIsCutToTheFile) {
  scratch::Folder dir;
  std::string name = dir.path("huge.wav");
  Fields f;
  f.channels = 2;
  f.data_size = 0xfffffff0u;
  scratch::write_bytes(name, join(header(f), Bytes{1, 0, 2, 0, 3, 0, 4, 0, 5, 0}));
  int channels = 0, srate = 0, depth = 0, length = -1;
  auto info = capture([&] { wav_info(name.c_str(), &channels, &srate, &depth, &length); });
  // wav_info stays silent although the announced size is wrong; only the reader below, which needs
  // the missing sample, warns.
  EXPECT_EQ(info.err, "");
  // 10 bytes at 4 bytes per instant are two and a half instants, rounded up to 3.
  EXPECT_EQ(length, 3);
  mat m = nullptr;
  auto printed = capture([&] { m = mat_wav_read(name.c_str()); });
  EXPECT_EQ(count_of(printed.err, "## ZU Warning"), 1);
  EXPECT_THAT(printed.err, HasSubstr(warning_line("mat_wav_read", "unexpected end of file\n")));
  ASSERT_EQ(mat_width(m), 3);
  EXPECT_EQ(m[0][2], 5);
  EXPECT_EQ(m[1][2], 0);
  mat_delete(m);
}

// At depth 8 and one channel a byte is an instant, so sizes and lengths are the same numbers. With
// 1000 bytes present the limit is 2 * 1000 + 65536 = 67536: that announced length is kept, while
// 67537 is cut to 1000.
TEST(WavRead, AnnouncedLengthIsKeptUpToTwiceTheDataPlus64KiB) {
  scratch::Folder dir;
  std::string name = dir.path("edge.wav");
  const std::uint32_t present = 1000;
  const struct {
    std::uint32_t announced;
    int length;
  } cases[] = {{2 * present + 65536, int(2 * present + 65536)}, {2 * present + 65537, int(present)}};
  for (const auto &c : cases) {
    Fields f;
    f.depth = 8;
    f.data_size = c.announced;
    scratch::write_bytes(name, join(header(f), Bytes(present, 200)));
    int channels, srate, depth, length = -1;
    wav_info(name.c_str(), &channels, &srate, &depth, &length);
    EXPECT_EQ(length, c.length) << c.announced;
    imat m = nullptr;
    // The captured text is dropped: this test is about lengths and samples, not warnings.
    capture([&] { m = imat_wav_read(name.c_str()); });
    ASSERT_EQ(imat_width(m), c.length);
    // The data bytes are 200, which is 200 - 128 = 72 as a sample.
    EXPECT_EQ(m[0][present - 1], 72);
    if (c.length > int(present)) {
      EXPECT_EQ(m[0][present], -128);  // a zero byte at depth 8
    }
    imat_delete(m);
  }
}

// ---- files that cannot be opened or written ----

TEST(WavFiles, MissingFileIsReportedOnStandardOutput) {
  scratch::Folder dir;
  std::string name = dir.path("missing.wav");
  int channels = 9, srate = 9, depth = 9, length = 9, result = -1;
  // Non-null start values, never dereferenced, so that the null checks below prove what the
  // readers returned.
  mat m = reinterpret_cast<mat>(1);
  imat im = reinterpret_cast<imat>(1);
  auto printed = capture([&] {
    result = wav_info(name.c_str(), &channels, &srate, &depth, &length);
    m = mat_wav_read(name.c_str());
    im = imat_wav_read(name.c_str());
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(m, nullptr);
  EXPECT_EQ(im, nullptr);
  std::string line = "Unable to open file " + name + "\n";
  // One line from each of the three calls, on standard output; the header warnings go to standard
  // error.
  EXPECT_EQ(printed.out, line + line + line);
  EXPECT_EQ(printed.err, "");
}

TEST(WavFiles, UncreatableFileIsReportedAndNothingWritten) {
  scratch::Folder dir;
  // The folder in this path does not exist, so creating the file fails for any user, even root,
  // which a test based on permissions could not ensure.
  std::string name = dir.path("no-folder/x.wav");
  mat m = mat_new_zeros(1, 4);
  imat im = imat_new_zeros(1, 4);
  auto printed = capture([&] {
    mat_wav_write(name.c_str(), m, 8000, 16);
    imat_wav_write(name.c_str(), im, 8000, 16);
  });
  EXPECT_EQ(printed.out, "Unable to open file " + name + "\nUnable to open file " + name + "\n");
  mat_delete(m);
  imat_delete(im);
}

// Takes values on both sides of the range 1 to 32. The folder is fresh, so a file that exists
// afterwards can only come from the refused call.
TEST(WavFiles, UnwritableDepthsAreRefusedBeforeCreatingTheFile) {
  scratch::Folder dir;
  mat m = mat_new_zeros(1, 4);
  for (int depth : {0, -8, 33, 64}) {
    // Adding 100 keeps a minus sign out of the name: depth -8 gives d92.wav.
    std::string name = dir.path("d" + std::to_string(depth + 100) + ".wav");
    auto printed = capture([&] { mat_wav_write(name.c_str(), m, 8000, depth); });
    EXPECT_THAT(printed.err,
                HasSubstr(warning_line("mat_wav_write", "WAV: cannot write " + std::to_string(depth) + " bits per sample\n")));
    EXPECT_FALSE(std::filesystem::exists(name)) << depth;
  }
  mat_delete(m);
}

// No rows means no channels, so the byte rate and the instant size are 0 as well and the RIFF size
// is 36. The readers refuse such a file for its number of channels.
TEST(WavFiles, EmptyMatrixWritesAHeaderOnly) {
  scratch::Folder dir;
  std::string name = dir.path("e.wav");
  mat m = mat_new(0, 0);
  mat_wav_write(name.c_str(), m, 8000, 16);
  Fields f;
  f.channels = 0;
  EXPECT_EQ(scratch::read_bytes(name), header(f));
  mat_delete(m);
}

}  // namespace

// ---- streams that cannot seek ----

// A pipe cannot tell its size: the data are gathered as they come, and the
// same length rules hold as for a file.
TEST(WavStreams, PipeIsReadLikeAFile) {
  scratch::Folder dir;
  std::string name = dir.path("p.wav");
  Fields f;
  f.channels = 2;
  f.data_size = 0xfffffff0u;  // never filled in, as a program writing to a pipe leaves it
  Bytes data;
  // 100000 samples for two channels make 50000 instants. put16 keeps the low 16 bits of i * 37, so
  // the values wrap through the whole signed range.
  for (int i = 0; i < 100000; i++) put16(data, unsigned(i * 37));
  scratch::write_bytes(name, join(header(f), data));
  std::FILE *pipe = popen(("cat '" + name + "'").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  mat m = nullptr;
  auto printed = capture([&] { m = zu::wav_read_mat(pipe); });
  // The stream belongs to the test: wav_read_mat must leave it open, because pclose has to close
  // it and wait for the command.
  pclose(pipe);
  EXPECT_EQ(count_of(printed.err, "## ZU Warning"), 1);
  ASSERT_EQ(mat_height(m), 2);
  // The announced size is beyond twice the 200000 bytes received plus 65536, so the length is cut
  // to the data that came.
  ASSERT_EQ(mat_width(m), 50000);
  for (int t : {0, 1, 49999}) {
    // Sample 2 * t of the stream is channel 0 and the next one channel 1. The casts repeat the
    // wrapping of put16: for t = 49999, 99998 * 37 = 3699926 leaves 29910.
    EXPECT_EQ(m[0][t], double(std::int16_t(std::uint16_t(2 * t * 37))));
    EXPECT_EQ(m[1][t], double(std::int16_t(std::uint16_t((2 * t + 1) * 37))));
  }
  mat_delete(m);
}
