// What the four reduced classes share in choosing their lines and in writing them.
#pragma once

#include "conversion/dct/InverseVariant.h"
#include "conversion/dct/Tile.h"

namespace conversion::dct {

// A sample's word has 14 bits, and its byte in a picture is the upper eight of them.
inline constexpr int kWordShift8 = 6;
inline constexpr int kWordShift10 = 4;

inline Tile WordsOf8Bit(const Tile& samples) { return samples.Clamped(0, 255) << kWordShift8; }
inline Tile WordsOf10Bit(const Tile& samples) { return samples.Clamped(0, 1023) << kWordShift10; }

// The lines of a field unit already belong to one field.
inline bool KeepsOneField(const CInverseDCT& settings, bool fieldUnit) { return settings.singleField && !fieldUnit; }

bool NamesField(const CInverseDCT& settings);
int FieldParity(const CInverseDCT& settings);

// All eight lines, or the four of the chosen field.
Tile KeptLines(const Tile& block, const CInverseDCT& settings, const BlockJob& job);

// Luma is averaged and chroma picked. Words have the fraction bits to make the means exact.
Tile Quartered(const Tile& words, bool luma);

// A block buffer holds the lines of a tile field by field, unless only one field was kept.
Tile InBufferOrder(const Tile& tile, const CInverseDCT& settings, const BlockJob& job);

// Whether the settings name an output at all. `expanded` is a residual or expanded block, which needs no field.
bool HasOutput(const CInverseDCT& settings, bool fieldUnit, bool expanded);

// The planes of the 10-bit classes have no room for both fields of a frame unit.
bool FitsFieldPlanes(const CInverseDCT& settings, bool fieldUnit, bool expanded);

// The 64 words that a block has in a block buffer, at any alignment. What is not written keeps its value.
class BufferWords {
public:
    explicit BufferWords(void* words) : bytes_(static_cast<uint8_t*>(words)) {}

    int32_t Get(int index) const;
    void Put(int index, int32_t value) const;

    // Line after line from word 0.
    void WriteHalf(const Tile& tile) const;
    // Two lines at the start of each row of eight words.
    void WriteQuarter(const Tile& tile) const;
    // Stretched to rows of eight words by repeating its values. The lines are spread evenly from `firstRow` down.
    void WriteExpanded(const Tile& tile, int firstRow) const;

private:
    uint8_t* bytes_;
};

void WritePicture(const Tile& words, const BlockJob& job);

}  // namespace conversion::dct
