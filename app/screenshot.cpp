#include "app/screenshot.h"

#include <zlib.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace pp {

namespace {

constexpr std::array<std::uint8_t, 8> k_signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

std::uint32_t get32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    put32(out, static_cast<std::uint32_t>(crc));
}

int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) {
        return a;
    }
    return pb <= pc ? b : c;
}

}  // namespace

bool write_png(const std::string& path, const Picture& pic, std::string& error) {
    if (pic.width <= 0 || pic.height <= 0 ||
        pic.rgba.size() != static_cast<std::size_t>(pic.width) * static_cast<std::size_t>(pic.height) * 4) {
        error = "the picture is empty";
        return false;
    }
    const std::size_t stride = static_cast<std::size_t>(pic.width) * 4;
    std::vector<std::uint8_t> raw;
    raw.reserve((stride + 1) * static_cast<std::size_t>(pic.height));
    for (int y = 0; y < pic.height; ++y) {
        // The "up" filter: neighbouring rows of a game picture are mostly alike.
        raw.push_back(y == 0 ? 0 : 2);
        const std::uint8_t* row = pic.rgba.data() + static_cast<std::size_t>(y) * stride;
        for (std::size_t i = 0; i < stride; ++i) {
            raw.push_back(y == 0 ? row[i] : static_cast<std::uint8_t>(row[i] - row[i - stride]));
        }
    }
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) {
        error = "cannot compress the picture";
        return false;
    }
    packed.resize(packed_size);
    std::vector<std::uint8_t> file(k_signature.begin(), k_signature.end());
    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(pic.width));
    put32(header, static_cast<std::uint32_t>(pic.height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, standard filters, no interlace
    chunk(file, "IHDR", header);
    chunk(file, "IDAT", packed);
    chunk(file, "IEND", {});
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    out.close();
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool read_png(const std::string& path, Picture& pic, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    if (file.size() < 8 || !std::equal(k_signature.begin(), k_signature.end(), file.begin())) {
        error = path + " is not a PNG";
        return false;
    }
    std::size_t pos = 8;
    int channels = 0;
    std::vector<std::uint8_t> packed;
    pic = Picture{};
    while (pos + 12 <= file.size()) {
        const std::uint32_t len = get32(&file[pos]);
        if (pos + 12 + len > file.size()) {
            break;
        }
        const std::string type(reinterpret_cast<const char*>(&file[pos + 4]), 4);
        const std::uint8_t* data = &file[pos + 8];
        if (type == "IHDR" && len >= 13) {
            pic.width = static_cast<int>(get32(data));
            pic.height = static_cast<int>(get32(data + 4));
            if (data[8] != 8 || (data[9] != 6 && data[9] != 2) || data[12] != 0) {
                error = path + ": only 8-bit RGB or RGBA pictures without interlacing are read";
                return false;
            }
            channels = data[9] == 6 ? 4 : 3;
        } else if (type == "IDAT") {
            packed.insert(packed.end(), data, data + len);
        } else if (type == "IEND") {
            break;
        }
        pos += 12 + len;
    }
    if (channels == 0 || pic.width <= 0 || pic.height <= 0 || pic.width > 16384 || pic.height > 16384) {
        error = path + " has no usable header";
        return false;
    }
    const std::size_t stride = static_cast<std::size_t>(pic.width) * static_cast<std::size_t>(channels);
    std::vector<std::uint8_t> raw((stride + 1) * static_cast<std::size_t>(pic.height));
    uLongf raw_size = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &raw_size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
        raw_size != raw.size()) {
        error = path + " has damaged picture data";
        return false;
    }
    std::vector<std::uint8_t> rows(stride * static_cast<std::size_t>(pic.height));
    const auto bpp = static_cast<std::size_t>(channels);
    for (std::size_t y = 0; y < static_cast<std::size_t>(pic.height); ++y) {
        const std::uint8_t filter = raw[y * (stride + 1)];
        const std::uint8_t* src = &raw[y * (stride + 1) + 1];
        std::uint8_t* dst = &rows[y * stride];
        const std::uint8_t* prev = y > 0 ? &rows[(y - 1) * stride] : nullptr;
        for (std::size_t i = 0; i < stride; ++i) {
            const int a = i >= bpp ? dst[i - bpp] : 0;
            const int b = prev ? prev[i] : 0;
            const int c = prev && i >= bpp ? prev[i - bpp] : 0;
            int v = src[i];
            switch (filter) {
                case 0:
                    break;
                case 1:
                    v += a;
                    break;
                case 2:
                    v += b;
                    break;
                case 3:
                    v += (a + b) / 2;
                    break;
                case 4:
                    v += paeth(a, b, c);
                    break;
                default:
                    error = path + " uses an unknown row filter";
                    return false;
            }
            dst[i] = static_cast<std::uint8_t>(v);
        }
    }
    pic.rgba.resize(static_cast<std::size_t>(pic.width) * static_cast<std::size_t>(pic.height) * 4);
    for (std::size_t p = 0; p < static_cast<std::size_t>(pic.width) * static_cast<std::size_t>(pic.height);
         ++p) {
        for (std::size_t k = 0; k < 4; ++k) {
            pic.rgba[p * 4 + k] = k < bpp ? rows[p * bpp + k] : 255;
        }
    }
    return true;
}

}  // namespace pp
