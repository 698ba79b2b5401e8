// The frames bersim writes for other tools (--frames FILE): the data bits,
// the coded bits sent and what the receiver made of each, and the
// decisions, in the library's bit order or in the common one
// (zu/bit_order.h), so that a tool that numbers the bits of a step the
// other way round can encode, decode or compare the same frames.
//
// The file is text:
//   bersim frames 1
//   arguments <the arguments line of the checkpoint: what the frames are of>
//   bit-order library|common
//   frame <Eb/N0 in dB> <frame number>
//   data <the data bits, 0s and 1s, k per step>
//   sent <the coded bits sent, n per step less the punctured ones, the tail's steps included>
//   llr <one LLR per bit sent, ln P(0) / P(1), %.17g, separated by spaces>
//     (or, with hard decisions: received <the bits the receiver decided>)
//   decided <the decoder's decisions of the data bits>
//   ... (a frame block per frame)
#pragma once

#include <cstdint>
#include <string>

#include "simulation.hpp"

namespace bersim {

enum class Bit_order { library, common };
const char *name_of(Bit_order order);
bool bit_order_named(const std::string &name, Bit_order &order);

std::string frames_header(const std::string &arguments, Bit_order order);
// The block of the last frame the worker ran (it keeps its frames), frame
// `frame` of the point at ebn0_db. Throws std::bad_alloc when the
// conversion finds no memory.
std::string frame_record(const Frame_worker &worker, double ebn0_db, std::uint64_t frame, Bit_order order);

}  // namespace bersim
