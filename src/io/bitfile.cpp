// Packed bit files: one bit per bvec element, eight to a byte, first bit in
// the most significant bit.
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "io/diagnostics.hpp"
#include "core/storage.hpp"
#include "input.hpp"
#include "zu/binio.h"
#include "zu/diagnostics.h"

extern "C" {

bvec bvec_file_read_bits(const char *filename, int nb_max) {
  const zu::Entry entered(__func__);
  std::FILE *f = zu::open_for_reading(filename);
  if (!f) zu_error("Unable to open file %s\n", filename);
  // The size tells whether the file can hold the bits before any room is
  // reserved for them.
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  if (nb_max <= 0) {
    if (size < 0) {
      std::fclose(f);
      zu_error("Incorrect number of bits read from file %s\n", filename);
    }
    if (size > INT_MAX / 8) {
      std::fclose(f);
      zu_error("Too many bits in file %s for a bit vector\n", filename);
    }
    nb_max = int(size * 8);
  }
  std::size_t nbytes = (std::size_t(nb_max) + 7) / 8;
  if (size >= 0 && std::size_t(size) < nbytes) {
    std::fclose(f);
    zu_error("Incorrect number of bits read from file %s\n", filename);
  }
  auto *buf = static_cast<unsigned char *>(std::malloc(nbytes ? nbytes : 1));
  if (!buf) {
    std::fclose(f);
    zu_warning("out of memory: no room for the %d bytes of file %s", int(nbytes), filename);
    return nullptr;
  }
  std::size_t got = std::fread(buf, 1, nbytes, f);
  std::fclose(f);
  if (got < nbytes) {
    std::free(buf);
    zu_error("Incorrect number of bits read from file %s\n", filename);
  }
  bvec v = zu::alloc<byte>(nb_max);
  for (int i = 0; v && i < nb_max; i++) v[i] = byte((buf[i >> 3] >> (7 - (i & 7))) & 1);
  std::free(buf);
  return v;
}

void bvec_file_write_bits(const char *filename, bvec v) {
  const zu::Entry entered(__func__);
  idx_t n = zu::length(v);
  std::size_t nbytes = (std::size_t(n) + 7) / 8;
  auto *buf = static_cast<unsigned char *>(std::calloc(nbytes ? nbytes : 1, 1));
  if (!buf) {  // before the file is touched: an existing file stays as it was
    zu_warning("out of memory: no room to pack %d bits for file %s", int(n), filename);
    return;
  }
  std::FILE *f = std::fopen(filename, "w+b");
  if (!f) {
    std::free(buf);
    zu_error("Unable to create the file %s\n", filename);
  }
  for (idx_t i = 0; i < n; i++) buf[i >> 3] |= byte((v[i] & 1) << (7 - (i & 7)));
  // An empty vector has nothing to write: its empty file is complete.
  std::size_t rc = nbytes ? std::fwrite(buf, nbytes, 1, f) : 1;
  std::printf("bvec_length(v)   = %d\n", int(n));
  std::printf("bvec_length(buf) = %d\n", int(nbytes));
  std::printf("return_code      = %d\n", int(rc));
  if (rc == 0) {
    std::fclose(f);
    std::free(buf);
    zu_error("Unable to write the bit vector to file %s\n", filename);
  }
  std::fclose(f);
  std::free(buf);
}

}  // extern "C"
