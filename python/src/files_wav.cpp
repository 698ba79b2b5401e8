// WAV sound to and from arrays, in two layouts: the library's (one row per
// channel, float64 sample values) and the one of numpy's audio tools
// ((frames, channels), each width's container integer, as
// scipy.io.wavfile.read gives it). The library's readers and writers move
// the bytes; the binding adds the layouts, the container integers and the
// full-scale floats.
#include <cmath>
#include <cstdint>
#include <sstream>
#include <type_traits>
#include <utility>

#include <pybind11/stl.h>

#include "files.hpp"
#include "paths.hpp"

namespace zupy {
namespace {

enum class Layout { channels, frames };

Layout layout_of(const std::string &name, const char *function) {
  if (name == "channels") return Layout::channels;
  if (name == "frames") return Layout::frames;
  throw py::value_error(std::string(function) + ": layout must be \"channels\" or \"frames\", not \"" + name + "\"");
}

// Bytes a sample of `depth` bits takes in the file.
int container_bytes(int depth) { return (depth + 7) / 8; }

// Channels and frames of a sound array: 1-D is one channel; 2-D is
// channels x length or (frames, channels) by the layout. Element (c, t) of the
// C-contiguous array sits at index().
struct SoundShape {
  py::ssize_t channels, length;
  Layout layout;
  SoundShape(const py::array &a, Layout l) : layout(l) {
    if (a.ndim() == 1) {
      channels = 1;
      length = a.shape(0);
    } else if (a.ndim() == 2) {
      channels = l == Layout::channels ? a.shape(0) : a.shape(1);
      length = l == Layout::channels ? a.shape(1) : a.shape(0);
    } else {
      throw py::value_error("zu.write_wav: samples must be 1-D (one channel) or 2-D, got " + std::to_string(a.ndim()) +
                            "-D");
    }
  }
  py::ssize_t index(py::ssize_t c, py::ssize_t t) const {
    return layout == Layout::channels ? c * length + t : t * channels + c;
  }
  std::string where(py::ssize_t i) const {
    const py::ssize_t c = layout == Layout::channels ? i / std::max<py::ssize_t>(length, 1) : i % channels;
    const py::ssize_t t = layout == Layout::channels ? i % std::max<py::ssize_t>(length, 1) : i / channels;
    return "(channel " + std::to_string(c) + ", frame " + std::to_string(t) + ")";
  }
};

// ---- reading ----

// The library's sample value v (zu/wav.h: signed, at the bottom) as the
// container integer C the frames layout gives: the file's bytes of the
// sample, at the top of C. For one byte that is the stored byte itself
// (unsigned with the offset 128 at 8 bits); three bytes fill the top of an
// int32, whose low byte is 0.
template <class C> C container_value(int v, int depth) {
  const std::uint32_t offset = depth == 8 ? 128 : 0;
  const int shift = 8 * int(sizeof(C)) - depth;
  return static_cast<C>(static_cast<std::make_unsigned_t<C>>((static_cast<std::uint32_t>(v) + offset) << shift));
}

template <class C> py::array frames_of(int *const *m, int depth) {
  const idx_t channels = Vec_length(const_cast<int **>(m));
  const idx_t length = imat_width(const_cast<int **>(m));
  std::vector<py::ssize_t> shape{length};
  if (channels != 1) shape.push_back(channels);  // one channel is 1-D, as numpy's audio tools give it
  auto r = empty<C>(shape);
  C *out = r.mutable_data();
  for (idx_t t = 0; t < length; ++t)
    for (idx_t c = 0; c < channels; ++c) out[std::size_t(t) * channels + c] = container_value<C>(m[c][t], depth);
  return r;
}

py::tuple read_wav(py::object path, const std::string &layout_name) {
  const Layout layout = layout_of(layout_name, "zu.read_wav");
  const std::string name = path_of(path);
  check_regular(name, Access::read);
  int channels = 0, rate = 0, depth = 0, length = 0;
  wav_info(name.c_str(), &channels, &rate, &depth, &length);
  // The reader below reads the same header and gives the same warnings.
  pending_warnings().clear();
  if (layout == Layout::channels) {
    OwnedMat r(mat_wav_read(name.c_str()));
    if (!r.m) throw py::value_error("zu.read_wav: cannot read " + name);
    if (Vec_length(r.m) == 0) refuse_file("zu.read_wav", name, "no valid WAV header");
    flush_warnings();
    return py::make_tuple(from_mat(static_cast<double **>(r.m)), rate, depth);
  }
  OwnedMat r(imat_wav_read(name.c_str()));
  if (!r.m) throw py::value_error("zu.read_wav: cannot read " + name);
  if (Vec_length(r.m) == 0) refuse_file("zu.read_wav", name, "no valid WAV header");
  flush_warnings();
  int **m = static_cast<int **>(r.m);
  const int bytes = container_bytes(depth);
  py::array samples = bytes == 1   ? frames_of<std::uint8_t>(m, depth)
                      : bytes == 2 ? frames_of<std::int16_t>(m, depth)
                                   : frames_of<std::int32_t>(m, depth);
  return py::make_tuple(samples, rate, depth);
}

// ---- writing ----

[[noreturn]] void refuse_samples(const std::string &message) {
  throw py::value_error("zu.write_wav: " + message);
}

std::string range_text(int depth) {
  return std::to_string(-(std::int64_t(1) << (depth - 1))) + " .. " +
         std::to_string((std::int64_t(1) << (depth - 1)) - 1);
}

// Integer samples into a library matrix of sample values (zu/wav.h), every
// value checked before anything is written:
//  - uint8 holds 8-bit samples as the file stores them, unsigned with the
//    offset 128 (silence is 128);
//  - in the channels layout any other integer is a sample value, within the
//    depth's signed range;
//  - in the frames layout int16 and int32 are container integers, the
//    sample at the top (the low 8 * size - depth bits 0), as read_wav
//    gives them there; at the full width that is the sample value itself.
template <class T>
void integer_samples(const py::array &any, const SoundShape &s, int depth, int **m) {
  const auto a = converted<T, py::array::c_style>(any);
  if (!a) throw std::bad_alloc();
  const T *v = a.data();
  const py::ssize_t n = s.channels * s.length;
  if constexpr (std::is_same_v<T, std::uint8_t>) {
    for (py::ssize_t c = 0; c < s.channels; ++c)
      for (py::ssize_t t = 0; t < s.length; ++t) m[c][t] = int(v[s.index(c, t)]) - 128;
  } else if (s.layout == Layout::frames) {
    const int shift = 8 * int(sizeof(T)) - depth;
    const auto low = static_cast<std::uint32_t>((std::uint64_t(1) << shift) - 1);
    for (py::ssize_t i = 0; i < n; ++i)
      if (static_cast<std::uint32_t>(v[i]) & low)
        refuse_samples("sample " + std::to_string(v[i]) + " " + s.where(i) + " is not a " + std::to_string(depth) +
                       "-bit sample at the top of its " + std::to_string(8 * sizeof(T)) + " bits (its low " +
                       std::to_string(shift) + " bits must be 0, as read_wav(layout=\"frames\") gives them)");
    for (py::ssize_t c = 0; c < s.channels; ++c)
      for (py::ssize_t t = 0; t < s.length; ++t) m[c][t] = int(v[s.index(c, t)]) >> shift;
  } else {
    const std::int64_t lo = -(std::int64_t(1) << (depth - 1)), hi = (std::int64_t(1) << (depth - 1)) - 1;
    for (py::ssize_t i = 0; i < n; ++i)
      if (std::cmp_less(v[i], lo) || std::cmp_greater(v[i], hi))
        refuse_samples("sample " + std::to_string(v[i]) + " " + s.where(i) + " is outside the " +
                       std::to_string(depth) + "-bit range " + range_text(depth));
    for (py::ssize_t c = 0; c < s.channels; ++c)
      for (py::ssize_t t = 0; t < s.length; ++t) m[c][t] = int(v[s.index(c, t)]);
  }
}

// Full-scale floats in [-1, 1] into sample units: x * 2^(depth - 1), which
// the library's writer rounds half away from zero and clips to the range
// (so 1.0 is the largest sample).
void float_samples(const py::array &any, const SoundShape &s, int depth, double **m) {
  const auto a = converted<double, py::array::c_style | py::array::forcecast>(any);
  if (!a) throw std::bad_alloc();
  const double *v = a.data();
  const py::ssize_t n = s.channels * s.length;
  for (py::ssize_t i = 0; i < n; ++i)
    if (!(v[i] >= -1.0 && v[i] <= 1.0)) {
      std::ostringstream text;
      text << v[i];
      refuse_samples("float sample " + text.str() + " " + s.where(i) +
                     " is outside [-1, 1]: floats are full scale, integer arrays carry sample values");
    }
  const double scale = std::ldexp(1.0, depth - 1);
  for (py::ssize_t c = 0; c < s.channels; ++c)
    for (py::ssize_t t = 0; t < s.length; ++t) m[c][t] = v[s.index(c, t)] * scale;
}

// The depth an array is written with when none is given, and the check that
// its type can carry the depth asked for.
int depth_for(const py::dtype &type, Layout layout, std::optional<int> asked) {
  const char kind = type.kind();
  const auto size = type.itemsize();
  const std::string name = py::str(py::handle(type));
  if (kind == 'f') return asked.value_or(16);
  if (kind != 'i' && kind != 'u')
    throw py::type_error("zu.write_wav: samples must be integers or floats, not " + name);
  if (kind == 'u' && size == 1) {
    if (asked.value_or(8) != 8)
      throw py::value_error("zu.write_wav: uint8 samples are 8-bit samples as stored (unsigned, silence at 128); "
                            "depth " + std::to_string(*asked) + " needs signed integers");
    return 8;
  }
  if (layout == Layout::frames) {
    if (kind != 'i' || (size != 2 && size != 4))
      throw py::type_error("zu.write_wav: samples in the frames layout must be uint8, int16, int32 or floats, not " +
                           name);
    const int depth = asked.value_or(int(8 * size));
    const bool fits = size == 2 ? depth >= 9 && depth <= 16 : depth >= 17 && depth <= 32;
    if (!fits)
      throw py::value_error("zu.write_wav: " + name + " samples in the frames layout hold " +
                            (size == 2 ? "9 to 16" : "17 to 32") + " bits, not " + std::to_string(depth));
    return depth;
  }
  return asked.value_or(size == 1 || size == 2 || size == 4 ? int(8 * size) : 16);
}

// Calls f with a value of the C integer type of `type` (kind 'i' or 'u').
template <class F> void with_integer_type(const py::dtype &type, F &&f) {
  const bool is_signed = type.kind() == 'i';
  switch (type.itemsize()) {
    case 1: return is_signed ? f(std::int8_t{}) : f(std::uint8_t{});
    case 2: return is_signed ? f(std::int16_t{}) : f(std::uint16_t{});
    case 4: return is_signed ? f(std::int32_t{}) : f(std::uint32_t{});
    default: return is_signed ? f(std::int64_t{}) : f(std::uint64_t{});
  }
}

void write_wav(py::object path, py::object samples, int rate, std::optional<int> asked_depth,
               const std::string &layout_name) {
  const std::string name = path_of(path);
  if (rate <= 0) throw py::value_error("zu.write_wav: rate must be positive, not " + std::to_string(rate));
  const Layout layout = layout_of(layout_name, "zu.write_wav");
  const py::array a = converted(samples, py::handle(), 0);
  if (!a) throw py::type_error("zu.write_wav: samples must be an array of integers or floats");
  const int depth = depth_for(a.dtype(), layout, asked_depth);
  const SoundShape s(a, layout);
  if (s.channels == 0) throw py::value_error("zu.write_wav: samples have no channel");
  if (depth < 1 || depth > 32 || s.channels > 65535) {
    // The library refuses these with its own reason and writes nothing.
    OwnedMat refused(mat_new(idx_t(std::min<py::ssize_t>(s.channels, INT32_MAX)), 0));
    mat_wav_write(name.c_str(), static_cast<double **>(refused.m), rate, depth);
    raise_refusal("zu.write_wav: refused");
  }
  check_length(s.length, "zu.write_wav");
  const char kind = a.dtype().kind();
  if (kind == 'f') {
    OwnedMat m(mat_new(idx_t(s.channels), idx_t(s.length)));
    if (!m.m) throw std::bad_alloc();
    float_samples(a, s, depth, static_cast<double **>(m.m));
    check_regular(name, Access::write);
    mat_wav_write(name.c_str(), static_cast<double **>(m.m), rate, depth);
  } else {
    OwnedMat m(imat_new(idx_t(s.channels), idx_t(s.length)));
    if (!m.m) throw std::bad_alloc();
    int **im = static_cast<int **>(m.m);
    with_integer_type(a.dtype(), [&](auto zero) { integer_samples<decltype(zero)>(a, s, depth, im); });
    check_regular(name, Access::write);
    imat_wav_write(name.c_str(), im, rate, depth);
  }
  flush_warnings();
}

}  // namespace

void bind_wav_files(py::module_ &m) {
  m.def("read_wav", &read_wav, py::arg("path"), py::arg("layout") = "channels",
        R"doc(Reads a PCM WAV file: (samples, sampling rate, bits per sample).

layout="channels" (the default): float64, channels x length, the sample
values unscaled (16 bits: -32768 .. 32767; 8 bits: -128 .. 127).
layout="frames": as scipy.io.wavfile.read gives them, (frames, channels)
(1-D for one channel) of the container integer: uint8 for up to 8 bits (the
stored bytes, unsigned, silence at 128), int16 for 9 to 16 bits, int32 for
17 to 32 bits, the sample at the top (a 24-bit sample s is s * 256).)doc");
  m.def("write_wav", &write_wav, py::arg("path"), py::arg("samples"), py::arg("rate"),
        py::arg("depth") = py::none(), py::arg("layout") = "channels",
        R"doc(Writes a PCM WAV file of `depth` bits per sample (1 .. 32).

samples: channels x length (layout="channels", the default) or
(frames, channels) (layout="frames"); 1-D is one channel.
Floats are full scale in [-1, 1], scaled by 2^(depth-1), rounded half away
from zero and clipped (1.0 is the largest sample); depth defaults to 16.
Integers carry sample values, written as they are: uint8 is 8-bit samples
as stored (unsigned, silence at 128); in the channels layout other integers
are signed sample values; in the frames layout int16 and int32 are the
container integers read_wav(layout="frames") gives (the sample at the top).
depth defaults to the integer's width (uint8 and int8 8, int16 16, int32 32,
wider 16). Values outside [-1, 1] or the depth's range, and a rate of 0 or
below, raise ValueError before the file is created.)doc");
}

}  // namespace zupy
