// residual_block_cavlc() (H.264 7.3.5.3.2, 9.2).
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "Decoder/macroblock/BitWindow.h"
#include "Decoder/macroblock/CavlcReader.h"
#include "Decoder/macroblock/Residual.h"

namespace decoder {
namespace {

// Values are 4 * TotalCoeff + TrailingOnes.
constexpr auto COEFF_TOKEN_VLC = [] {
    std::array<VlcTable, std::size(h264::kCoeffToken)> tables{};
    for (size_t table = 0; table < tables.size(); ++table)
        for (int token = 0; token < 4 * 17; ++token)
            if (const h264::VlcCode& code = h264::kCoeffToken[table][token / 4][token % 4]; code.length > 0)
                tables[table].Add(code, token);
    return tables;
}();

// Row i of `codes` becomes table i + 1. Table 0 yields a zero without reading a bit.
template <size_t kRows, size_t kValues>
constexpr auto MakeZerosTables(const h264::VlcCode (&codes)[kRows][kValues]) {
    std::array<VlcTable, kRows + 1> tables{};
    tables[0].Add({}, 0);
    for (size_t row = 0; row < kRows; ++row)
        for (size_t value = 0; value < kValues; ++value)
            if (codes[row][value].length > 0) tables[row + 1].Add(codes[row][value], static_cast<int>(value));
    return tables;
}

constexpr auto TOTAL_ZEROS_VLC = MakeZerosTables(h264::kTotalZeros);                    // By TotalCoeff.
constexpr auto TOTAL_ZEROS_CHROMA_DC_VLC = MakeZerosTables(h264::kTotalZerosChromaDc);  // By TotalCoeff.
constexpr auto RUN_BEFORE_VLC = MakeZerosTables(h264::kRunBefore);                      // By zerosLeft, up to 7.

// zerosLeft after a run_before whose code fits in the first three bits, by zerosLeft before it and those bits. Every
// code of zerosLeft up to 6 does; past 6 three zeros begin a longer or no code. So few bits keep the table in four
// cache lines. A negative zerosLeft stands for a run longer than zerosLeft, or, as `kLongRun`, for the longer codes.
struct ZerosAfterRun {
    static constexpr int kCodeBits = 3;
    static constexpr int8_t kLongRun = INT8_MIN;

