/*
 * Parses scaling lists and turns them into the factors that dequantisation multiplies by.
 * ReadScalingMatrix only notes whether each list is coded, default or to be inherited, because a
 * picture matrix can fall back on a sequence matrix. BuildScalingTables settles this later,
 * through pointers into both matrices, and multiplies each weight by the norm adjustment for QP %
 * 6.
 */
#include "Decoder/syntax/ScalingMatrix.h"

#include <span>

#include "Decoder/macroblock/SliceParameters.h"
#include "common/H264Tables.h"

namespace decoder {
namespace {

using Source = ScalingMatrix::Source;
using ListSet = std::array<const uint8_t*, kScalingLists>;

constexpr int kQpPeriod = 6;
constexpr int kFirstInterList4x4 = 3;

// Weight 16 everywhere applies when neither parameter set carries a matrix.
constexpr auto kFlatList = [] {
    std::array<uint8_t, 64> list{};
    list.fill(16);
    return list;
}();

constexpr ListSet kDefaultLists = {h264::kDefaultScaling4x4Intra.data(), h264::kDefaultScaling4x4Intra.data(),
                                   h264::kDefaultScaling4x4Intra.data(), h264::kDefaultScaling4x4Inter.data(),
                                   h264::kDefaultScaling4x4Inter.data(), h264::kDefaultScaling4x4Inter.data(),
                                   h264::kDefaultScaling8x8Intra.data(), h264::kDefaultScaling8x8Inter.data()};

template <size_t Size>
using NormAdjustTable = std::array<std::array<uint8_t, Size>, kQpPeriod>;

template <size_t Size>
constexpr NormAdjustTable<Size> Tabulate(int (*normAdjust)(int qpMod6, int position)) {
    NormAdjustTable<Size> table{};
    for (int m = 0; m < kQpPeriod; ++m)
        for (size_t position = 0; position < Size; ++position) table[m][position] = normAdjust(m, position);
    return table;
}
constexpr auto kNormAdjust4x4 = Tabulate<16>(h264::NormAdjust4x4);
constexpr auto kNormAdjust8x8 = Tabulate<64>(h264::NormAdjust8x8);

// Each weight is coded as a difference from the one before, in 8-bit arithmetic that wraps: 250
// and +10 give 4. A sum of 0 at the first entry selects the default list. At a later entry it ends
// the coding, and the last weight fills the rest without further bits being read.
Source ReadScalingList(BITSTREAM_READER& bits, std::span<uint8_t> list) {
    uint8_t lastScale = 8;
    uint8_t nextScale = 8;
    for (size_t j = 0; j < list.size(); ++j) {
        if (nextScale != 0) nextScale = static_cast<uint8_t>(lastScale + static_cast<uint8_t>(bits.ReadExpGolombSE()));
        if (j == 0 && nextScale == 0) return Source::Default;
        if (nextScale != 0) lastScale = nextScale;
        list[j] = lastScale;
    }
    return Source::Explicit;
}

// An absent luma list is taken from `fallBack`, an absent chroma list from the list before it.
ListSet Resolve(const ScalingMatrix& matrix, const ListSet& fallBack) {
    ListSet lists{};
    for (int i = 0; i < kScalingLists; ++i) {
        // Indices 0, 3, 6 and 7 are luma. Since 0 is among them, `lists[i - 1]` stays in range,
        // and list 2 can inherit through list 1 from list 0.
        const bool isLuma = i == 0 || i == kFirstInterList4x4 || i >= kScalingLists4x4;
        switch (matrix.source[i]) {
            case Source::Explicit: lists[i] = matrix.lists[i].data(); break;
            case Source::Default: lists[i] = kDefaultLists[i]; break;
            case Source::FallBack: lists[i] = isLuma ? fallBack[i] : lists[i - 1]; break;
        }
    }
    return lists;
}

ListSet ActiveLists(const ScalingMatrix& sequence, const ScalingMatrix& picture) {
    // With no sequence matrix every source is FallBack, so this yields the default lists, and a
    // picture matrix then falls back on those rather than on the flat list.
    const ListSet sequenceLists = Resolve(sequence, kDefaultLists);
    if (picture.present) return Resolve(picture, sequenceLists);
    if (sequence.present) return sequenceLists;
    ListSet flat;
    flat.fill(kFlatList.data());
    return flat;
}

template <size_t Size>
void FillLevelScale(const uint8_t* list, const std::array<uint8_t, Size>& zigzag,
                    const NormAdjustTable<Size>& normAdjust, uint16_t (&levelScale)[kQpPeriod][Size]) {
    std::array<uint8_t, Size> weights;
    for (size_t j = 0; j < Size; ++j) weights[zigzag[j]] = list[j];
    // Both factors are 8-bit, so a product is at most 255 * 255 = 65025 and fits uint16_t.
    for (int m = 0; m < kQpPeriod; ++m)
        for (size_t position = 0; position < Size; ++position)
            levelScale[m][position] = weights[position] * normAdjust[m][position];
}

}  // namespace

ScalingMatrix ReadScalingMatrix(BITSTREAM_READER& bits, int listCount) {
    ScalingMatrix matrix;
    matrix.present = bits.ReadFlag();
    if (!matrix.present) return matrix;
    // Lists not flagged, and those from `listCount` on, keep FallBack. A 4x4 list fills just the
    // first 16 of its 64 entries.
    for (int i = 0; i < listCount; ++i)
        if (bits.ReadFlag())
            matrix.source[i] = ReadScalingList(bits, std::span(matrix.lists[i]).first(i < kScalingLists4x4 ? 16 : 64));
    return matrix;
}

void BuildScalingTables(const ScalingMatrix& sequence, const ScalingMatrix& picture, ScalingTables& tables) {
    const ListSet lists = ActiveLists(sequence, picture);
    for (int i = 0; i < kScalingLists4x4; ++i)
        FillLevelScale(lists[i], h264::kZigzagScan4x4, kNormAdjust4x4, tables.LevelScale4x4[i]);
    for (int i = kScalingLists4x4; i < kScalingLists; ++i)
        FillLevelScale(lists[i], h264::kZigzagScan8x8, kNormAdjust8x8, tables.LevelScale8x8[i - kScalingLists4x4]);
}

}  // namespace decoder
