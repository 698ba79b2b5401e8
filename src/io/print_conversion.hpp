// One conversion of a zu_vfprintf format, cut out of the format.
//
// The conversion text (opening character through letter) is read as
//   opening, flags "-+ #0", width digits, optional '.' and precision digits,
//   anything else, letter
// and only the flags, width and precision are kept. Whatever else stands
// before the letter (length modifiers such as the l of "%.3lf", '*', foreign
// conversion letters, stray opening characters) is dropped, so every
// conversion takes exactly the one value its letter promises. Numbers are
// then written by print_number.hpp; text, characters and pointers by
// fprintf through the clean conversion c_spec builds.
#pragma once

#include <cstddef>

namespace zu::print {

// A conversion is at most this many characters long, opening character and
// letter included (the conversion buffer of the format language holds
// 100 characters with the terminator).
constexpr std::size_t kMaxConversion = 99;

// Widths and precisions above this are cut to it: 4095 characters is the
// largest single field every C library must be able to produce.
constexpr int kMaxField = 4095;

// Size of a buffer that holds any clean C conversion built by c_spec:
// '%', a flag, four digits, '.', four digits, the letter and the NUL.
constexpr std::size_t kCSpecSize = 24;

struct Spec {
  char opening;  // '%', '$' or '#'
  char letter;   // a letter of the opening character's set
  bool minus, plus, space, alt, zero;
  int width;      // -1 when none was written
  int precision;  // -1 when none was written
};

// The letters that end a conversion opened by `opening`.
const char *letter_set(char opening);

// The letter of the conversion whose opening character is at `open`: the
// first character after it that belongs to the opening character's set, or
// nullptr when the text ends first.
const char *find_letter(const char *open);

// Reads the conversion text from `open` through `letter`.
Spec parse(const char *open, const char *letter);

// The same conversion as seen one level down: a vector conversion becomes
// the scalar conversion of its elements and a matrix conversion the vector
// conversion of its rows. Flags, width and precision are kept; the letter is
// the one given.
inline Spec lower(const Spec &s, char letter) {
  Spec r = s;
  r.opening = s.opening == '#' ? '$' : '%';
  r.letter = letter;
  return r;
}

// Writes into `buf` the C conversion of `s` for the C conversion character
// `c` (one of c s p). Only what the C library defines for them is kept: the
// '-' flag and the width always, the precision for s.
void c_spec(const Spec &s, char c, char (&buf)[kCSpecSize]);

}  // namespace zu::print
