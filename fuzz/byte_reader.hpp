#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Reads typed values from the front of a fuzzer's input. Once the input runs out every read
// gives zero, so a short input is still a valid (if dull) case. Our own reader rather than
// libFuzzer's FuzzedDataProvider: the targets also build with g++ for the replay tests.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return size_ == 0; }
    std::size_t remaining() const { return size_; }

    template <typename T>
    T take() {
        T value{};
        const std::size_t n = sizeof(T) < size_ ? sizeof(T) : size_;
        std::memcpy(&value, data_, n);
        data_ += n;
        size_ -= n;
        return value;
    }

    // A value in [lo, hi]; the modulo bias does not matter to a fuzzer.
    std::int64_t in_range(std::int64_t lo, std::int64_t hi) {
        const std::uint64_t span = static_cast<std::uint64_t>(hi - lo) + 1;
        const std::uint64_t raw = take<std::uint32_t>();
        return lo + static_cast<std::int64_t>(span == 0 ? raw : raw % span);
    }

    // A float in [lo, hi], reached with 16 bits of resolution plus the two ends exactly.
    float in_float_range(float lo, float hi) {
        const std::uint16_t raw = take<std::uint16_t>();
        if (raw == 0) return lo;
        if (raw == 0xFFFF) return hi;
        return lo + (hi - lo) * (static_cast<float>(raw) / 65535.0f);
    }

    bool flag() { return (take<std::uint8_t>() & 1) != 0; }

    // Up to `max` bytes, the length taken from the input first.
    std::string text(std::size_t max) {
        std::size_t n = static_cast<std::size_t>(in_range(0, static_cast<std::int64_t>(max)));
        if (n > size_) n = size_;
        std::string out(reinterpret_cast<const char*>(data_), n);
        data_ += n;
        size_ -= n;
        return out;
    }

    std::string rest() {
        std::string out(reinterpret_cast<const char*>(data_), size_);
        data_ += size_;
        size_ = 0;
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// A broken property of the code under test: say which and abort, so libFuzzer keeps the input.
#define FUZZ_EXPECT(condition)                                                                  \
    do {                                                                                        \
        if (!(condition)) {                                                                     \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)
