// Internal machinery of the text readers: the character classes, the number
// conversions and the vector reader written once for every element kind.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>

#include "core/storage.hpp"
#include "zu/diagnostics.h"

namespace zu::text {

// ---- character classes ----
// One table of bit masks, so that every "span of class members" and "span up
// to a class member" is a plain byte loop that never looks past the NUL.
enum : unsigned {
  kDelim = 1u << 0,      // " ,\t\n];"        ends a number
  kReal = 1u << 1,       // "0123456789.e+-"  characters of a real number
  kInt = 1u << 2,        // "0123456789+-"    characters of an integer
  kCplxToken = 1u << 3,  // "0123456789.e+-i" where a complex element may start
  kCplxPart = 1u << 4,   // "0123456789.e"    first part of a complex number
  kCplxPartEnd = 1u << 5,  // " ,\t\n];i+-"   ends the first part
  kCplxImagEnd = 1u << 6,  // " ,\t\n];i"     ends the second part
  kTerm = 1u << 7,       // "\n];"            ends a vector
  kNul = 1u << 8,        // the string's terminator: stops every "up to" span
};

constexpr std::array<unsigned short, 256> make_classes() {
  std::array<unsigned short, 256> t{};
  auto add = [&t](const char *members, unsigned mask) {
    for (const char *p = members; *p; ++p) t[static_cast<unsigned char>(*p)] |= mask;
  };
  add(" ,\t\n];", kDelim);
  add("0123456789.e+-", kReal);
  add("0123456789+-", kInt);
  add("0123456789.e+-i", kCplxToken);
  add("0123456789.e", kCplxPart);
  add(" ,\t\n];i+-", kCplxPartEnd);
  add(" ,\t\n];i", kCplxImagEnd);
  add("\n];", kTerm);
  t[0] = kNul;
  return t;
}
inline constexpr std::array<unsigned short, 256> kClasses = make_classes();

inline unsigned cls(char c) { return kClasses[static_cast<unsigned char>(c)]; }

// Number of leading characters of s that belong to `mask` (strspn).
inline std::size_t span(const char *s, unsigned mask) {
  const char *p = s;
  while (cls(*p) & mask) ++p;
  return std::size_t(p - s);
}
// Number of leading characters of s that do not belong to `mask` (strcspn).
inline std::size_t span_until(const char *s, unsigned mask) {
  const char *p = s;
  while (!(cls(*p) & (mask | kNul))) ++p;
  return std::size_t(p - s);
}
// First member of `mask` in [from, to), or null.
inline const char *find(const char *from, const char *to, unsigned mask) {
  for (const char *p = from; p < to; ++p)
    if (cls(*p) & mask) return p;
  return nullptr;
}

// A vector the reader is filling that no caller holds yet (a constructor's
// result, a matrix row before it joins the matrix). An error in the text
// leaves the reader by exception when the host's diagnostics handler throws
// (zu/diagnostics.h): the vector is released on the way out instead of
// being lost. release() hands it over once it is safe.
template <class E> struct Pending {
  E *v;
  explicit Pending(E *p) : v(p) {}
  Pending(const Pending &) = delete;
  Pending &operator=(const Pending &) = delete;
  ~Pending() {
    if (v) vec_free(v);
  }
  E *release() {
    E *r = v;
    v = nullptr;
    return r;
  }
};

// ---- conversions ----
// Each converts the n characters at s exactly as sscanf with "%lf", "%f" or
// "%d" converts a copy of them, and returns false, leaving *out alone, when
// sscanf would match nothing. The characters are members of the reader's
// number class, so hexadecimal, infinity and NaN spellings never reach them.
bool convert_double(const char *s, std::size_t n, double *out);
bool convert_float(const char *s, std::size_t n, float *out);
bool convert_int(const char *s, std::size_t n, int *out);

// ---- scalar readers (NUL-terminated text, as the public readers) ----
const char *read_double(const char *s, double *out);
const char *read_float(const char *s, float *out);
const char *read_int(const char *s, int *out);
const char *read_cplx(const char *s, cplx *out);

// ---- element kinds of the vector readers ----
struct RealKind {
  using E = double;
  static constexpr unsigned kToken = kReal;
  static const char *read(const char *s, double *x) { return read_double(s, x); }
};
struct FloatKind {
  using E = double;
  static constexpr unsigned kToken = kReal;
  static const char *read(const char *s, double *x) {
    float f = 0.0f;
    const char *r = read_float(s, &f);
    *x = f;
    return r;
  }
};
struct IntKind {
  using E = int;
  static constexpr unsigned kToken = kInt;
  static const char *read(const char *s, int *x) { return read_int(s, x); }
};
struct ByteKind {
  using E = byte;
  static constexpr unsigned kToken = kInt;
  static const char *read(const char *s, byte *x) {
    int i = 0;
    const char *r = read_int(s, &i);
    *x = static_cast<byte>(static_cast<unsigned>(i));
    if (i < 0 || i > 255) zu_warning("Invalid byte value : %d. Casting to %d...\n", i, int(*x));
    return r;
  }
};
struct CplxKind {
  using E = cplx;
  static constexpr unsigned kToken = kCplxToken;
  static const char *read(const char *s, cplx *x) { return read_cplx(s, x); }
};

// Positions of the next '[' and the next ']' at or after a position, searched
// in [from, limit). Successive vector reads of one matrix start at increasing
// positions, so a result found for an earlier position stays valid as long as
// it is not behind the new one: each character is searched at most once and
// reading the rows of a matrix stays linear in the text.
class BracketFinder {
 public:
  explicit BracketFinder(const char *limit) : limit_(limit) {}
  const char *limit() const { return limit_; }
  const char *next_open(const char *from) { return next(from, '[', open_); }
  const char *next_close(const char *from) { return next(from, ']', close_); }

