#include "Ico.h"

namespace iconconv {

namespace {

void PutLe16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    PutLe16(out, v & 0xFFFF);
    PutLe16(out, v >> 16);
}

std::vector<std::uint8_t> Dib(const Image& image) {
    const auto w = static_cast<std::uint32_t>(image.width);
    const auto h = static_cast<std::uint32_t>(image.height);
    const std::uint32_t maskStride = (w + 31) / 32 * 4;

    std::vector<std::uint8_t> dib;
    PutLe32(dib, 40); // BITMAPINFOHEADER
    PutLe32(dib, w);
    PutLe32(dib, 2 * h); // colour bitmap and mask stacked
    PutLe16(dib, 1);     // planes
    PutLe16(dib, 32);    // bits per pixel
    PutLe32(dib, 0);     // BI_RGB
    PutLe32(dib, 4 * w * h + maskStride * h);
    for (int k = 0; k < 4; ++k)
        PutLe32(dib, 0); // resolution, palette sizes

    // Bitmap rows run bottom to top.
    for (int y = image.height - 1; y >= 0; --y)
        for (int x = 0; x < image.width; ++x) {
            const Rgba& p = image.at(x, y);
            if (p.a == 0)
                dib.insert(dib.end(), {0, 0, 0, 0});
            else
                dib.insert(dib.end(), {p.b, p.g, p.r, p.a});
        }
    for (int y = image.height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(maskStride, 0);
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y).a == 0)
                row[static_cast<std::size_t>(x) / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        dib.insert(dib.end(), row.begin(), row.end());
    }
    return dib;
}

} // namespace

std::vector<std::uint8_t> EncodeIco(const std::vector<Image>& images) {
    if (images.empty() || images.size() > 0xFFFF)
        throw Error("an icon file holds 1 to 65535 images");
    std::vector<std::vector<std::uint8_t>> dibs;
    for (const Image& image : images) {
        if (image.width < 1 || image.width > 256 || image.height < 1 || image.height > 256)
            throw Error("icon images are 1 to 256 pixels a side, not " +
                        std::to_string(image.width) + "x" + std::to_string(image.height));
        dibs.push_back(Dib(image));
    }

    std::vector<std::uint8_t> ico;
    PutLe16(ico, 0);
    PutLe16(ico, 1); // icon, not cursor
    PutLe16(ico, static_cast<std::uint32_t>(images.size()));
    auto offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        ico.push_back(static_cast<std::uint8_t>(images[i].width & 0xFF)); // 256 is written as 0
        ico.push_back(static_cast<std::uint8_t>(images[i].height & 0xFF));
        ico.push_back(0); // no palette
        ico.push_back(0);
        PutLe16(ico, 1);
        PutLe16(ico, 32);
        PutLe32(ico, static_cast<std::uint32_t>(dibs[i].size()));
        PutLe32(ico, offset);
        offset += static_cast<std::uint32_t>(dibs[i].size());
    }
    for (const auto& dib : dibs)
        ico.insert(ico.end(), dib.begin(), dib.end());
    return ico;
}

} // namespace iconconv
