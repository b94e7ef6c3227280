// residual_block_cavlc() (H.264 7.3.5.3.2, 9.2).
#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>

#include "Decoder/macroblock/CavlcReader.h"
#include "Decoder/macroblock/Residual.h"
#include "Decoder/macroblock/VlcTable.h"

namespace decoder {
namespace {

using TokenTable = VlcTable<15, 5>;  // Values are 4 * TotalCoeff + TrailingOnes.
using ZerosTable = VlcTable<11, 2>;

constexpr auto kCoeffTokens = [] {
    std::array<TokenTable, std::size(h264::kCoeffToken)> tables{};
    for (size_t table = 0; table < tables.size(); ++table)
        for (int token = 0; token < 4 * 17; ++token)
            if (const h264::VlcCode& code = h264::kCoeffToken[table][token / 4][token % 4]; code.length > 0)
                tables[table].Add(code, token);
    return tables;
}();

// Row i of `codes` becomes table i + 1. Table 0 yields a zero without reading a bit.
template <size_t kRows, size_t kValues>
constexpr auto MakeZerosTables(const h264::VlcCode (&codes)[kRows][kValues]) {
    std::array<ZerosTable, kRows + 1> tables{};
    tables[0].Add({}, 0);
    for (size_t row = 0; row < kRows; ++row)
        for (size_t value = 0; value < kValues; ++value)
            if (codes[row][value].length > 0) tables[row + 1].Add(codes[row][value], static_cast<int>(value));
    return tables;
}

constexpr auto kTotalZeros = MakeZerosTables(h264::kTotalZeros);                  // By TotalCoeff.
constexpr auto kTotalZerosChromaDc = MakeZerosTables(h264::kTotalZerosChromaDc);  // By TotalCoeff.
constexpr auto kRunBefore = MakeZerosTables(h264::kRunBefore);                    // By zerosLeft, up to 7.

// The coeff_token table by the sum of the counts to the left and above, which shows how many of them exist (9.2.1).
constexpr auto kTokenTableBySum = [] {
    std::array<uint8_t, 2 * kTotalCoeffUnavailable + 1> tables{};
    for (int sum = 0; sum < std::ssize(tables); ++sum)
        tables[sum] = h264::CoeffTokenTable(sum < kTotalCoeffUnavailable ? (sum + 1) / 2 : sum % kTotalCoeffUnavailable);
    return tables;
}();

// An 8x8 block is coded as four 4x4 blocks, which take its coefficients in turn. By [field][4x4 block][coefficient].
constexpr auto kInterleavedScans = [] {
    std::array<std::array<std::array<uint8_t, 16>, 4>, 2> scans{};
    for (int field = 0; field < 2; ++field)
        for (int i = 0; i < 64; ++i) scans[field][i % 4][i / 4] = InverseScan(kLuma8x8, field != 0)[i];
    return scans;
}();

// The magnitude above which suffixLength grows, by suffixLength.
constexpr std::array<int, 7> kSuffixLengthThreshold = {0, 3, 6, 12, 24, 48, INT_MAX};

constexpr int kFirstEscapePrefix = 14;
constexpr int kMaxLevelPrefix = 25;  // Far beyond any level of 16 bits.

// levelCode for a level_prefix of 14 or more, which has been consumed.
int ReadEscapedLevelCode(BITSTREAM_READER& bits, int prefix, int suffixLength) {
    if (prefix == kFirstEscapePrefix)
        return (prefix << suffixLength) + static_cast<int>(bits.ReadBits(suffixLength == 0 ? 4 : suffixLength));
    const int base = (15 << std::max(suffixLength, 1)) + (1 << (prefix - 3)) - 4096;
    return base + static_cast<int>(bits.ReadBits(prefix - 3));
}

// From the highest frequency down (9.2.2).
[[gnu::always_inline]] inline bool ReadLevels(BITSTREAM_READER& bits, int totalCoeff, int trailingOnes,
                                              std::array<int, 16>& levels) {
    const uint64_t signs = bits.Peek64();
    for (int i = 0; i < 3; ++i) levels[i] = static_cast<int>(static_cast<int64_t>(signs << i) >> 63) | 1;
    bits.SkipBits(trailingOnes);

    int suffixLength = totalCoeff > 10 && trailingOnes < 3 ? 1 : 0;
    int offset = trailingOnes < 3 ? 2 : 0;  // The first level after fewer than three ones cannot be a one itself.
    for (int i = trailingOnes; i < totalCoeff; ++i, offset = 0) {
        const uint64_t window = bits.Peek64();
        const int prefix = std::countl_zero(window | 1);
        int levelCode = offset;
        if (prefix < kFirstEscapePrefix) [[likely]] {
            const int length = prefix + 1 + suffixLength;
            levelCode += ((prefix - 1) << suffixLength) + static_cast<int>(window >> (64 - length));
            bits.SkipBits(length);
        } else {
            if (prefix > kMaxLevelPrefix) return false;
            bits.SkipBits(prefix + 1);
            levelCode += ReadEscapedLevelCode(bits, prefix, suffixLength);
        }
        const int magnitude = (levelCode + 2) >> 1;
        const int negative = -(levelCode & 1);
        levels[i] = (magnitude ^ negative) - negative;
        suffixLength = std::max(suffixLength, 1);
        suffixLength += magnitude > kSuffixLengthThreshold[suffixLength] ? 1 : 0;
    }
    return true;
}

// What follows a coeff_token that announces coefficients. Returns their number or an error.
int ReadCoefficients(BITSTREAM_READER& stream, int token, int maxNumCoeff, const uint8_t* scan, int16_t* block) {
    const int totalCoeff = token >> 2;
    if (totalCoeff > maxNumCoeff) return token == VlcEntry::kNoCode ? kErrorInvalidCoeffToken : kErrorInBitstream;
    BITSTREAM_READER bits = stream;
    std::array<int, 16> levels;
    if (!ReadLevels(bits, totalCoeff, token & 3, levels)) return kErrorInBitstream;

    // total_zeros and all runs of a block together are shorter than one window.
    uint64_t window = bits.Peek64();
    const auto read = [&](const ZerosTable& table) {
        const VlcEntry entry = table.Find(window);
        window <<= entry.length;
        bits.SkipBits(entry.length);
        return int{entry.value};
    };
    const ZerosTable* totalZeros =
        maxNumCoeff == MaxNumCoeff(kChromaDc) ? kTotalZerosChromaDc.data() : kTotalZeros.data();
    int zerosLeft = read(totalZeros[totalCoeff < maxNumCoeff ? totalCoeff : 0]);
    int position = totalCoeff + zerosLeft - 1;
    if (position >= maxNumCoeff) return zerosLeft == VlcEntry::kNoCode ? kErrorInvalidTotalZero : kErrorInBitstream;

    block[scan[position]] = static_cast<int16_t>(levels[0]);
    for (int i = 1; i < totalCoeff; ++i) {
        const int run = read(kRunBefore[std::min(zerosLeft, 7)]);
        if (run > zerosLeft) return run == VlcEntry::kNoCode ? kErrorInvalidRunBefore : kErrorInBitstream;
        zerosLeft -= run;
        position -= run + 1;
        block[scan[position]] = static_cast<int16_t>(levels[i]);
    }
    stream = bits;
    return totalCoeff;
}

class CavlcBlockReader {
public:
    CavlcBlockReader(BITSTREAM_READER& bits, CurrentMb& current)
        : bits_(bits), mb_(current.mb), field_(current.mb.position.IsField()), counts_(current) {}

