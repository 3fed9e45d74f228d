// iconconv's writers, checked by decoding what they wrote: the PNG through its chunks,
// CRCs, zlib stream and Adler-32, the icon file through its directory and bitmaps.

#include "Ico.h"
#include "Png.h"
#include "Xpm.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

using namespace iconconv;

namespace {

std::uint32_t Be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t{b.at(at)} << 24 | std::uint32_t{b.at(at + 1)} << 16 |
           std::uint32_t{b.at(at + 2)} << 8 | b.at(at + 3);
}
std::uint32_t Le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b.at(at) | std::uint32_t{b.at(at + 1)} << 8;
}
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return Le16(b, at) | Le16(b, at + 2) << 16;
}

// A reader for exactly what EncodePng writes: RGBA 8-bit, stored blocks, filter 0.
Image DecodePng(const std::vector<std::uint8_t>& png) {
    const std::vector<std::uint8_t> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));
    Image image;
    std::vector<std::uint8_t> zlib;
    std::size_t at = 8;
    std::string last;
    while (at < png.size()) {
        const std::uint32_t len = Be32(png, at);
        const std::string type(png.begin() + at + 4, png.begin() + at + 8);
        const std::span<const std::uint8_t> typeAndData(png.data() + at + 4, len + 4);
        EXPECT_EQ(Be32(png, at + 8 + len), Crc32(typeAndData)) << type;
        const std::vector<std::uint8_t> data(png.begin() + at + 8, png.begin() + at + 8 + len);
        if (type == "IHDR") {
            image.width = static_cast<int>(Be32(data, 0));
            image.height = static_cast<int>(Be32(data, 4));
            EXPECT_EQ(std::vector<std::uint8_t>(data.begin() + 8, data.end()),
                      (std::vector<std::uint8_t>{8, 6, 0, 0, 0}));
        } else if (type == "IDAT") {
            zlib.insert(zlib.end(), data.begin(), data.end());
        }
        last = type;
        at += 12 + len;
    }
    EXPECT_EQ(at, png.size());
    EXPECT_EQ(last, "IEND");

    EXPECT_EQ((zlib.at(0) << 8 | zlib.at(1)) % 31, 0); // zlib header check bits
    std::vector<std::uint8_t> raw;
    std::size_t z = 2;
    for (bool final = false; !final;) {
        final = (zlib.at(z) & 1) != 0;
        EXPECT_EQ(zlib.at(z) >> 1, 0) << "not a stored block";
        const std::uint32_t len = Le16(zlib, z + 1);
        EXPECT_EQ(len ^ Le16(zlib, z + 3), 0xFFFFu);
        raw.insert(raw.end(), zlib.begin() + z + 5, zlib.begin() + z + 5 + len);
        z += 5 + len;
    }
    EXPECT_EQ(Be32(zlib, z), Adler32(raw));
    EXPECT_EQ(z + 4, zlib.size());

    const std::size_t stride = 1 + 4 * static_cast<std::size_t>(image.width);
    EXPECT_EQ(raw.size(), stride * image.height);
    for (int y = 0; y < image.height; ++y) {
        EXPECT_EQ(raw.at(y * stride), 0) << "filter of row " << y;
        for (int x = 0; x < image.width; ++x) {
            const std::size_t p = y * stride + 1 + 4 * x;
            image.pixels.push_back(Rgba{raw.at(p), raw.at(p + 1), raw.at(p + 2), raw.at(p + 3)});
        }
    }
    return image;
}

std::vector<Image> DecodeIco(const std::vector<std::uint8_t>& ico) {
    EXPECT_EQ(Le16(ico, 0), 0u);
    EXPECT_EQ(Le16(ico, 2), 1u);
    std::vector<Image> images;
    for (std::uint32_t i = 0; i < Le16(ico, 4); ++i) {
        const std::size_t entry = 6 + 16 * i;
        Image image;
        image.width = ico.at(entry) == 0 ? 256 : ico.at(entry);
        image.height = ico.at(entry + 1) == 0 ? 256 : ico.at(entry + 1);
        EXPECT_EQ(Le16(ico, entry + 4), 1u);
        EXPECT_EQ(Le16(ico, entry + 6), 32u);
        const std::size_t size = Le32(ico, entry + 8), dib = Le32(ico, entry + 12);
        EXPECT_LE(dib + size, ico.size());
        EXPECT_EQ(Le32(ico, dib), 40u);
        EXPECT_EQ(static_cast<int>(Le32(ico, dib + 4)), image.width);
        EXPECT_EQ(static_cast<int>(Le32(ico, dib + 8)), 2 * image.height);
        EXPECT_EQ(Le16(ico, dib + 14), 32u);
        const std::size_t colour = dib + 40;
        const std::size_t mask = colour + 4 * static_cast<std::size_t>(image.width) * image.height;
        const std::size_t maskStride = (image.width + 31) / 32 * 4;
        EXPECT_EQ(mask + maskStride * image.height, dib + size);
        image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const std::size_t row = image.height - 1 - y;
                const std::size_t p = colour + 4 * (row * image.width + x);
                const bool clear =
                    (ico.at(mask + row * maskStride + x / 8) & (0x80 >> (x % 8))) != 0;
                const Rgba pixel{ico.at(p + 2), ico.at(p + 1), ico.at(p), ico.at(p + 3)};
                EXPECT_EQ(clear, pixel.a == 0) << "mask at " << x << "," << y;
                image.pixels[static_cast<std::size_t>(y) * image.width + x] = pixel;
            }
        images.push_back(image);
    }
    return images;
}

