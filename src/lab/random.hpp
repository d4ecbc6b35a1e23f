#pragma once

#include <cstdint>
#include <random>

namespace Lab {

// Uniform numbers from a fixed algorithm: std::mt19937's output sequence is fixed by the C++
// standard, but the library's distributions are not, so the mapping to [0, 1) is done here
// and the goal sets, and with them the tables, are the same with every standard library.
class LabRandom {
public:
    explicit LabRandom(std::uint32_t seed) : engine_(seed) {}

    // A double in [0, 1) with 53 random bits from two draws (27 and 26 bits).
    double uniform() {
        const std::uint64_t high = engine_() >> 5;
        const std::uint64_t low = engine_() >> 6;
        return static_cast<double>((high << 26) | low) * (1.0 / 9007199254740992.0);
    }
    // A double in [min, max).
    double uniform(double min, double max) { return min + (max - min) * uniform(); }

private:
    std::mt19937 engine_;
};

}  // namespace Lab
