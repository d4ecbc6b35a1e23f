#include <gtest/gtest.h>

#include "platform/pixel_format.hpp"
#include "support/check_recorder.hpp"

using Sarn::PixelFormatTraits;
using Sarn::choose_pixel_format;

namespace {

PixelFormatTraits good() {
    PixelFormatTraits f;
    f.double_buffered = f.window_capable = f.rgba = f.accelerated = true;
    f.red_bits = f.green_bits = f.blue_bits = f.alpha_bits = 8;
    f.depth_bits = 24;
    f.stencil_bits = 8;
    return f;
}

}  // namespace

class PixelFormatChoice : public CheckedTest {};

TEST_F(PixelFormatChoice, EachCriterionRejectsAFormatOnItsOwn) {
    const std::vector<std::pair<const char*, void (*)(PixelFormatTraits&)>> faults = {
        {"single buffered", [](PixelFormatTraits& f) { f.double_buffered = false; }},
        {"no window", [](PixelFormatTraits& f) { f.window_capable = false; }},
        {"colour index", [](PixelFormatTraits& f) { f.rgba = false; }},
        {"slow", [](PixelFormatTraits& f) { f.accelerated = false; }},
        {"7 stencil bits", [](PixelFormatTraits& f) { f.stencil_bits = 7; }},
        {"16 depth bits", [](PixelFormatTraits& f) { f.depth_bits = 16; }},
        {"31 depth bits", [](PixelFormatTraits& f) { f.depth_bits = 31; }},
        {"no alpha", [](PixelFormatTraits& f) { f.alpha_bits = 0; }},
        {"5 red bits", [](PixelFormatTraits& f) { f.red_bits = 5; }},
        {"6 green bits", [](PixelFormatTraits& f) { f.green_bits = 6; }},
        {"5 blue bits", [](PixelFormatTraits& f) { f.blue_bits = 5; }},
    };
    for (const auto& [name, spoil] : faults) {
        SCOPED_TRACE(name);
        PixelFormatTraits bad = good();
        spoil(bad);
        // The spoilt format comes first; the good one behind it must be chosen.
        EXPECT_EQ(choose_pixel_format({bad, good()}), 1);
    }
    EXPECT_TRUE(checks().empty());
}

TEST_F(PixelFormatChoice, TakesTheFirstInServerOrderAndAcceptsWiderFormats) {
    PixelFormatTraits wide = good();
    wide.depth_bits = 32;
    wide.stencil_bits = 16;
    wide.red_bits = wide.green_bits = wide.blue_bits = 10;
    wide.alpha_bits = 2;  // not enough alpha
    PixelFormatTraits deep = good();
    deep.depth_bits = 32;
    EXPECT_EQ(choose_pixel_format({wide, deep, good()}), 1);
    EXPECT_TRUE(checks().empty());
}

TEST_F(PixelFormatChoice, WithoutAnyAlphaFallsBackToTheLastFormat) {
    PixelFormatTraits opaque = good();
    opaque.alpha_bits = 0;
    EXPECT_EQ(choose_pixel_format({opaque, opaque, opaque}), 2);
    EXPECT_EQ(checks(), std::vector<std::string>{
                            "No satisfactory pixel format could be found!  Choosing some random one."});
}

// Each trait read is a library call per configuration, and servers offer hundreds of them.
TEST_F(PixelFormatChoice, ReadsFormatsOnlyUntilTheChosenOne) {
    PixelFormatTraits opaque = good();
    opaque.alpha_bits = 0;
    const std::vector<PixelFormatTraits> formats = {opaque, opaque, good(), good(), opaque};
    std::vector<int> read;
    const auto traits_at = [&](int index) {
        read.push_back(index);
        return formats[static_cast<std::size_t>(index)];
    };
    EXPECT_EQ(choose_pixel_format(static_cast<int>(formats.size()), traits_at), 2);
    EXPECT_EQ(read, (std::vector<int>{0, 1, 2}));

    // Without a satisfactory one every format is looked at before the fallback.
    read.clear();
    EXPECT_EQ(choose_pixel_format(2, traits_at), 1);
    EXPECT_EQ(read, (std::vector<int>{0, 1}));
    EXPECT_EQ(checks(), std::vector<std::string>{
                            "No satisfactory pixel format could be found!  Choosing some random one."});
}