std::string ReadSource(const std::string& name) {
    std::ifstream in(std::string(TALLYFOLD_SOURCE_DIR) + "/app/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Image Gradient(int width, int height) {
    Image image{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.pixels.push_back(Rgba{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                        static_cast<std::uint8_t>(x ^ y),
                                        static_cast<std::uint8_t>((x + y) % 3 == 0 ? 0 : 255)});
    return image;
}

std::span<const std::uint8_t> Bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

} // namespace

TEST(IconConv, ChecksumsMatchTheirPublishedCheckValues) {
    EXPECT_EQ(Crc32(Bytes("123456789")), 0xCBF43926u);
    EXPECT_EQ(Crc32(Bytes("")), 0u);
    EXPECT_EQ(Adler32(Bytes("Wikipedia")), 0x11E60398u);
    EXPECT_EQ(Adler32(Bytes("")), 1u);
    // Long enough for both Adler-32 sums to wrap many times.
    std::vector<std::uint8_t> long_input(100000);
    for (std::size_t i = 0; i < long_input.size(); ++i)
        long_input[i] = static_cast<std::uint8_t>(i % 251);
    EXPECT_EQ(Adler32(long_input), 0x84CBA994u);
    EXPECT_EQ(Crc32(long_input), 0xB353B8FAu);
}

TEST(IconConv, ReadsTheProgramsIconImages) {
    const Image big = ReadXpm(ReadSource("MAINICON-32.xpm"));
    const Image small = ReadXpm(ReadSource("MAINICON-16.xpm"));
    ASSERT_EQ(big.width, 32);
    ASSERT_EQ(big.height, 32);
    ASSERT_EQ(small.width, 16);
    EXPECT_EQ(big.at(0, 0), (Rgba{0, 0, 0, 0}));          // "." None
    EXPECT_EQ(big.at(13, 1), (Rgba{0, 0, 0, 255}));       // "k" #000000
    EXPECT_EQ(big.at(14, 2), (Rgba{0, 0, 0x80, 255}));    // "n" the title bar
    EXPECT_EQ(big.at(2, 16), (Rgba{0xFF, 0xFF, 0, 255})); // "y" a folder
    EXPECT_EQ(small.at(14, 15), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(small.at(15, 15), (Rgba{0, 0, 0, 0}));
}

TEST(IconConv, PngDecodesToTheSamePixels) {
    const Image icon = ReadXpm(ReadSource("MAINICON-32.xpm"));
    // 256x256 RGBA needs several stored blocks of at most 65535 bytes.
    for (const Image& image : {icon, Gradient(1, 1), Gradient(256, 256), Gradient(7, 3)}) {
        const Image back = DecodePng(EncodePng(image));
        EXPECT_EQ(back.width, image.width);
        EXPECT_EQ(back.height, image.height);
        EXPECT_EQ(back.pixels, image.pixels) << image.width << "x" << image.height;
    }
}

TEST(IconConv, IcoHoldsEachImageInOrder) {
    const std::vector<Image> images{ReadXpm(ReadSource("MAINICON-32.xpm")),
                                    ReadXpm(ReadSource("MAINICON-16.xpm")), Gradient(256, 256),
                                    Gradient(33, 5)};
    const std::vector<Image> back = DecodeIco(EncodeIco(images));
    ASSERT_EQ(back.size(), images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        EXPECT_EQ(back[i].width, images[i].width);
        EXPECT_EQ(back[i].height, images[i].height);
        // Transparent pixels come back as all zero.
        std::vector<Rgba> expected = images[i].pixels;
        for (Rgba& p : expected)
            if (p.a == 0)
                p = Rgba{};
        EXPECT_EQ(back[i].pixels, expected) << "image " << i;
    }
    EXPECT_THROW(EncodeIco({Gradient(257, 1)}), Error);
    EXPECT_THROW(EncodeIco({}), Error);
}

TEST(IconConv, XpmVariantsAndFaults) {
    const Image two = ReadXpm(R"(/* XPM */ static const char* x[] = {
        "2 1 2 2", /* two characters a pixel */
        "a. c #F00", "b. m white c None",
        "b.a." };)");
    ASSERT_EQ(two.width, 2);
    EXPECT_EQ(two.at(0, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(two.at(1, 0), (Rgba{255, 0, 0, 255}));

    const char* const faults[] = {
        "",                                             // nothing
        R"("2 1 1 1", ". c #000000", ".")",             // short row
        R"("1 2 1 1", ". c #000000", ".")",             // missing row
        R"("1 1 1 1", ". c red", ".")",                 // named colour
        R"("1 1 1 1", ". c #00000G", ".")",             // bad hex
        R"("1 1 1 1", ". m black", ".")",               // no c key
        R"("1 1 1 1", ". c #000000", "x")",             // undefined colour
        R"("1 1 2 1", ". c #000000", ". c None", ".")", // colour twice
        R"("0 1 1 1", ". c #000000", "")",              // no width
        R"("1 1 1 1", ". c #000000", "..)",             // unterminated
    };
    for (const char* text : faults)
        EXPECT_THROW(ReadXpm(text), Error) << text;
}