 private:
  struct Cache {
    bool known = false;
    const char *hit = nullptr;
  };
  const char *next(const char *from, char c, Cache &cache) {
    if (cache.known && (cache.hit == nullptr || cache.hit >= from)) return cache.hit;
    cache.known = true;
    cache.hit = from < limit_ ? static_cast<const char *>(std::memchr(from, c, std::size_t(limit_ - from)))
                              : nullptr;
    return cache.hit;
  }
  const char *limit_;
  Cache open_, close_;
};

// The vector reader. `s` is NUL-terminated; everything that decides the
// vector lies in [s, finder.limit()], where the limit is either the string's
// NUL or lies behind a closing bracket. Returns the position behind the
// vector's terminator, or null (leaving *v untouched) when the text is a
// bracketed matrix or has an opening bracket without a closing one.
template <class Kind> const char *read_vector(const char *s, typename Kind::E **v, BracketFinder &f) {
  using E = typename Kind::E;
  const char *close = f.next_close(s);
  const char *open = f.next_open(s);
  // An opening bracket behind the first closing bracket belongs to text that
  // follows this vector (the next matrix, say), never to this vector.
  if (open && close && open > close) open = nullptr;
  const char *term = find(s, f.limit(), kTerm);
  const char *from, *stop;
  if (open) {
    if (!close) return nullptr;                           // unclosed bracket
    if (open < term && close > term) return nullptr;      // '[1 2; 3 4]': a matrix
    from = open + 1;
    stop = close;
  } else {
    from = s;
    stop = term ? term : f.limit();
  }
  E *w = set_length(*v, 0);
  *v = w;
  for (const char *p = find(from, stop, Kind::kToken); p; p = find(p, stop, Kind::kToken)) {
    // A token that holds no number ("e", "+", ".") leaves the value alone:
    // it is pushed as 0.
    E x = zero<E>();
    p = Kind::read(p, &x);
    w = insert(w, length(w), x);
    *v = w;
  }
  return stop + 1;
}

template <class Kind> const char *read_vector_text(const char *s, typename Kind::E **v) {
  BracketFinder f(s + std::strlen(s));
  return read_vector<Kind>(s, v, f);
}

}  // namespace zu::text
