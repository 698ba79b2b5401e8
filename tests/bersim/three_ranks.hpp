// A batch of frames shared by three "ranks", for the tests: what bersim's
// ranks find when each computes every third frame of the batch on workers
// of its own, summed as bersim sums them.
#pragma once

#include <cstdint>
#include <vector>

namespace bersim_test {

// The frames first .. first + count - 1 of a point, rank r (of 3) taking
// those with (i - first) % 3 == r on ws[r] and ws[(r + 1) % 3]; run is
// bersim::run_frames or bersim::run_turbo_frames.
template <class Worker, class Run>
std::vector<std::uint32_t> on_three_ranks(const std::vector<Worker *> &ws, Run run, std::uint32_t seed, double ebn0,
                                          double sigma, std::uint64_t first, std::uint64_t count) {
  std::vector<std::uint32_t> sum(count, 0);
  for (unsigned rank = 0; rank < 3; ++rank) {
    std::vector<Worker *> two{ws[rank], ws[(rank + 1) % 3]};
    std::vector<std::uint32_t> part(count, 0);
    run(two, seed, ebn0, sigma, first, count, rank, 3, part);
    for (std::size_t i = 0; i < count; ++i) sum[i] += part[i];
  }
  return sum;
}

}  // namespace bersim_test
