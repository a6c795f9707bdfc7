#include "fs/icons/png_encoder.h"

#include "error.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <utility>

namespace lockstep {

namespace {

// The PNG colour type of an image of 8-bit samples with `channels` channels.
uint8_t pngColourType(int channels)
{
    switch (channels) {
    case 1: return 0;   // grey
    case 2: return 4;   // grey and alpha
    case 3: return 2;   // RGB
    default: return 6;  // RGBA
    }
}

void appendBigEndian(std::string& out, uint32_t value)
{
    out.push_back(static_cast<char>(value >> 24));
    out.push_back(static_cast<char>(value >> 16));
    out.push_back(static_cast<char>(value >> 8));
    out.push_back(static_cast<char>(value));
}

void appendChunk(std::string& out, const char type[4], const uint8_t* data, size_t size)
{
    appendBigEndian(out, static_cast<uint32_t>(size));
    const size_t typeAt = out.size();
    out.append(type, 4);
    if (size > 0)
        out.append(reinterpret_cast<const char*>(data), size);
    const uint32_t crc = libdeflate_crc32(0, out.data() + typeAt, 4 + size);
    appendBigEndian(out, crc);
}

uint8_t paethPredictor(int left, int up, int upLeft)
{
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft)
        return static_cast<uint8_t>(left);
    if (toUp <= toUpLeft)
        return static_cast<uint8_t>(up);
    return static_cast<uint8_t>(upLeft);
}

struct CompressorDeleter {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

// One compressor per thread: it is large to set up and not safe to share.
libdeflate_compressor& levelSixCompressor()
{
    thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor{libdeflate_alloc_compressor(6)};
    if (!compressor)
        throw std::bad_alloc();
    return *compressor;
}

// Buffer `which` of this thread, at least `size` bytes long.
std::vector<uint8_t>& scratch(size_t which, size_t size)
{
    thread_local std::vector<uint8_t> buffers[2];
    std::vector<uint8_t>& buffer = buffers[which];
    if (buffer.size() < size)
        buffer.resize(size);
    return buffer;
}

[[noreturn]] void failCompressing(const Image& image)
{
    throw Error("cannot compress an image of " + std::to_string(image.width()) + " x " +
                std::to_string(image.height()) + " pixels");
}

// Reads a raw deflate stream bit by bit, least significant bit first, as
// deflate packs them. Reads past the end give zeros and are caught by the
// caller's checks of the position.
class BitReader {
public:
    BitReader(const uint8_t* data, size_t size) : _data(data), _size(size) {}

    size_t position() const { return _bit; }
    bool overrun() const { return _bit > _size * 8; }

    // The next `count` bits (at most 32), not consumed.
    uint32_t peek(unsigned count) const
    {
        const size_t byte = _bit / 8;
        uint64_t window = 0;
        if (std::endian::native == std::endian::little && byte + 8 <= _size) {
            std::memcpy(&window, _data + byte, 8);
        } else {
            for (size_t i = 0; byte + i < _size && i < 8; ++i)
                window |= uint64_t{_data[byte + i]} << (8 * i);
        }
        return static_cast<uint32_t>((window >> (_bit % 8)) & ((uint64_t{1} << count) - 1));
    }
    void skip(size_t count) { _bit += count; }
    uint32_t take(unsigned count)
    {
        const uint32_t value = peek(count);
        _bit += count;
        return value;
    }
    void skipToByte() { _bit = (_bit + 7) / 8 * 8; }

private:
    const uint8_t* _data;
    size_t _size;
    size_t _bit = 0;
};

// A canonical Huffman code for finding where each symbol ends: a table of
// the first `fastBits` bits for the short codes, and the counts of each
// length for the longer ones, decoded a bit at a time.
class HuffmanCode {
public:
    static constexpr unsigned fastBits = 12;

