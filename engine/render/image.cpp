#include "engine/render/image.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

namespace pp {

namespace {

std::array<std::uint32_t, 256> make_crc_table() {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        t[n] = c;
    }
    return t;
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t n, std::uint32_t crc = 0xFFFFFFFFu) {
    static const auto table = make_crc_table();
    for (std::size_t i = 0; i < n; ++i) {
        crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    }
    return crc;
}

void put_be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

std::uint32_t get_be32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

void chunk(std::vector<std::uint8_t>& out, const char type[5], const std::vector<std::uint8_t>& data) {
    put_be32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_be32(out, crc32(&out[start], out.size() - start) ^ 0xFFFFFFFFu);
}

constexpr std::uint8_t k_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

}  // namespace

bool write_png(const std::filesystem::path& path, const RgbaImage& image, std::string* error) {
    if (image.empty() || image.pixels.size() < static_cast<std::size_t>(image.width) *
                                                   static_cast<std::size_t>(image.height) * 4) {
        if (error) {
            *error = "empty picture";
        }
        return false;
    }
    const auto w = static_cast<std::size_t>(image.width);
    const auto h = static_cast<std::size_t>(image.height);
    std::vector<std::uint8_t> raw;
    raw.reserve(h * (w * 4 + 1));
    for (std::size_t y = 0; y < h; ++y) {
        raw.push_back(0);  // no filter
        const std::uint8_t* row = &image.pixels[y * w * 4];
        raw.insert(raw.end(), row, row + w * 4);
    }
    std::vector<std::uint8_t> z{0x78, 0x01};
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const std::uint8_t v : raw) {
        a = (a + v) % 65521u;
        b = (b + a) % 65521u;
    }
    for (std::size_t pos = 0; pos < raw.size() || pos == 0;) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        const bool last = pos + n >= raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(n & 0xFF));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        z.push_back(static_cast<std::uint8_t>(~n & 0xFF));
        z.push_back(static_cast<std::uint8_t>((~n >> 8) & 0xFF));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
                 raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
        if (last) {
            break;
        }
    }
    put_be32(z, (b << 16) | a);

    std::vector<std::uint8_t> out(std::begin(k_signature), std::end(k_signature));
    std::vector<std::uint8_t> ihdr;
    put_be32(ihdr, static_cast<std::uint32_t>(w));
    put_be32(ihdr, static_cast<std::uint32_t>(h));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});

    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) {
        if (error) {
            *error = "cannot open " + path.string() + " for writing";
        }
        return false;
    }
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!f) {
        if (error) {
            *error = "cannot write " + path.string();
        }
        return false;
    }
    return true;
}

RgbaImage read_png(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    RgbaImage img;
    if (data.size() < 8 || !std::equal(std::begin(k_signature), std::end(k_signature), data.begin())) {
        return img;
    }
    std::vector<std::uint8_t> z;
    std::size_t p = 8;
    while (p + 12 <= data.size()) {
        const std::uint32_t len = get_be32(&data[p]);
        const std::string type(reinterpret_cast<const char*>(&data[p + 4]), 4);
        if (p + 12 + len > data.size()) {
            return {};
        }
        const std::uint8_t* body = &data[p + 8];
        if (type == "IHDR" && len >= 13) {
            img.width = static_cast<int>(get_be32(body));
            img.height = static_cast<int>(get_be32(body + 4));
            if (body[8] != 8 || body[9] != 6) {
                return {};
            }
        } else if (type == "IDAT") {
            z.insert(z.end(), body, body + len);
        }
        p += 12 + len;
    }
    if (img.width <= 0 || img.height <= 0 || z.size() < 2) {
        return {};
    }
    std::vector<std::uint8_t> raw;
    std::size_t q = 2;
    while (q + 5 <= z.size()) {
        const std::uint8_t header = z[q];
        if ((header & 0x06) != 0) {
            return {};  // compressed blocks: not ours
        }
        const std::size_t n = static_cast<std::size_t>(z[q + 1]) | (static_cast<std::size_t>(z[q + 2]) << 8);
        q += 5;
        if (q + n > z.size()) {
            return {};
        }
        raw.insert(raw.end(), z.begin() + static_cast<std::ptrdiff_t>(q),
                   z.begin() + static_cast<std::ptrdiff_t>(q + n));
        q += n;
        if (header & 1) {
            break;
        }
    }
    const auto w = static_cast<std::size_t>(img.width);
    const auto h = static_cast<std::size_t>(img.height);
    if (raw.size() < h * (w * 4 + 1)) {
        return {};
    }
    img.pixels.resize(w * h * 4);
    for (std::size_t y = 0; y < h; ++y) {
        if (raw[y * (w * 4 + 1)] != 0) {
            return {};
        }
        std::copy_n(&raw[y * (w * 4 + 1) + 1], w * 4, &img.pixels[y * w * 4]);
    }
    return img;
}

}  // namespace pp
