// Binary vector and matrix records, memory records and packed bit files.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/diagnostic_lines.hpp"
#include "zu/binio.h"

namespace {

using zu_test::error_line;

// Everything written to a stream so far.
std::vector<unsigned char> contents(std::FILE *f) {
  // The stream position is taken as the size, so f must stand at the end of what is wanted. The
  // flush and the rewind also make the switch from writing to reading that C streams require.
  std::fflush(f);
  long pos = std::ftell(f);
  std::rewind(f);
  std::vector<unsigned char> bytes(static_cast<std::size_t>(pos));
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
  // Going back to the old position lets the caller carry on where it was, and a seek is needed
  // before writing again after a read.
  std::fseek(f, pos, SEEK_SET);
  return bytes;
}

// A stream holding exactly `bytes`, positioned at its start.
std::FILE *stream_of(const std::vector<unsigned char> &bytes) {
  // A temporary file vanishes when closed, so the caller's fclose is all the cleanup there is.
  std::FILE *f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  return f;
}

// Copies the host's own representation of the count, which on a little-endian machine turns 2 into
// the bytes 2, 0, 0, 0.
std::vector<unsigned char> le32(std::int32_t x) {
  std::vector<unsigned char> b(4);
  std::memcpy(b.data(), &x, 4);
  return b;
}

// A vector record is a 32-bit count followed directly by the elements: two ints take 4 + 2 * 4 =
// 12 bytes, and -2 appears in two's complement as FE FF FF FF.
TEST(VectorRecords, ExactBytesOnFile) {
  std::FILE *f = std::tmpfile();
  ivec iv = ivec_new(2);
  iv[0] = 1;
  iv[1] = -2;
  ivec_fwrite(f, iv);
  EXPECT_EQ(contents(f), (std::vector<unsigned char>{2, 0, 0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}));
  ivec_delete(iv);
  std::fclose(f);

  // A null vector is written as a bare count of zero. It reads back as an empty vector and not as
  // null, because null is how the readers report failure.
  f = std::tmpfile();
  vec_fwrite(f, vec_null);
  EXPECT_EQ(contents(f), (std::vector<unsigned char>{0, 0, 0, 0}));
  std::rewind(f);
  vec e = vec_new_fread(f);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(vec_length(e), 0);
  std::rewind(f);
  EXPECT_EQ(vec_fread(f, e), 1);
  vec_delete(e);
  std::fclose(f);

  // fvec: four bytes per element, the value rounded to float.
  f = std::tmpfile();
  vec v = vec_new_set(0.1, 1);
  fvec_fwrite(f, v);
  float stored = 0.1f;
  std::vector<unsigned char> expected = le32(1);
  expected.resize(8);
  std::memcpy(expected.data() + 4, &stored, 4);
  EXPECT_EQ(contents(f), expected);
  vec_delete(v);
  std::fclose(f);
}

// Records carry no type mark, so the reads must follow the order and the kinds of the writes.
// There is no padding either: the five-byte bvec makes the cvec record start at offset 28 + 16 +
// 12 + 9 = 65.
TEST(VectorRecords, SeveralRecordsReadBackInOrder) {
  std::FILE *f = std::tmpfile();
  vec v = vec_new_set(0.1, 3);
  v[2] = -1e300;
  ivec iv = ivec_new_set(-7, 2);
  bvec bv = bvec_new_set(200, 5);
  cvec cv = cvec_new_set(cplx{1.5, -2.5}, 2);
  vec_fwrite(f, v);
  fvec_fwrite(f, v);
  ivec_fwrite(f, iv);
  bvec_fwrite(f, bv);
  cvec_fwrite(f, cv);
  bvec_fwrite(f, bv);
  std::rewind(f);

  vec v2 = vec_new_fread(f);
  ASSERT_NE(v2, nullptr);
  EXPECT_EQ(vec_eq(v, v2), 1);
  vec f2 = fvec_new_fread(f);
  ASSERT_NE(f2, nullptr);
  ASSERT_EQ(vec_length(f2), 3);
  // The float nearest to 0.1 is not the double nearest to 0.1, so the value comes back widened but
  // changed, while the vec record above is exact.
  EXPECT_EQ(f2[0], double(0.1f));
  EXPECT_NE(f2[0], 0.1);
  EXPECT_EQ(f2[2], -HUGE_VAL);  // beyond the float range
  ivec iv2 = ivec_new_fread(f);
  ASSERT_NE(iv2, nullptr);
  EXPECT_EQ(ivec_eq(iv, iv2), 1);
  bvec bv2 = bvec_new_fread(f);
  ASSERT_NE(bv2, nullptr);
  EXPECT_EQ(bvec_eq(bv, bv2), 1);
  EXPECT_EQ(bvec_length_max(bv2), 5);
  cvec cv2 = cvec_new_fread(f);
  ASSERT_NE(cv2, nullptr);
  EXPECT_EQ(cvec_eq(cv, cv2), 1);
  // The last record is read into a vector that already has the record's length, the case in which
  // bvec_fread succeeds.
  bvec bv3 = bvec_new(5);
  EXPECT_EQ(bvec_fread(f, bv3), 1);
  EXPECT_EQ(bvec_eq(bv, bv3), 1);
  EXPECT_EQ(vec_new_fread(f), nullptr);  // nothing left

  vec_delete(v), vec_delete(v2), vec_delete(f2);
  ivec_delete(iv), ivec_delete(iv2);
  bvec_delete(bv), bvec_delete(bv2), bvec_delete(bv3);
  cvec_delete(cv), cvec_delete(cv2);
  std::fclose(f);
}

TEST(VectorRecords, ReadingIntoAnExistingVector) {
  // Count 2 into a vector of length 3: refused, count consumed, vector intact.
  std::vector<unsigned char> rec = le32(2);
  rec.resize(4 + 16);
  double two[2] = {4.0, 5.0};
  std::memcpy(rec.data() + 4, two, 16);
  std::FILE *f = stream_of(rec);
  vec v = vec_new_set(9.0, 3);
  EXPECT_EQ(vec_fread(f, v), 0);
  EXPECT_EQ(std::ftell(f), 4);
  EXPECT_EQ(vec_length(v), 3);
  for (int k = 0; k < 3; k++) EXPECT_EQ(v[k], 9.0);
  std::fclose(f);

  // Count 3 but only two elements: 0, and the two that arrived are kept.
  rec = le32(3);
  // The count promises 24 bytes of doubles but only 16 follow. Unlike a wrong count, this is
  // noticed only after elements have been stored.
  rec.resize(4 + 16);
  std::memcpy(rec.data() + 4, two, 16);
  f = stream_of(rec);
  EXPECT_EQ(vec_fread(f, v), 0);
  EXPECT_EQ(v[0], 4.0);
  EXPECT_EQ(v[1], 5.0);
  EXPECT_EQ(v[2], 9.0);
  std::fclose(f);

  // The float reader widens what arrived and stops at the missing one.
  rec = le32(3);
  float fl[2] = {0.5f, 0.25f};
  // Ten bytes after the count make two and a half floats. The expected 0.5 and 0.25 replace the
  // 4.0 and 5.0 left by the previous read, and both are exact in float, so widening does not alter
  // them.
  rec.resize(4 + 8 + 2);  // and half of a third
  std::memcpy(rec.data() + 4, fl, 8);
  f = stream_of(rec);
  EXPECT_EQ(fvec_fread(f, v), 0);
  EXPECT_EQ(v[0], 0.5);
  EXPECT_EQ(v[1], 0.25);
  EXPECT_EQ(v[2], 9.0);
  EXPECT_EQ(vec_length(v), 3);
  std::fclose(f);
  vec_delete(v);

  // The vector is empty and needs no elements, yet the read fails because the count itself is cut
  // off. A complete count of zero succeeds, as the first test shows.
  f = stream_of({1, 0});  // not even a count
  ivec iv = ivec_new(0);
  EXPECT_EQ(ivec_fread(f, iv), 0);
  ivec_delete(iv);
  std::fclose(f);
}

// Records whose counts do not match what follows: a reader fails cleanly
// exactly when the count is negative or its elements do not all arrive.
TEST(VectorRecords, DamagedCountsFailWithNull) {
  // The payloads sit on both sides of what nine elements need: 36 bytes for 4-byte elements, 72
  // for doubles and 144 for complex numbers, each also tried one byte short. Nine single bytes fit
  // in every payload except 0.
  const std::int32_t counts[] = {-1, INT32_MIN, 9, INT32_MAX};
  const std::size_t payloads[] = {0, 35, 36, 71, 72, 143, 144, 1000};
  for (std::int32_t count : counts) {
    for (std::size_t payload : payloads) {
      SCOPED_TRACE(std::to_string(count) + " / " + std::to_string(payload));
      std::vector<unsigned char> rec = le32(count);
      rec.resize(4 + payload, 0x11);
      std::FILE *f = stream_of(rec);
      // The sign is tested first because a negative count cast to size_t would become huge. The
      // product is formed in size_t, since INT32_MAX * 16 does not fit in 32 bits.
      auto fits = [&](std::size_t size) { return count >= 0 && std::size_t(count) * size <= payload; };
      Vec got[5];
      // All five readers are given the same bytes, so the stream goes back to the count after each
      // one, whether it succeeded or not.
      got[0] = vec_new_fread(f), std::rewind(f);
      got[1] = fvec_new_fread(f), std::rewind(f);
      got[2] = ivec_new_fread(f), std::rewind(f);
      got[3] = bvec_new_fread(f), std::rewind(f);
      got[4] = cvec_new_fread(f);
      // Element sizes in the same order as the readers above; the two lists must be kept in step.
      const std::size_t sizes[5] = {8, 4, 4, 1, 16};
      for (int k = 0; k < 5; k++) {
        EXPECT_EQ(got[k] != nullptr, fits(sizes[k])) << k;
        if (got[k]) {
          EXPECT_EQ(Vec_length(got[k]), count);
          Vec_delete(got[k]);
        }
      }
      std::fclose(f);
    }
  }
}

#if !defined(__SANITIZE_ADDRESS__)
// A record announcing 2^31 - 1 complex numbers (32 GiB) in front of a few
// bytes must fail without first reserving the 32 GiB: run with the address
// space capped well below that.
void read_huge_record_with_capped_memory() {
  // The stream is built before the limit is set, so only the read itself runs under the cap. Exit
  // status 0 means the record was refused, 2 that a vector came back, and 3 that the limit could
  // not be set.
  std::vector<unsigned char> rec = le32(INT32_MAX);
  rec.resize(4 + 1000, 0x22);
  std::FILE *f = stream_of(rec);
  struct rlimit lim;
  lim.rlim_cur = lim.rlim_max = std::size_t(2) << 30;
  if (setrlimit(RLIMIT_AS, &lim) != 0) std::_Exit(3);
  std::_Exit(cvec_new_fread(f) == nullptr ? 0 : 2);
}

// The limit cannot be taken back easily once the hard value is lowered, so it is set in the death
// test's child and ends with it. AddressSanitizer maps far more address space than the cap allows,
// hence the guard around this test.
TEST(VectorRecordsDeathTest, HugeCountDoesNotReserveTheAnnouncedRoom) {
  EXPECT_EXIT(read_huge_record_with_capped_memory(), testing::ExitedWithCode(0), "");
}
#endif

TEST(VectorRecords, LargeRecordsGrowWhileReading) {
  // Larger than the room reserved before data arrives: read in growing blocks.
  const idx_t n = 3 << 20;
  bvec b = bvec_new(n);
  // The shifted term changes the pattern every 2048 elements: element 0 is 0, while element 2048
  // is 14336 + 1, which is 1 in a byte. The sequence repeats only after 2^19 elements, so a block
  // stored at the wrong place while growing shows up in the comparison.
  for (idx_t i = 0; i < n; i++) b[i] = byte(i * 7 + (i >> 11));
  std::FILE *f = std::tmpfile();
  bvec_fwrite(f, b);
  std::rewind(f);
  bvec r = bvec_new_fread(f);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(bvec_length(r), n);
  // Growing in blocks must not leave spare room behind: the capacity ends equal to the length.
  EXPECT_EQ(bvec_length_max(r), n);
  EXPECT_EQ(bvec_eq(b, r), 1);
  bvec_delete(r);
  // The same record cut one byte short fails.
  std::FILE *g = std::tmpfile();
  // The reader stopped right after the last element, so the position contents() relies on is the
  // end of the record. The copy keeps the full count but has one element fewer.
  std::vector<unsigned char> bytes = contents(f);
  std::fwrite(bytes.data(), 1, bytes.size() - 1, g);
  std::rewind(g);
  EXPECT_EQ(bvec_new_fread(g), nullptr);
  std::fclose(g);
  std::fclose(f);
  bvec_delete(b);
}

TEST(MatrixRecords, ExactBytesAndRoundTrips) {
  mat m = mat_new(2, 3);
  for (int i = 0; i < 2; i++)
    for (int j = 0; j < 3; j++) m[i][j] = 0.1 * (10 * i + j) - 0.7;
  std::FILE *f = std::tmpfile();
  mat_fwrite(f, m);
  // Height comes first, then width, then the rows one after another. Each row is appended through
  // its own pointer, 3 * 8 = 24 bytes at a time.
  std::vector<unsigned char> expected = le32(2), w = le32(3);
  expected.insert(expected.end(), w.begin(), w.end());
  for (int i = 0; i < 2; i++) {
    const unsigned char *row = reinterpret_cast<const unsigned char *>(m[i]);
    expected.insert(expected.end(), row, row + 24);
  }
  EXPECT_EQ(contents(f), expected);
  std::rewind(f);
  mat r = mat_new_fread(f);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(mat_eq(m, r), 1);
  EXPECT_EQ(mat_height_max(r), 2);
  EXPECT_EQ(mat_width_max(r), 3);
  mat_delete(r);
  std::fclose(f);

  // fmat: floats row by row, read back through the float vector reader.
  f = std::tmpfile();
  fmat_fwrite(f, m);
  EXPECT_EQ(contents(f).size(), 8u + 24u);
  // Skips the two 32-bit sizes to reach the first row.
  std::fseek(f, 8, SEEK_SET);
  float first[3];
  ASSERT_EQ(std::fread(first, 4, 3, f), 3u);
  for (int j = 0; j < 3; j++) EXPECT_EQ(first[j], float(m[0][j]));
  std::fclose(f);
  mat_delete(m);

  // The other kinds, and matrices with a zero dimension, one after another.
  imat im = imat_new_set(-5, 3, 2);
  bmat bm = bmat_new_set(250, 1, 4);
  cmat cm = cmat_new_set(cplx{0.5, -1}, 2, 2);
  // Neither matrix has elements, but both sizes are stored, so 3 x 0 and 0 x 5 must come back as
  // different shapes from records of eight bytes each.
  mat tall = mat_new(3, 0), wide = mat_new(0, 5);
  f = std::tmpfile();
  imat_fwrite(f, im);
  bmat_fwrite(f, bm);
  cmat_fwrite(f, cm);
  mat_fwrite(f, tall);
  mat_fwrite(f, wide);
  std::rewind(f);
  imat im2 = imat_new_fread(f);
  bmat bm2 = bmat_new_fread(f);
  cmat cm2 = cmat_new_fread(f);
  mat tall2 = mat_new_fread(f);
  mat wide2 = mat_new_fread(f);
  // Each record starts where the previous read ended, so one failed read would make the later
  // results meaningless; all are checked before any is used.
  ASSERT_TRUE(im2 && bm2 && cm2 && tall2 && wide2);
  EXPECT_EQ(imat_eq(im, im2), 1);
  EXPECT_EQ(bmat_eq(bm, bm2), 1);
  EXPECT_EQ(cmat_eq(cm, cm2), 1);
  EXPECT_EQ(mat_height(tall2), 3);
  EXPECT_EQ(mat_width(tall2), 0);
  EXPECT_EQ(mat_height(wide2), 0);
  EXPECT_EQ(mat_width(wide2), 5);
  EXPECT_EQ(mat_new_fread(f), nullptr);  // nothing left
  std::fclose(f);
  imat_delete(im), imat_delete(im2);
  bmat_delete(bm), bmat_delete(bm2);
  cmat_delete(cm), cmat_delete(cm2);
  mat_delete(tall), mat_delete(tall2), mat_delete(wide), mat_delete(wide2);
}

// Sizes that the stream does not back: every one is a failed read.
TEST(MatrixRecords, DamagedSizesFailWithNull) {
  // The sizes h and w go into the header, and payload is the number of bytes that really follow
  // it; ok tells whether the reader should return a matrix.
  struct Case {
    const char *what;
    std::int32_t h, w;
    std::size_t payload;
    bool ok;
  };
  // Where there are elements, the payload decides: 3 x 2 doubles need 48 bytes, so 47 or 32 fail.
  // Without elements no payload can back the sizes, and a fixed bound applies to the other
  // dimension instead: 4096 is accepted and 4097 refused, for rows and for columns.
  const Case cases[] = {
      {"complete", 3, 2, 6 * 8, true},
      {"one byte short", 3, 2, 6 * 8 - 1, false},
      {"last row missing", 3, 2, 4 * 8, false},
      {"negative height", -1, 2, 64, false},
      {"negative width", 2, -3, 64, false},
      {"huge", INT32_MAX, INT32_MAX, 64, false},
      {"many rows of one", INT32_MAX, 1, 64, false},
      {"one huge row", 1, INT32_MAX, 64, false},
      {"2^12 empty rows", 1 << 12, 0, 0, true},
      {"too many empty rows", (1 << 12) + 1, 0, 0, false},
      {"no rows, too wide", 0, (1 << 12) + 1, 0, false},
      {"no rows, wide", 0, 1 << 12, 0, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> rec = le32(c.h), w = le32(c.w);
    rec.insert(rec.end(), w.begin(), w.end());
    rec.resize(8 + c.payload, 0x3c);
    std::FILE *f = stream_of(rec);
    mat m = mat_new_fread(f);
    EXPECT_EQ(m != nullptr, c.ok);
    if (m) {
      EXPECT_EQ(mat_height(m), c.h);
      EXPECT_EQ(mat_width(m), c.w);
      mat_delete(m);
    }
    std::fclose(f);
  }
  // The height 2 is complete, but only one of the width's four bytes is there.
  std::FILE *f = stream_of({2, 0, 0, 0, 1});  // no complete width
  EXPECT_EQ(imat_new_fread(f), nullptr);
  std::fclose(f);
}

TEST(MemoryRecords, CopyTheElementsAndReturnTheRecordSize) {
  // Unaligned on purpose: the record starts one byte into the buffer.
  unsigned char buf[1 + 4 + 16 + 8] = {};
  // The count and the elements are put in place with memcpy because the addresses buf + 1 and buf
  // + 5 need not be aligned for their types.
  std::int32_t two = 2;
  double xs[2] = {1.25, -3.5};
  std::memcpy(buf + 1, &two, 4);
  std::memcpy(buf + 5, xs, 16);
  vec v = vec_new_set(0.0, 3);
  // The result is the size of the record, 4 + 2 * 8 = 20, so a caller can step to what follows it.
  // A count below the vector's length is accepted here, whereas vec_fread refuses it; the length
  // stays 3 and the third element keeps its value.
  EXPECT_EQ(vec_sread(buf + 1, v), 20);
  EXPECT_EQ(v[0], 1.25);
  EXPECT_EQ(v[1], -3.5);
  EXPECT_EQ(v[2], 0.0);
  EXPECT_EQ(vec_length(v), 3);

  std::int32_t ints[4] = {3, 10, -20, 30};
  ivec iv = ivec_new_set(0, 3);
  EXPECT_EQ(ivec_sread(ints, iv), 16);
  EXPECT_EQ(iv[0], 10);
  EXPECT_EQ(iv[1], -20);
  EXPECT_EQ(iv[2], 30);

  // Counts that the vector cannot take are refused and nothing is copied.
  for (std::int32_t bad : {-1, 4, INT32_MIN, INT32_MAX}) {
    // With a vector of length 3, the count 4 is the first one too large and -1 the first one too
    // small.
    ints[0] = bad;
    EXPECT_EQ(ivec_sread(ints, iv), 0) << bad;
    EXPECT_EQ(iv[0], 10);
  }
  vec_delete(v);
  ivec_delete(iv);
}

// The process id in the name keeps test processes running at the same time from sharing a file.
// TearDown removes the file after each test and ignores the result, so a test need not have
// created it.
class BitFiles : public testing::Test {
 protected:
  std::string path = testing::TempDir() + "zu_bits_" + std::to_string(getpid()) + ".bin";
  void TearDown() override { std::remove(path.c_str()); }
  std::vector<unsigned char> file_bytes() {
    std::FILE *f = std::fopen(path.c_str(), "rb");
    std::vector<unsigned char> b;
    // The character is held in an int so that a byte 0xFF stays distinct from EOF. A file that
    // cannot be opened gives an empty vector.
    for (int c; f && (c = std::fgetc(f)) != EOF;) b.push_back(static_cast<unsigned char>(c));
    if (f) std::fclose(f);
    return b;
  }
};

// The first eight elements give 1011 0001, which is 0xB1. The last two give 11, padded on the
// right with six zeros to 0xC0.
TEST_F(BitFiles, PackMostSignificantBitFirstAndReadBack) {
  const byte bits[10] = {1, 0, 1, 1, 0, 0, 0, 1, 1, 3};  // only the lowest bit counts: 3 is 1
  bvec v = bvec_new(10);
  for (int i = 0; i < 10; i++) v[i] = bits[i];
  // The writer reports on standard output, and that text is checked too: 10 elements pack into a
  // buffer of 2 bytes.
  testing::internal::CaptureStdout();
  bvec_file_write_bits(path.c_str(), v);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "bvec_length(v)   = 10\nbvec_length(buf) = 2\nreturn_code      = 1\n");
  EXPECT_EQ(file_bytes(), (std::vector<unsigned char>{0xB1, 0xC0}));

  bvec r = bvec_file_read_bits(path.c_str(), 10);
  ASSERT_EQ(bvec_length(r), 10);
  for (int i = 0; i < 10; i++) EXPECT_EQ(r[i], bits[i] & 1) << i;
  bvec_delete(r);

  // A length of zero or below asks for the whole file: two bytes give 16 elements, the last six
  // being the padding.
  for (int whole : {0, -5}) {
    r = bvec_file_read_bits(path.c_str(), whole);
    ASSERT_EQ(bvec_length(r), 16);
    for (int i = 0; i < 10; i++) EXPECT_EQ(r[i], bits[i] & 1) << i;
    for (int i = 10; i < 16; i++) EXPECT_EQ(r[i], 0) << i;
    bvec_delete(r);
  }
  bvec_delete(v);
}

TEST_F(BitFiles, EmptyVectorGivesAnEmptyFile) {
  testing::internal::CaptureStdout();
  bvec_file_write_bits(path.c_str(), bvec_null);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "bvec_length(v)   = 0\nbvec_length(buf) = 0\nreturn_code      = 1\n");
  EXPECT_TRUE(file_bytes().empty());
  // Here 0 again means the whole file, which holds no bytes, so the result is an empty vector and
  // not an error.
  bvec r = bvec_file_read_bits(path.c_str(), 0);
  EXPECT_EQ(bvec_length(r), 0);
  bvec_delete(r);
}

TEST_F(BitFiles, FailuresEndTheProcess) {
  // Ten elements make a file of two bytes, or 16 bits, so the 17 requested below is one more than
  // it can supply.
  bvec v = bvec_new_ones(10);
  testing::internal::CaptureStdout();
  bvec_file_write_bits(path.c_str(), v);
  testing::internal::GetCapturedStdout();
  EXPECT_EXIT(bvec_file_read_bits(path.c_str(), 17), testing::ExitedWithCode(1),
              error_line("bvec_file_read_bits", "Incorrect number of bits read from file " + path + "\n"));
  std::string missing = path + ".missing";
  EXPECT_EXIT(bvec_file_read_bits(missing.c_str(), 0), testing::ExitedWithCode(1),
              error_line("bvec_file_read_bits", "Unable to open file " + missing + "\n"));
  // Opening a missing file for writing would simply create it, so the path goes through a folder
  // that does not exist.
  std::string nodir = path + ".missing/x";
  EXPECT_EXIT(bvec_file_write_bits(nodir.c_str(), v), testing::ExitedWithCode(1),
              error_line("bvec_file_write_bits", "Unable to create the file " + nodir + "\n"));
  bvec_delete(v);
}

}  // namespace
