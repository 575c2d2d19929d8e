/*
 * Checks that a picture survives a PNG file byte for byte, and that failed writes and reads show
 * in what the calls return.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/image.h"

namespace pp {
namespace {

TEST(PngTest, WrittenPicturesReadBackExactly) {
    RgbaImage img;
    img.width = 300;
    img.height = 250;  // more than one stored block
    // That is 300 * 250 * 4 = 300000 bytes; a stored block holds at most 65535, so the data needs
    // five.
    img.pixels.resize(static_cast<std::size_t>(img.width * img.height * 4));
    for (std::size_t i = 0; i < img.pixels.size(); ++i) {
        // The i / 13 term keeps the pattern from repeating every 256 bytes, so misplaced rows or
        // blocks show up.
        img.pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 13) & 0xFF);
    }
    const auto path = std::filesystem::temp_directory_path() / "pp_png_roundtrip.png";
    std::string err;
    ASSERT_TRUE(write_png(path, img, &err)) << err;
    const RgbaImage back = read_png(path);
    ASSERT_EQ(back.width, img.width);
    ASSERT_EQ(back.height, img.height);
    EXPECT_EQ(back.pixels, img.pixels);
    std::filesystem::remove(path);
}

TEST(PngTest, FailuresAreReportedNotHidden) {
    std::string err;
    EXPECT_FALSE(write_png("/nonexistent-folder/x.png", RgbaImage{1, 1, {0, 0, 0, 255}}, &err));
    EXPECT_FALSE(err.empty());
    EXPECT_FALSE(write_png(std::filesystem::temp_directory_path() / "empty.png", RgbaImage{}, &err));
    EXPECT_TRUE(read_png("/nonexistent-folder/x.png").empty());
}

}  // namespace
}  // namespace pp