    uint8_t length;
    int8_t zerosLeft;
};

constexpr auto kZerosAfterRun = [] {
    std::array<std::array<ZerosAfterRun, 1 << ZerosAfterRun::kCodeBits>, 16> entries{};
    for (int zerosLeft = 1; zerosLeft < std::ssize(entries); ++zerosLeft) {
        const auto& codes = h264::kRunBefore[std::min(zerosLeft, 7) - 1];
        for (int first = 0; first < std::ssize(entries[zerosLeft]); ++first) {
            entries[zerosLeft][first] = {0, ZerosAfterRun::kLongRun};
            for (int run = 0; run < std::ssize(codes); ++run)
                if (const h264::VlcCode& code = codes[run];
                    code.length > 0 && code.length <= ZerosAfterRun::kCodeBits &&
                    first >> (ZerosAfterRun::kCodeBits - code.length) == code.bits)
                    entries[zerosLeft][first] = {code.length, static_cast<int8_t>(std::max(zerosLeft - run, -1))};
        }
    }
    return entries;
}();

// The coeff_token table by the sum of the counts to the left and above, which shows how many of them exist (9.2.1).
// Held as addresses, for the look-up of the token waits on it.
constexpr auto kTokenTableBySum = [] {
    std::array<const VlcTable*, 2 * kTotalCoeffUnavailable + 1> tables{};
    for (int sum = 0; sum < std::ssize(tables); ++sum)
        tables[sum] = &COEFF_TOKEN_VLC[h264::CoeffTokenTable(
            sum < kTotalCoeffUnavailable ? (sum + 1) / 2 : sum % kTotalCoeffUnavailable)];
    return tables;
}();

// An 8x8 block is coded as four 4x4 blocks, which take its coefficients in turn. By [field][4x4 block][coefficient].
constexpr auto kInterleavedScans = [] {
    std::array<std::array<std::array<uint8_t, 16>, 4>, 2> scans{};
    for (int field = 0; field < 2; ++field)
        for (int i = 0; i < 64; ++i) scans[field][i % 4][i / 4] = InverseScan(kLuma8x8, field != 0)[i];
    return scans;
}();

constexpr int kMaxSuffixLength = 6;

// The suffixLength after a level of this magnitude read with `suffixLength`: at least 1, and one more past
// 3 << (suffixLength - 1), up to 6.
constexpr int NextSuffixLength(int magnitude, int suffixLength) {
    suffixLength = std::max(suffixLength, 1);
    return suffixLength + (suffixLength < kMaxSuffixLength && magnitude > 3 << (suffixLength - 1) ? 1 : 0);
}

constexpr int kFirstEscapePrefix = 14;
constexpr int kMaxLevelPrefix = 25;  // Far beyond any level of 16 bits.

// levelCode for a level_prefix of 14 or more, which has been consumed.
[[gnu::always_inline]] inline int ReadEscapedLevelCode(BitWindow& bits, int prefix, int suffixLength) {
    if (prefix == kFirstEscapePrefix) return (prefix << suffixLength) + bits.Read(suffixLength == 0 ? 4 : suffixLength);
    return (15 << std::max(suffixLength, 1)) + (1 << (prefix - 3)) - 4096 + bits.Read(prefix - 3);
}

// The level that levelCode stands for.
constexpr int16_t Level(int levelCode) {
    const int magnitude = (levelCode + 2) >> 1;
    return static_cast<int16_t>(levelCode & 1 ? -magnitude : magnitude);
}

// How a level is read: with a suffixLength of 0 to 6, or, as the first level after fewer than three trailing ones,
// which cannot be a one itself, with a suffixLength of 0 or 1 and levelCode raised by 2.
constexpr int kFirstLevelState = kMaxSuffixLength + 1;
constexpr int kLevelStates = kFirstLevelState + 2;

constexpr int SuffixLength(int state) { return state < kFirstLevelState ? state : state - kFirstLevelState; }
constexpr int LevelCodeOffset(int state) { return state < kFirstLevelState ? 0 : 2; }

// A level whose code fits in the first byte, by the state it is read in and that byte. A length of zero marks a longer
// code.
struct ShortLevel {
    int16_t level;
    uint8_t length;
    uint8_t nextState;
};

constexpr auto kShortLevels = [] {
    std::array<std::array<ShortLevel, 256>, kLevelStates> levels{};
    for (int state = 0; state < kLevelStates; ++state) {
        const int suffixLength = SuffixLength(state);
        for (int byte = 1; byte < 256; ++byte) {
            const int prefix = std::countl_zero(static_cast<uint8_t>(byte));
            const int length = prefix + 1 + suffixLength;
            if (length > 8) continue;
            const int suffix = byte >> (8 - length) & ((1 << suffixLength) - 1);
            const int levelCode = LevelCodeOffset(state) + (prefix << suffixLength) + suffix;
            levels[state][byte] = {Level(levelCode), static_cast<uint8_t>(length),
                                   static_cast<uint8_t>(NextSuffixLength((levelCode + 2) >> 1, suffixLength))};
        }
    }
    return levels;
}();

// A level whose code is longer than a byte. Returns the next state, or -1 if the prefix is too long.
[[gnu::always_inline]] inline int ReadLongLevel(BitWindow& bits, int state, int16_t& level) {
    const int suffixLength = SuffixLength(state);
    const int prefix = std::countl_zero(bits.Bits() | 1);
    int levelCode = LevelCodeOffset(state);
    if (prefix < kFirstEscapePrefix) [[likely]] {
        levelCode += ((prefix - 1) << suffixLength) + bits.Read(prefix + 1 + suffixLength);
    } else {
        if (prefix > kMaxLevelPrefix) return -1;
        bits.Skip(prefix + 1);
        bits.Refill();
        levelCode += ReadEscapedLevelCode(bits, prefix, suffixLength);
    }
    level = Level(levelCode);
    return NextSuffixLength((levelCode + 2) >> 1, suffixLength);
}

// A level takes at most 20 bits unless it escapes; 26 bits show whether it does, and hold its prefix if it does.
constexpr unsigned kBitsBeforeLevel = kMaxLevelPrefix + 1;
// total_zeros and the runs take at most 41 bits, which a refill provides.
static_assert(BitWindow::kCapacity >= 41);

// The levels behind the trailing ones, from the highest frequency down (9.2.2.1).
//
// A refill serves as many levels as it holds; an escape refills for its suffix.
[[gnu::always_inline]] inline bool ReadLevels(BitWindow& bits, int totalCoeff, int trailingOnes, int16_t* levels) {
    int state = trailingOnes < 3 ? kFirstLevelState + (totalCoeff > 10 ? 1 : 0) : 0;
    for (int i = trailingOnes; i < totalCoeff; ++i) {
        bits.Ensure(kBitsBeforeLevel);
        const ShortLevel& entry = kShortLevels[state][bits.Bits() >> 56];
        if (entry.length != 0) [[likely]] {
            bits.Skip(entry.length);
            levels[i] = entry.level;
            state = entry.nextState;
        } else {
            state = ReadLongLevel(bits, state, levels[i]);
            if (state < 0) return false;
        }
    }
    return true;
}

// The trailing ones by TrailingOnes and the next three bits, followed by zeros, which are overwritten or not used, or
// stored where a level of zero does no harm.
constexpr auto kSignedOnes = [] {
    std::array<std::array<std::array<int16_t, 4>, 8>, 4> ones{};
    for (int trailingOnes = 0; trailingOnes < std::ssize(ones); ++trailingOnes)
        for (int signs = 0; signs < 8; ++signs)
            for (int i = 0; i < trailingOnes; ++i) ones[trailingOnes][signs][i] = (signs << i & 4) != 0 ? -1 : 1;
    return ones;
}();

// A block of trailing ones only, which has at most three, when its total_zeros and runs fit in the next `kCodeBits`
// bits: the length of those codes and the position in the scan of each coefficient from the highest frequency down,
// packed in 16 bits, or `kDoesNotFit`. One that the block lacks takes the position of the one before it, so that it
// may be stored first and overwritten; a block of none stores its zeros at the first position. Nine bits let many more
// blocks take this way than a byte did, and the packing keeps the table as small as it was with a byte.
class OnesOnlyBlock {
public:
    static constexpr int kMaxCoeffs = 3;
    static constexpr int kCodeBits = 9;
    static constexpr uint16_t kDoesNotFit = 0xFFFF;

