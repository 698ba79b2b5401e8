// Frames as text, in the library's bit order or the common one.
#include "frames.hpp"

#include <cstdio>
#include <new>

#include "zu/bit_order.h"

namespace bersim {

namespace {

template <class P> P made(P p) {
  if (!p) throw std::bad_alloc();
  return p;
}

// Any nonzero byte is written as 1.
std::string bits_text(const byte *bits, idx_t count) {
  std::string s(std::size_t(count), '0');
  for (idx_t i = 0; i < count; ++i) s[std::size_t(i)] = bits[i] ? '1' : '0';
  return s;
}

// The first `count` decisions or data bits as a vector of their own, in the
// order asked for.
Owned_bvec information(const Frame_worker &w, const unsigned char *bits, Bit_order order) {
  // Only the data bits are copied: the worker's buffers also hold the tail's bits after them, and
  // the conversion below works on a whole vector.
  Owned_bvec copy(made(bvec_new(w.frame_bits())));
  std::copy(bits, bits + w.frame_bits(), copy.get());
  if (order == Bit_order::library) return copy;
  return Owned_bvec(made(zu_information_bits_to_common(w.code(), copy.get())));
}

}  // namespace

const char *name_of(Bit_order order) { return order == Bit_order::common ? "common" : "library"; }

bool bit_order_named(const std::string &name, Bit_order &order) {
  // An unknown name leaves `order` as it was.
  if (name != "library" && name != "common") return false;
  order = name == "common" ? Bit_order::common : Bit_order::library;
  return true;
}

std::string frames_header(const std::string &arguments, Bit_order order) {
  return "bersim frames 1\narguments " + arguments + "\nbit-order " + name_of(order) + "\n";
}

// Needs keep_frames() called before the frame is run, since run() otherwise stores neither the
// sent bits nor the received values.
std::string frame_record(const Frame_worker &w, double ebn0_db, std::uint64_t frame, Bit_order order) {
  const bool common = order == Bit_order::common;
  imat pattern = w.pattern();
  Owned_bvec sent;
  Owned_vec received;
  if (common) {
    // Punctured streams no longer have n bits in every step, so their reordering needs the pattern
    // as well.
    sent.reset(made(pattern ? zu_punctured_bits_to_common(pattern, w.sent()) : zu_coded_bits_to_common(w.code(), w.sent())));
    received.reset(made(pattern ? zu_punctured_values_to_common(pattern, w.received_values())
                                : zu_coded_values_to_common(w.code(), w.received_values())));
  }
  // These pointers borrow from the converted copies above or from the worker, so the copies must
  // live until the text is built.
  const byte *sent_bits = common ? sent.get() : w.sent();
  const double *values = common ? received.get() : w.received_values();
  char head[96];
  std::snprintf(head, sizeof head, "frame %.6g %llu\n", ebn0_db, (unsigned long long)frame);
  std::string s = head;
  s += "data " + bits_text(information(w, w.bits(), order).get(), w.frame_bits()) + "\n";
  s += "sent " + bits_text(sent_bits, w.sent_bits()) + "\n";
  // Hard bits are kept as doubles 0 and 1, hence the test against 0; they are written without
  // spaces, while LLRs are separated by them.
  if (w.link().hard) {
    s += "received ";
    for (int i = 0; i < w.sent_bits(); ++i) s += values[i] != 0 ? '1' : '0';
  } else {
    s += "llr";
    char v[32];
    // 17 significant digits let a double be read back exactly. The longest takes 24 characters,
    // which with the space and the terminator fits in v.
    for (int i = 0; i < w.sent_bits(); ++i) std::snprintf(v, sizeof v, " %.17g", values[i]), s += v;
  }
  s += "\ndecided " + bits_text(information(w, w.decided(), order).get(), w.frame_bits()) + "\n";
  return s;
}

}  // namespace bersim
