/*
 * Chooses which lines of a reduced block survive and stores them, as 16-bit words in a block
 * buffer or as bytes in a picture. A tile passes through KeptLines first and through Quartered for
 * quarter size; InBufferOrder comes last, ahead of a buffer write. WritePicture takes the lines in
 * the order they have in the tile.
 */
#include "conversion/dct/ReducedOutput.h"

#include "conversion/formatter/PictureStructure.h"

namespace conversion::dct {

bool NamesField(const CInverseDCT& settings) { return StoresOneField(settings.pictureStructure); }

// Anything but odd lines counts as 0, even a structure that names no field, which is why HasOutput
// asks NamesField as well.
int FieldParity(const CInverseDCT& settings) { return StoresOddLinesOnly(settings.pictureStructure) ? 1 : 0; }

Tile KeptLines(const Tile& block, const CInverseDCT& settings, const BlockJob& job) {
    return KeepsOneField(settings, job.fieldUnit) ? block.Field(FieldParity(settings)) : block;
}

Tile Quartered(const Tile& words, bool luma) {
    return luma ? words.MeanOfSquares(Ties::Down) : words.Field(0).EvenColumns();
}

Tile InBufferOrder(const Tile& tile, const CInverseDCT& settings, const BlockJob& job) {
    // A single kept field is in order already; sorting it again would split it into its own even
    // and odd lines.
    return KeepsOneField(settings, job.fieldUnit) ? tile : tile.FieldByField();
}

bool HasOutput(const CInverseDCT& settings, bool fieldUnit, bool expanded) {
    if (settings.dequantMode > DequantMode::Matrix || settings.outputLayout > OutputLayout::Planar) return false;
    return expanded || !KeepsOneField(settings, fieldUnit) || NamesField(settings);
}

bool FitsFieldPlanes(const CInverseDCT& settings, bool fieldUnit, bool expanded) {
    return settings.outputLayout != OutputLayout::Planar || settings.singleField || fieldUnit || expanded;
}

int32_t BufferWords::Get(int index) const {
    int16_t word = 0;
    std::memcpy(&word, bytes_ + index * sizeof word, sizeof word);
    return word;
}

void BufferWords::Put(int index, int32_t value) const {
    const int16_t word = Wrap16(value);
    std::memcpy(bytes_ + index * sizeof word, &word, sizeof word);
}

void BufferWords::WriteHalf(const Tile& tile) const {
    for (int y = 0; y < tile.Height(); ++y)
        for (int x = 0; x < kHalfSide; ++x) Put(kHalfSide * y + x, tile.At(y, x));
}

void BufferWords::WriteQuarter(const Tile& tile) const {
    for (int y = 0; y < tile.Height(); ++y)
        for (int x = 0; x < 2; ++x) Put(kSide * (y / 2) + 2 * (y % 2) + x, tile.At(y, x));
}

void BufferWords::WriteExpanded(const Tile& tile, int firstRow) const {
    // Four lines take every second row, so `firstRow` 1 fills rows 1, 3, 5 and 7. Eight lines fit
    // only from row 0.
    const int rowStep = kSide / tile.Height();
    for (int y = 0; y < tile.Height(); ++y)
        for (int x = 0; x < kSide; ++x) Put(kSide * (firstRow + rowStep * y) + x, tile.At(y, x * tile.Width() / kSide));
}

void WritePicture(const Tile& words, const BlockJob& job) {
    const int width = words.Width(), height = words.Height();
    for (int y = 0; y < height; ++y) {
        uint8_t* const line = job.picture + job.area.LineOffset(y, height);
        for (int x = 0; x < width; ++x) line[x] = static_cast<uint8_t>(words.At(y, x) >> kWordShift8);
    }
}

}  // namespace conversion::dct
