#include "fs/icons/png_encoder.h"

#include "error.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

namespace lockstep {

namespace {

// The PNG colour type of an image of 8-bit samples with `channels` channels.
uint8_t pngColourType(int channels)
{
    switch (channels) {
    case 1:
        return 0;  // grey
    case 2:
        return 4;  // grey and alpha
    case 3:
        return 2;  // RGB
    default:
        return 6;  // RGBA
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
    thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor{
        libdeflate_alloc_compressor(6)};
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
    throw Error("cannot compress an image of " + std::to_string(image.width()) + " x " + std::to_string(image.height())
                + " pixels");
}

// Turns a complete raw deflate stream into one that goes on: the last block
// is no longer marked final, and an empty stored block brings the stream to
// a byte boundary, where the next piece's stream can begin. The compressor
// does not say where its last block starts, so the blocks are walked.
void makeContinuable(std::vector<uint8_t>& stream, const Image& image)
{
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK)
        throw std::bad_alloc();
    z.next_in = stream.data();
    z.avail_in = static_cast<uInt>(stream.size());
    size_t lastBlockBit = 0;
    size_t endBit = 0;
    std::unique_ptr<uint8_t[]> sink(new uint8_t[size_t{1} << 16]);
    for (;;) {
        z.next_out = sink.get();
        z.avail_out = 1u << 16;
        const int result = inflate(&z, Z_BLOCK);
        const size_t bit = static_cast<size_t>(z.total_in) * 8 - static_cast<size_t>(z.data_type & 7);
        if (result == Z_STREAM_END)
            break;
        if (result != Z_OK) {
            inflateEnd(&z);
            failCompressing(image);
        }
        // At the end of a block: the next one starts here, or the stream ends.
        if ((z.data_type & 128) && (z.data_type & 64))
            endBit = bit;
        else if (z.data_type & 128)
            lastBlockBit = bit;
    }
    inflateEnd(&z);
    if (endBit == 0)
        failCompressing(image);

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
            out[i] = static_cast<uint8_t>(row[i] - paethPredictor(row[i - bytesPerPixel], up[i], up[i - bytesPerPixel]));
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
