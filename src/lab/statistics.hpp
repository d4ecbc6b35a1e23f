#pragma once

#include <utility>
#include <vector>

namespace Lab {

// The p-th percentile (p in [0, 100]) by linear interpolation between the order statistics
// (rank p/100 * (n - 1), numpy's default), so the 50th is the usual median. NaN for no values.
double percentile(std::vector<double> values, double p);
inline double median(std::vector<double> values) { return percentile(std::move(values), 50.0); }
// The arithmetic mean; NaN for no values.
double mean(const std::vector<double>& values);

}  // namespace Lab
