#pragma once

#include "fs/icons/image.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lockstep {

// An image's PNG file made in pieces that threads can compress at the same
// time: each piece is a band of rows, filtered (Paeth) and deflated (level 6)
// on its own, and the pieces are joined into the one zlib stream that PNG
// readers expect (every piece but the last ends with a sync point rather than
// the end of the stream; the Adler-32 of the whole is put together from the
// pieces'). How an image is cut depends on its size alone, so the same image
// always gives the same bytes, whichever threads compress which piece.
class PngEncoder {
public:
    // Rows of filtered data a piece holds at most, in bytes; below that an
    // image is one piece, and its file is byte for byte what a single
    // compression of all its rows gives.
    static constexpr size_t pieceBytes = size_t{1} << 20;

    // `pieces` 0 chooses by size; the image must outlive the encoder.
    explicit PngEncoder(const Image& image, size_t pieces = 0);

    size_t pieces() const { return _pieces.size(); }
    // Compresses piece `index`; distinct pieces may be compressed on
    // different threads at once. Throws lockstep::Error or std::bad_alloc.
    void compressPiece(size_t index);
    // The file, once every piece is compressed.
    std::string file() const;

private:
    struct Piece {
        size_t firstRow = 0;
        size_t endRow = 0;
        std::vector<uint8_t> deflated;
        uint32_t adler = 1;
        size_t filteredSize = 0;
    };
    const Image& _image;
    std::vector<Piece> _pieces;
};

}  // namespace lockstep
