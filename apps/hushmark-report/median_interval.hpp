// How well a group's observers pin down its median threshold: a 95 %
// percentile bootstrap over observers.
//
// The observers are the unit of the experiment, not the accepted pictures:
// an observer who accepted a picture and subband three times counts once in
// a resample, with all three values. So each resample draws as many
// observers as there are, with replacement, pools the values of those drawn
// and takes their median (the summary's median, position (n - 1) / 2 of the
// sorted values); the interval runs from the 2.5 % to the 97.5 % point of
// the resampled medians, interpolated as the quartiles are.
//
// The draws come from MT19937 with a fixed seed, restarted for every group,
// so a report gives the same intervals every time and a group's interval
// does not depend on the other groups. With fewer than two observers there
// is no interval.
#pragma once

#include <cstdint>
#include <vector>

namespace hushmark_report {

constexpr int kBootstrapResamples = 10000;
constexpr std::uint32_t kBootstrapSeed = 20240601;

struct Interval {
  double low, high;  // NaN, NaN when there is no interval
};

// `observers` holds the values of each observer (NaN values are left out,
// and an observer with none does not count).
Interval median_interval(const std::vector<std::vector<double>> &observers);

}  // namespace hushmark_report