    // False when the lengths make no valid code.
    bool build(const uint8_t* lengths, size_t count)
    {
        _counts.fill(0);
        for (size_t s = 0; s < count; ++s)
            ++_counts[lengths[s]];
        _counts[0] = 0;
        int left = 1;
        for (unsigned length = 1; length <= 15; ++length) {
            left = 2 * left - _counts[length];
            if (left < 0)
                return false;
        }
        std::array<uint16_t, 16> offsets{};
        for (unsigned length = 1; length < 15; ++length)
            offsets[length + 1] = static_cast<uint16_t>(offsets[length] + _counts[length]);
        _symbols.assign(count, 0);
        for (size_t s = 0; s < count; ++s) {
            if (lengths[s] != 0)
                _symbols[offsets[lengths[s]]++] = static_cast<uint16_t>(s);
        }
        // Codes of each length are consecutive numbers, in symbol order.
        _fast.fill(0);
        uint32_t code = 0;
        size_t index = 0;
        for (unsigned length = 1; length <= fastBits; ++length) {
            for (int i = 0; i < _counts[length]; ++i, ++code, ++index) {
                uint32_t reversed = 0;
                for (unsigned b = 0; b < length; ++b)
                    reversed |= ((code >> b) & 1u) << (length - 1 - b);
                for (uint32_t fill = reversed; fill < (1u << fastBits); fill += 1u << length)
                    _fast[fill] = static_cast<uint16_t>((_symbols[index] << 4) | length);
            }
            code <<= 1;
        }
        return true;
    }