    template <BlockCategory kCategory>
    [[gnu::always_inline]] int Read(int block) {
        if constexpr (kCategory == kLuma8x8) return Read8x8(block);
        const int token = ReadCoeffToken(kCategory == kChromaDc ? h264::kChromaDcCoeffTokenTable
                                                                : CoeffTokenClass(kCategory == kLumaDc ? 0 : block));
        if (token == 0) return 0;
        if (kCategory != kLumaDc && kCategory != kChromaDc) counts_.Set(block, std::min(token >> 2, 16));
        ClearLevels<16>(mb_.Levels(block));
        return ReadCoefficients(bits_, token, MaxNumCoeff(kCategory), InverseScan(kCategory, field_), mb_.Levels(block));
    }

private:
    int CoeffTokenClass(int block) const { return kTokenTableBySum[counts_.Left(block) + counts_.Above(block)]; }

    [[gnu::always_inline]] int ReadCoeffToken(int table) {
        const VlcEntry token = kCoeffTokens[table].Find(bits_.Peek64());
        bits_.SkipBits(token.length);
        return token.value;
    }

    [[gnu::always_inline]] int Read8x8(int firstBlock) {
        int16_t* levels = mb_.Levels(firstBlock);
        ClearLevels<64>(levels);
        int total = 0;
        for (int i = 0; i < 4; ++i) {
            const int token = ReadCoeffToken(CoeffTokenClass(firstBlock + i));
            if (token == 0) continue;
            const int count = ReadCoefficients(bits_, token, 16, kInterleavedScans[field_][i].data(), levels);
            if (count < 0) return count;
            counts_.Set(firstBlock + i, count);
            total += count;
        }
        return total;
    }

    BITSTREAM_READER& bits_;
    Macroblock& mb_;
    bool field_;
    CoefficientCounts counts_;
};

}  // namespace

int CavlcReader::ReadResidual() {
    CavlcBlockReader blocks(bits_, current_);
    return ReadResidualBlocks(blocks, current_.mb);
}

}  // namespace decoder
