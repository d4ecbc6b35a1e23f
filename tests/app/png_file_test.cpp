// The PNG writer, checked by reading its files back with libpng's own reader.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/png_file.hpp"

namespace {

// The file's pixels as RGB, top row first, and its size; empty when libpng cannot read it.
std::vector<std::uint8_t> read_png(const std::string& path, int& width, int& height) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    std::vector<std::uint8_t> pixels;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return pixels;
    image.format = PNG_FORMAT_RGB;
    pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) pixels.clear();
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return pixels;
}

TEST(PngFileTest, ThePictureComesBackUprightWithItsColours) {
    // 3 x 2, bottom row first as OpenGL reads: bottom red, green, blue; top white, black, grey.
    const std::vector<std::uint8_t> rgba = {
        255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
        255, 255, 255, 255, 0, 0, 0, 255, 128, 128, 128, 0,
    };
    const std::string path = ::testing::TempDir() + "png_file_test.png";
    ASSERT_EQ(App::write_png(path, 3, 2, rgba), "");
    int width = 0, height = 0;
    const std::vector<std::uint8_t> rgb = read_png(path, width, height);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    // The file runs top row first; alpha is dropped whatever its value.
    const std::vector<std::uint8_t> expected = {255, 255, 255, 0, 0, 0, 128, 128, 128,
                                                255, 0, 0, 0, 255, 0, 0, 0, 255};
    EXPECT_EQ(rgb, expected);
    std::remove(path.c_str());
}

TEST(PngFileTest, FailuresSayWhichFileAndWhy) {
    const std::vector<std::uint8_t> one = {1, 2, 3, 4};
    const std::string missing = "/nonexistent-folder/shot.png";
    const std::string error = App::write_png(missing, 1, 1, one);
    EXPECT_EQ(error.rfind(missing + ": ", 0), 0u) << error;
    EXPECT_EQ(App::write_png("x.png", 0, 1, {}), "x.png: no picture to write (0 x 1)");
    EXPECT_EQ(App::write_png("x.png", 2, 1, one), "x.png: no picture to write (2 x 1)");
}

}  // namespace