    // The next symbol, or -1 where the bits are no code.
    int decode(BitReader& bits) const
    {
        const uint16_t entry = _fast[bits.peek(fastBits)];
        if (entry != 0) {
            bits.skip(entry & 15u);
            return entry >> 4;
        }
        // A longer code: one bit at a time, the first code of each length
        // being where the codes of the lengths before it end.
        int code = 0;
        int first = 0;
        int index = 0;
        for (unsigned length = 1; length <= 15; ++length) {
            code |= static_cast<int>(bits.take(1));
            const int count = _counts[length];
            if (code - first < count)
                return _symbols[static_cast<size_t>(index + code - first)];
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return -1;
    }

private:
    std::array<int, 16> _counts{};
    std::vector<uint16_t> _symbols;
    std::array<uint16_t, size_t{1} << fastBits> _fast{};
};

constexpr uint8_t lengthExtraBits[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint8_t distanceExtraBits[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                           6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Skips the symbols of a compressed block up to and past its end of block.
bool skipCompressedBlock(BitReader& bits, const HuffmanCode& literals, const HuffmanCode& distances)
{
    for (;;) {
        if (bits.overrun())
            return false;
        const int symbol = literals.decode(bits);
        if (symbol < 256) {
            if (symbol < 0)
                return false;
            continue;
        }
        if (symbol == 256)
            return true;
        if (symbol > 285)
            return false;
        bits.skip(lengthExtraBits[symbol - 257]);
        const int distance = distances.decode(bits);
        if (distance < 0 || distance > 29)
            return false;
        bits.skip(distanceExtraBits[distance]);
    }
}

// Where the last block of a complete raw deflate stream begins and where
// the stream ends, in bits; nothing when the stream is not sound. The
// blocks' headers are read and their codes decoded only to find where each
// symbol ends: nothing is written out.
std::optional<std::pair<size_t, size_t>> lastBlockOf(const uint8_t* data, size_t size)
{
    static const HuffmanCode fixedLiterals = [] {
        uint8_t lengths[288];
        std::fill(lengths, lengths + 144, uint8_t{8});
        std::fill(lengths + 144, lengths + 256, uint8_t{9});
        std::fill(lengths + 256, lengths + 280, uint8_t{7});
        std::fill(lengths + 280, lengths + 288, uint8_t{8});
        HuffmanCode code;
        code.build(lengths, 288);
        return code;
    }();
    static const HuffmanCode fixedDistances = [] {
        uint8_t lengths[30];
        std::fill(lengths, lengths + 30, uint8_t{5});
        HuffmanCode code;
        code.build(lengths, 30);
        return code;
    }();

    BitReader bits(data, size);
    HuffmanCode literals;
    HuffmanCode distances;
    for (;;) {
        const size_t blockBit = bits.position();
        const uint32_t final = bits.take(1);
        const uint32_t type = bits.take(2);
        if (type == 0) {
            bits.skipToByte();
            const uint32_t length = bits.take(16);
            if ((bits.take(16) ^ length) != 0xffff)
                return std::nullopt;
            bits.skip(size_t{length} * 8);
        } else if (type == 1) {
            if (!skipCompressedBlock(bits, fixedLiterals, fixedDistances))
                return std::nullopt;
        } else if (type == 2) {
            const size_t literalCount = bits.take(5) + 257;
            const size_t distanceCount = bits.take(5) + 1;
            const size_t lengthCodeCount = bits.take(4) + 4;
            if (literalCount > 286 || distanceCount > 30)
                return std::nullopt;
            static constexpr uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
            uint8_t lengthCodeLengths[19] = {};
            for (size_t i = 0; i < lengthCodeCount; ++i)
                lengthCodeLengths[order[i]] = static_cast<uint8_t>(bits.take(3));
            HuffmanCode lengthCode;
            if (!lengthCode.build(lengthCodeLengths, 19))
                return std::nullopt;
            uint8_t lengths[286 + 30] = {};
            for (size_t i = 0; i < literalCount + distanceCount;) {
                const int symbol = lengthCode.decode(bits);
                if (symbol < 0 || bits.overrun())
                    return std::nullopt;
                if (symbol < 16) {
                    lengths[i++] = static_cast<uint8_t>(symbol);
                    continue;
                }
                size_t repeat = 0;
                uint8_t value = 0;
                if (symbol == 16) {
                    if (i == 0)
                        return std::nullopt;
                    value = lengths[i - 1];
                    repeat = 3 + bits.take(2);
                } else if (symbol == 17) {
                    repeat = 3 + bits.take(3);
                } else {
                    repeat = 11 + bits.take(7);
                }
                if (i + repeat > literalCount + distanceCount)
                    return std::nullopt;
                std::fill(lengths + i, lengths + i + repeat, value);
                i += repeat;
            }
            if (lengths[256] == 0 || !literals.build(lengths, literalCount) ||
                !distances.build(lengths + literalCount, distanceCount) ||
                !skipCompressedBlock(bits, literals, distances))
                return std::nullopt;
        } else {
            return std::nullopt;
        }
        if (bits.overrun())
            return std::nullopt;
        if (final)
            return std::make_pair(blockBit, bits.position());
    }
}

// Turns a complete raw deflate stream into one that goes on: the last block
// is no longer marked final, and an empty stored block brings the stream to
// a byte boundary, where the next piece's stream can begin. The compressor
// does not say where its last block starts, so the blocks are walked.
void makeContinuable(std::vector<uint8_t>& stream, const Image& image)
{
    const auto bounds = lastBlockOf(stream.data(), stream.size());
    if (!bounds)
        failCompressing(image);
    const auto [lastBlockBit, endBit] = *bounds;
    stream[lastBlockBit / 8] = static_cast<uint8_t>(stream[lastBlockBit / 8] & ~(1u << (lastBlockBit % 8)));
    stream.resize((endBit + 7) / 8);
    const unsigned used = static_cast<unsigned>(endBit % 8);
    if (used != 0)
        stream.back() = static_cast<uint8_t>(stream.back() & ((1u << used) - 1));
    // The stored block's three header bits (not final, type 0) are zeros:
    // they fit in what is left of the last byte, or take a new one; the
    // rest of that byte is padding.
    if (used == 0 || used > 5)
        stream.push_back(0);
    for (const uint8_t b : {0x00, 0x00, 0xff, 0xff})
        stream.push_back(b);
}

// Adler-32 of two pieces of data from the checksums of each and the length
// of the second.
uint32_t joinedAdler(uint32_t first, uint32_t second, size_t secondLength)
{
    return static_cast<uint32_t>(adler32_combine(first, second, static_cast<z_off_t>(secondLength)));
}

}  // namespace

PngEncoder::PngEncoder(const Image& image, size_t pieces) : _image(image)
{
    const size_t height = static_cast<size_t>(image.height());
    const size_t rowBytes = static_cast<size_t>(image.width()) * static_cast<size_t>(image.channels()) + 1;
    if (pieces == 0)
        pieces = (rowBytes * height + pieceBytes - 1) / pieceBytes;
    pieces = std::clamp<size_t>(pieces, 1, std::max<size_t>(height, 1));
    _pieces.resize(pieces);
    for (size_t i = 0; i < pieces; ++i) {
        _pieces[i].firstRow = height * i / pieces;
        _pieces[i].endRow = height * (i + 1) / pieces;
    }
}

void PngEncoder::compressPiece(size_t index)
{
    Piece& piece = _pieces.at(index);
    // Filtered data: each row is its filter type (4, Paeth) and the
    // differences to the Paeth prediction from left, up and upper left; the
    // first row of a piece looks up to the last row of the piece before.
    const size_t bytesPerPixel = static_cast<size_t>(_image.channels());
    const size_t rowBytes = static_cast<size_t>(_image.width()) * bytesPerPixel;
    const size_t rows = piece.endRow - piece.firstRow;
    const size_t filteredSize = (rowBytes + 1) * rows;
    // Every byte is written below before it is read. The buffers stay with
    // the thread for its next piece: fresh ones would cost a page fault per
    // page, every time.
    std::vector<uint8_t>& filteredBuffer = scratch(0, filteredSize);
    uint8_t* const filtered = filteredBuffer.data();
    const std::vector<uint8_t> zeros(rowBytes, 0);
    const uint8_t* samples = _image.samples().data();
    for (size_t y = piece.firstRow; y < piece.endRow; ++y) {
        const uint8_t* row = samples + rowBytes * y;
        const uint8_t* up = y == 0 ? zeros.data() : row - rowBytes;
        uint8_t* out = filtered + (rowBytes + 1) * (y - piece.firstRow);
        *out++ = 4;
        for (size_t i = 0; i < bytesPerPixel; ++i)
            out[i] = static_cast<uint8_t>(row[i] - paethPredictor(0, up[i], 0));
        for (size_t i = bytesPerPixel; i < rowBytes; ++i)
            out[i] =
                static_cast<uint8_t>(row[i] - paethPredictor(row[i - bytesPerPixel], up[i], up[i - bytesPerPixel]));
    }

    libdeflate_compressor& compressor = levelSixCompressor();
    std::vector<uint8_t>& out = scratch(1, libdeflate_deflate_compress_bound(&compressor, filteredSize));
    const size_t size = libdeflate_deflate_compress(&compressor, filtered, filteredSize, out.data(), out.size());
    if (size == 0)
        failCompressing(_image);
    // Room for the few bytes that make a piece continuable: growing would
    // copy the piece once more.
    std::vector<uint8_t> deflated;
    deflated.reserve(size + 8);
    deflated.assign(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(size));
    if (index + 1 < _pieces.size())
        makeContinuable(deflated, _image);
    piece.adler = libdeflate_adler32(1, filtered, filteredSize);
    piece.filteredSize = filteredSize;
    piece.deflated = std::move(deflated);
}

std::string PngEncoder::file() const
{
    uint8_t header[13] = {};
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<uint8_t>(static_cast<uint32_t>(_image.width()) >> (24 - 8 * i));
        header[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(_image.height()) >> (24 - 8 * i));
    }
    header[8] = 8;  // bits per sample
    header[9] = pngColourType(_image.channels());
    // compression 0 (deflate), filter method 0, interlace 0 (none)

    // The image data, one zlib stream: the header of a level 6 compression,
    // the pieces, the Adler-32 of all the filtered data. Written straight
    // into the file, whose checksum of the chunk is then taken in place: a
    // stream put together apart would be one more copy of the whole image.
    size_t streamSize = 2 + 4;
    for (const Piece& piece : _pieces)
        streamSize += piece.deflated.size();
    std::string png("\x89PNG\r\n\x1a\n", 8);
    png.reserve(8 + 25 + 12 + streamSize + 12);
    appendChunk(png, "IHDR", header, sizeof header);
    appendBigEndian(png, static_cast<uint32_t>(streamSize));
    const size_t typeAt = png.size();
    png.append("IDAT\x78\x9c", 6);
    uint32_t adler = 1;
    for (const Piece& piece : _pieces) {
        png.append(reinterpret_cast<const char*>(piece.deflated.data()), piece.deflated.size());
        adler = &piece == _pieces.data() ? piece.adler : joinedAdler(adler, piece.adler, piece.filteredSize);
    }
    appendBigEndian(png, adler);
    appendBigEndian(png, libdeflate_crc32(0, png.data() + typeAt, 4 + streamSize));
    appendChunk(png, "IEND", nullptr, 0);
    return png;
}

}  // namespace lockstep