    constexpr OnesOnlyBlock() = default;
    constexpr OnesOnlyBlock(int length, const std::array<int, kMaxCoeffs>& positions)
        : packed_(
              static_cast<uint16_t>(length << kLengthShift | positions[2] << 8 | positions[1] << 4 | positions[0])) {}

    constexpr bool Fits() const { return packed_ != kDoesNotFit; }
    constexpr int Length() const { return packed_ >> kLengthShift; }
    constexpr int Position(int coefficient) const { return packed_ >> 4 * coefficient & 0xF; }

private:
    static constexpr int kLengthShift = 12;

    uint16_t packed_ = kDoesNotFit;
};

// Fills the entries of every index that begins with `prefix`, the `length` bits of the codes so far, followed by the
// runs of the coefficients from `next` on, among which `zerosLeft` zeros remain. `positions` holds those before `next`.
constexpr void AddOnesOnlyRuns(std::array<OnesOnlyBlock, 1 << OnesOnlyBlock::kCodeBits>& entries, int prefix,
                               int length, std::array<int, OnesOnlyBlock::kMaxCoeffs> positions, int next,
                               int totalCoeff, int zerosLeft) {
    constexpr int kBits = OnesOnlyBlock::kCodeBits;
    if (length > kBits) return;
    if (next == totalCoeff) {
        for (int i = next; i < OnesOnlyBlock::kMaxCoeffs; ++i) positions[i] = positions[next - 1];
        for (int index = prefix << (kBits - length); index < (prefix + 1) << (kBits - length); ++index)
            entries[index] = OnesOnlyBlock(length, positions);
        return;
    }
    const auto& codes = h264::kRunBefore[std::clamp(zerosLeft, 1, 7) - 1];
    for (int run = 0; run <= zerosLeft; ++run) {
        const h264::VlcCode code = zerosLeft == 0 ? h264::VlcCode{} : codes[run];
        positions[next] = positions[next - 1] - 1 - run;
        AddOnesOnlyRuns(entries, prefix << code.length | code.bits, length + code.length, positions, next + 1,
                        totalCoeff, zerosLeft - run);
    }
}

// By TotalCoeff and the bits behind the signs. A block of none reads no bits, whatever they are. Zeros that would
// reach beyond an AC block are left to the long way, which refuses them there, so whatever the table finds fits in
// every block.
constexpr auto kOnesOnlyBlocks = [] {
    std::array<std::array<OnesOnlyBlock, 1 << OnesOnlyBlock::kCodeBits>, OnesOnlyBlock::kMaxCoeffs + 1> blocks{};
    blocks[0].fill(OnesOnlyBlock(0, {}));
    for (int totalCoeff = 1; totalCoeff < std::ssize(blocks); ++totalCoeff) {
        blocks[totalCoeff].fill(OnesOnlyBlock());  // GCC 12 leaves `blocks{}` zero in this constant expression.
        for (int totalZeros = 0; totalCoeff + totalZeros <= MaxNumCoeff(kLumaAc); ++totalZeros) {
            const h264::VlcCode& code = h264::kTotalZeros[totalCoeff - 1][totalZeros];
            AddOnesOnlyRuns(blocks[totalCoeff], code.bits, code.length, {totalCoeff - 1 + totalZeros}, 1, totalCoeff,
                            totalZeros);
        }
    }
    return blocks;
}();

static_assert(std::ranges::all_of(kOnesOnlyBlocks, [](const auto& entries) {
    return std::ranges::all_of(
        entries, [](OnesOnlyBlock block) { return !block.Fits() || block.Position(0) < MaxNumCoeff(kLumaAc); });
}));

// What follows a coeff_token. Returns an error code.
//
// A block of no coefficients comes here too, unless it is a DC block, and goes the way of one of only trailing ones,
// storing zeros where they do no harm: about a quarter of the blocks have none, too many for a branch to be predicted.
//
// The window holds the bits that a block of only trailing ones looks up; the long way refills once for total_zeros and
// all the runs, whether or not the window is low: too many blocks come this way after a long or a short token and
// levels for a test of the window to be predicted.
template <int kMaxNumCoeff>
[[gnu::always_inline]] inline int ReadCoefficients(BitWindow& bits, int token, const uint8_t* scan, int16_t* block) {
    const int totalCoeff = token >> 2;
    const int trailingOnes = token & 3;
    int16_t levels[16];
    const std::array<int16_t, 4>& ones = kSignedOnes[trailingOnes][bits.Bits() >> 61];
    std::memcpy(levels, &ones, sizeof ones);
    bits.Skip(trailingOnes);
    if (totalCoeff != trailingOnes) {
        if (totalCoeff > kMaxNumCoeff) return token == VlcEntry::kNoCode ? kErrorInvalidCoeffToken : kErrorInBitstream;
        if (!ReadLevels(bits, totalCoeff, trailingOnes, levels)) return kErrorInBitstream;
    } else if (kMaxNumCoeff != MaxNumCoeff(kChromaDc)) {
        // The common block of a few ones or none takes its zeros in one look-up. Anything else, errors too, goes the
        // long way.
        const OnesOnlyBlock onesOnly = kOnesOnlyBlocks[totalCoeff][bits.Bits() >> (64 - OnesOnlyBlock::kCodeBits)];
        if (onesOnly.Fits()) [[likely]] {
            bits.Skip(onesOnly.Length());
            for (int i = OnesOnlyBlock::kMaxCoeffs - 1; i >= 0; --i) block[scan[onesOnly.Position(i)]] = ones[i];
            return kSuccessful;
        }
    }

    bits.Refill();
    const VlcTable* totalZeros =
        kMaxNumCoeff == MaxNumCoeff(kChromaDc) ? TOTAL_ZEROS_CHROMA_DC_VLC.data() : TOTAL_ZEROS_VLC.data();
    const bool isFull = totalCoeff == kMaxNumCoeff;
    int zerosLeft = bits.Read(totalZeros[isFull ? 0 : totalCoeff]);
    if (totalCoeff + zerosLeft > kMaxNumCoeff) [[unlikely]]
        return zerosLeft == VlcEntry::kNoCode ? kErrorInvalidTotalZero : kErrorInBitstream;
    // Where the next level would go without zeros before it: each lies one place below the one before.
    const uint8_t* packedScan = scan + totalCoeff - 1;
    block[packedScan[zerosLeft]] = levels[0];
    for (const int16_t* level = levels + 1; level != levels + totalCoeff; ++level) {
        --packedScan;
        const ZerosAfterRun& entry = kZerosAfterRun[zerosLeft][bits.Bits() >> (64 - ZerosAfterRun::kCodeBits)];
        if (entry.zerosLeft < 0) [[unlikely]] {
            if (entry.zerosLeft != ZerosAfterRun::kLongRun) return kErrorInBitstream;
            const int run = bits.Read(RUN_BEFORE_VLC[7]);
            zerosLeft -= run;
            if (zerosLeft < 0) return run == VlcEntry::kNoCode ? kErrorInvalidRunBefore : kErrorInBitstream;
        } else {
            bits.Skip(entry.length);
            zerosLeft = entry.zerosLeft;
        }
        block[packedScan[zerosLeft]] = *level;
    }
    return kSuccessful;
}

// A block takes at most this many bits before its levels and its zeros, which refill for themselves unless a block of
// only trailing ones looks them up: 16 of coeff_token, 3 signs and the bits of that look-up.
constexpr unsigned kBitsBeforeLevels = 16 + 3 + OnesOnlyBlock::kCodeBits;

// Marks only the DC blocks that have levels: the others show in their counts, which mark them once a macroblock.
class CavlcBlockReader {
public:
    CavlcBlockReader(BitWindow& bits, CoefficientCounts& counts, Macroblock& mb)
        : bits_(bits), counts_(counts), mb_(mb), field_(mb.position.IsField()) {}

