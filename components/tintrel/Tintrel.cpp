// The colour-correction library. Mode 0 takes the mean colour of one reference region of a
// scanned page and corrects the whole page by one gain per channel, worked in linear light so
// that the gain means the same on bright paper and dark print: region A's colour becomes
// white, region B's becomes a neutral grey of its own brightness. Everything else is refused.
#include "tintrel/TintrelRequest.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

using namespace tintrel;

// A reference darker than this (linear luminance) is print or shadow, not paper.
constexpr double kMinPaperLuminance = 0.1;
// A reference whose weakest channel is below this share of its strongest is a coloured area.
constexpr double kMinPaperChannelRatio = 0.25;

template <typename T> T Read(const unsigned char* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

double ToLinear(double encoded)
{
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

unsigned char ToEncodedByte(double linear)
{
    linear = std::clamp(linear, 0.0, 1.0);
    const double encoded = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
    return static_cast<unsigned char>(std::lround(std::clamp(encoded, 0.0, 1.0) * 255.0));
}

struct Span {
    unsigned char* data = nullptr;
    std::uint64_t size = 0;
};

class Request {
public:
    explicit Request(const unsigned char* bytes) : m_bytes(bytes) {}

    bool ReadTable(std::size_t requestSize)
    {
        std::memcpy(&m_table, m_bytes + requestSize, sizeof m_table);
        return m_table.magic == kTableMagic && m_table.count <= kMaxBuffers;
    }
    int BitsPerPixel() const { return static_cast<int>(m_table.bitsPerPixel); }
    std::int32_t Word(std::size_t offset) const { return Read<std::int32_t>(m_bytes + offset); }
    Span Resolve(std::size_t offset) const
    {
        const std::uint32_t token = Read<std::uint32_t>(m_bytes + offset);
        if (token == NO_BUFFER || token > m_table.count)
            return {};
        const Buffer& buffer = m_table.buffers[token - 1];
        return {reinterpret_cast<unsigned char*>(static_cast<std::uintptr_t>(buffer.address)), buffer.size};
    }

private:
    const unsigned char* m_bytes;
    TokenTable m_table;
};

struct Region {
    std::int32_t left, top, right, bottom;
    std::int32_t kind;
};

// The first region A or B of the entries, in the order the program built them.
bool FindReference(const Span& entries, std::int32_t count, Region& out)
{
    if (count < 0 || !entries.data || static_cast<std::uint64_t>(count) > entries.size / kRegionEntrySize)
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        const unsigned char* e = entries.data + std::size_t(i) * kRegionEntrySize;
        const std::int32_t kind = Read<std::int32_t>(e + 20);
        if (kind == REGION_A || kind == REGION_B) {
            out = {Read<std::int32_t>(e), Read<std::int32_t>(e + 4), Read<std::int32_t>(e + 8), Read<std::int32_t>(e + 12),
                   kind};
            return true;
        }
    }
    return false;
}

int CorrectByReference(const Request& request)
{
    const int bpp = request.BitsPerPixel();
    if (bpp <= 8)
        return NO_COLOUR_PIXELS;
    if (bpp != 24 && bpp != 32)
        return NO_COLOUR_PIXELS;
    const std::int64_t width = request.Word(4), height = request.Word(8), stride = request.Word(12);
    const Span source = request.Resolve(24), result = request.Resolve(28);
    const std::int64_t pixelBytes = bpp / 8;
    if (width <= 0 || height <= 0 || stride < width * pixelBytes || !source.data || !result.data)
        return BAD_REQUEST;
    const auto needed = static_cast<std::uint64_t>(stride * height);
    if (needed > source.size || needed > result.size)
        return BAD_REQUEST;

    Region ref{};
    if (!FindReference(request.Resolve(36), request.Word(40), ref))
        return NO_REFERENCE;
    // Image rows run top-down; the pixels are stored bottom-up.
    const std::int64_t left = std::max<std::int64_t>(ref.left, 0), right = std::min<std::int64_t>(ref.right, width);
    const std::int64_t top = std::max<std::int64_t>(ref.top, 0), bottom = std::min<std::int64_t>(ref.bottom, height);
    if (left >= right || top >= bottom)
        return NO_REFERENCE;

    std::array<double, 256> linear{};
    for (int v = 0; v < 256; ++v)
        linear[std::size_t(v)] = ToLinear(v / 255.0);
    double sum[3] = {0, 0, 0}; // blue, green, red
    for (std::int64_t y = top; y < bottom; ++y) {
        const unsigned char* row = source.data + (height - 1 - y) * stride;
        for (std::int64_t x = left; x < right; ++x)
            for (int c = 0; c < 3; ++c)
                sum[c] += linear[row[x * pixelBytes + c]];
    }
    const double n = double(right - left) * double(bottom - top);
    const double mean[3] = {sum[0] / n, sum[1] / n, sum[2] / n};
    const double luminance = 0.0722 * mean[0] + 0.7152 * mean[1] + 0.2126 * mean[2];
    const double strongest = std::max({mean[0], mean[1], mean[2]});
    const double weakest = std::min({mean[0], mean[1], mean[2]});
    if (luminance < kMinPaperLuminance || weakest < kMinPaperChannelRatio * strongest)
        return NOT_PAPER;

    const double target = ref.kind == REGION_A ? 1.0 : luminance;
    std::array<std::array<unsigned char, 256>, 3> tables{};
    for (int c = 0; c < 3; ++c) {
        const double gain = target / mean[c];
        for (int v = 0; v < 256; ++v)
            tables[std::size_t(c)][std::size_t(v)] = ToEncodedByte(linear[std::size_t(v)] * gain);
    }
    for (std::int64_t y = 0; y < height; ++y) {
        const unsigned char* in = source.data + y * stride;
        unsigned char* out = result.data + y * stride;
        for (std::int64_t x = 0; x < width; ++x) {
            const unsigned char* p = in + x * pixelBytes;
            unsigned char* q = out + x * pixelBytes;
            for (int c = 0; c < 3; ++c)
                q[c] = tables[std::size_t(c)][p[c]];
            if (pixelBytes == 4)
                q[3] = p[3];
        }
    }
    return OK;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int tintrel_entry1(int mode, void* request, int /*argument*/)
{
    if (!request)
        return BAD_REQUEST;
    const auto* bytes = static_cast<const unsigned char*>(request);
    const auto size = Read<std::uint32_t>(bytes);
    if (size != kRequestSizeWithRegions && size != kRequestSizeWithList)
        return BAD_REQUEST;
    if (mode != 0)
        return UNSUPPORTED_MODE;
    if (size != kRequestSizeWithRegions)
        return BAD_REQUEST;
    Request parsed(bytes);
    if (!parsed.ReadTable(size))
        return BAD_REQUEST;
    return CorrectByReference(parsed);
}