    template <BlockCategory kCategory>
    [[gnu::always_inline]] int Read(int block) {
        if constexpr (kCategory == kLuma8x8) {
#pragma GCC unroll 1
            for (int i = 0; i < 4; ++i) {
                const int result =
                    ReadResidualBlockCavlc<kLuma4x4>(block + i, kInterleavedScans[field_][i].data(), mb_.Levels(block));
                if (result < 0) return result;
            }
            return kSuccessful;
        } else {
            return ReadResidualBlockCavlc<kCategory>(block, InverseScan(kCategory, field_), mb_.Levels(block));
        }
    }

private:
    const VlcTable& CoeffTokenTable(int block) const {
        return *kTokenTableBySum[counts_.Left(block) + counts_.Above(block)];
    }

    template <BlockCategory kCategory>
    [[gnu::always_inline]] int ReadResidualBlockCavlc(int block, const uint8_t* scan, int16_t* levels) {
        const VlcTable& table = kCategory == kChromaDc ? COEFF_TOKEN_VLC[h264::kChromaDcCoeffTokenTable]
                                                       : CoeffTokenTable(kCategory == kLumaDc ? 0 : block);
        bits_.Ensure(kBitsBeforeLevels);
        const int token = bits_.Read(table);
        if constexpr (kCategory == kLumaDc || kCategory == kChromaDc) {
            if (token == 0) return 0;
            if (int error = ReadCoefficients<MaxNumCoeff(kCategory)>(bits_, token, scan, levels)) return error;
            return 1;
        } else {
            counts_.Set(block, token >> 2);
            return ReadCoefficients<MaxNumCoeff(kCategory)>(bits_, token, scan, levels);
        }
    }

    BitWindow& bits_;
    CoefficientCounts& counts_;
    Macroblock& mb_;
    bool field_;
};

}  // namespace

// The residual goes on from the window that mb_qp_delta left, in a register, and leaves it full to the next
// macroblock: whether the first code there would find it low is too irregular for a test of it to be predicted.
int CavlcReader::ReadResidual() {
    BitWindow window = window_;
    CoefficientCounts counts(current_);
    CavlcBlockReader blocks(window, counts, current_.mb);
    const int result = ReadResidualBlocks(blocks, current_.mb);
    current_.mb.coeff_mask |= counts.CodedBlocks(current_.mb.transform_size_8x8_flag);
    window.Refill();
    window_ = window;
    return result;
}

}  // namespace decoder
