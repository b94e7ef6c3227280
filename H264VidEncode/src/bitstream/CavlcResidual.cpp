/*
 * Turns the levels of one block into CAVLC bits. The nonzero levels are first gathered from the
 * mask, highest frequency first, and every later step works on that compact list. The bits then
 * follow in a fixed order: the token with the counts, the signs of the trailing ones, the
 * remaining levels, and the zeros between them. No state is kept between calls except in the bit
 * writer, so the caller supplies nC and keeps the returned total for later blocks.
 */
#include "H264VidEncode/src/bitstream/CavlcResidual.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

#include "common/CavlcTables.h"

namespace encoder {
namespace {

constexpr int kMaxTrailingOnes = 3;
constexpr int kEscapePrefix = 15;
constexpr int kMaxSuffixLength = 6;

// The levels that are not zero, from the highest frequency down.
struct SparseBlock {
    // Only the first total_coeff entries of both arrays are set; the rest are uninitialised.
    std::array<int16_t, 16> levels;
    std::array<uint8_t, 16> positions;
    int total_coeff = 0;
    int trailing_ones = 0;
};

SparseBlock gather(CavlcLevels source) {
    SparseBlock block;
    int count = 0;
    for (uint32_t rest = source.nonzero; rest != 0; ++count) {
        // The highest set bit is the next position: mask 0b10011 yields 4, 1 and 0.
        const int position = static_cast<int>(std::bit_width(rest)) - 1;
        rest ^= 1U << position;
        block.levels[count] = source.first[position * source.step];
        block.positions[count] = static_cast<uint8_t>(position);
    }
    block.total_coeff = count;
    // The count bounds the search so that it never reads an unset entry. Levels 1, -1, 3, 1 have
    // two trailing ones, as the 3 ends the run.
    while (block.trailing_ones < std::min(count, kMaxTrailingOnes) &&
           std::abs(block.levels[block.trailing_ones]) == 1) {
        ++block.trailing_ones;
    }
    return block;
}

void write_code(BIT_WRITER& bs, h264::VlcCode code) { bs_write(bs, code.bits, code.length); }

void write_coeff_token(BIT_WRITER& bs, int nC, int total_coeff, int trailing_ones) {
    const int table = nC == kChromaDcNc ? h264::kChromaDcCoeffTokenTable : h264::CoeffTokenTable(nC);
    write_code(bs, h264::kCoeffToken[table][total_coeff][trailing_ones]);
}

// Each level_prefix from 15 on has a suffix one bit longer than the last, and takes over where that one ends.
void write_escaped_level(BIT_WRITER& bs, int excess) {
    int prefix = kEscapePrefix;
    // Prefix 15 covers excesses 0 to 4095 with 12 bits. An excess of 4096 moves on to prefix 16,
    // with 13 suffix bits that are all zero.
    for (; excess >= 1 << (prefix - 3); ++prefix) excess -= 1 << (prefix - 3);
    bs_write(bs, 1, prefix + 1);
    bs_write(bs, excess, prefix - 3);
}

void write_level_code(BIT_WRITER& bs, int level_code, int suffix_length) {
    // Without a suffix length, prefix 14 alone has a suffix, of four bits.
    constexpr int kLongPrefix = 14;
    constexpr int kLongSuffixBits = 4;
    const int first_escaped =
        suffix_length == 0 ? kLongPrefix + (1 << kLongSuffixBits) : kEscapePrefix << suffix_length;

    if (level_code >= first_escaped) {
        write_escaped_level(bs, level_code - first_escaped);
    } else if (suffix_length == 0 && level_code >= kLongPrefix) {
        // The marker bit and the suffix go out in one write: code 17 is 14 zeros, a one and 0011,
        // 19 bits in all.
        bs_write(bs, 1 << kLongSuffixBits | (level_code - kLongPrefix), kLongPrefix + 1 + kLongSuffixBits);
    } else {
        const int prefix_end = 1 << suffix_length;
        // With suffix length 2, code 13 has prefix 3 and suffix 1: the value 5 in 6 bits, 000101.
        bs_write(bs, prefix_end | (level_code & (prefix_end - 1)), (level_code >> suffix_length) + 1 + suffix_length);
    }
}

void write_levels(BIT_WRITER& bs, const SparseBlock& block) {
    uint32_t signs = 0;
    for (int i = 0; i < block.trailing_ones; ++i) signs = 2 * signs + (block.levels[i] < 0);
    bs_write(bs, signs, block.trailing_ones);

    // After fewer than three trailing ones the next level cannot be another one, and its code is two smaller.
    const bool ones_ran_out = block.trailing_ones < kMaxTrailingOnes;
    int saving = ones_ran_out ? 2 : 0;
    int suffix_length = block.total_coeff > 10 && ones_ran_out ? 1 : 0;
    for (int i = block.trailing_ones; i < block.total_coeff; ++i, saving = 0) {
        const int magnitude = std::abs(block.levels[i]);
        // After one trailing one, a level of -2 gets code 2 + 1 - 2 = 1. The saving applies to the
        // first of these levels only.
        write_level_code(bs, 2 * (magnitude - 1) + (block.levels[i] < 0) - saving, suffix_length);
        suffix_length = std::max(suffix_length, 1);
        // The length adapts after the level is written, because a decoder knows the magnitude only
        // then. A first level above 3 goes from 0 straight to 2.
        suffix_length += magnitude > 3 << (suffix_length - 1) && suffix_length < kMaxSuffixLength;
    }
}

void write_runs(BIT_WRITER& bs, const SparseBlock& block, bool is_chroma_dc) {
    constexpr int kRunTables = std::size(h264::kRunBefore);
    const int row = block.total_coeff - 1;
    // Counts the zeros below the highest level: positions 4, 1, 0 leave 4 - 2 = 2.
    int zeros_left = block.positions[0] - row;
    write_code(bs, is_chroma_dc ? h264::kTotalZerosChromaDc[row][zeros_left] : h264::kTotalZeros[row][zeros_left]);
    // The lowest level gets no run, since the zeros still left must all lie below it.
    for (int i = 1; i < block.total_coeff && zeros_left > 0; ++i) {
        const int run = block.positions[i - 1] - block.positions[i] - 1;
        write_code(bs, h264::kRunBefore[std::min(zeros_left, kRunTables) - 1][run]);
        zeros_left -= run;
    }
}

}  // namespace

int cavlc_write_residual_block(BIT_WRITER& bs, CavlcLevels levels, int nC) {
    const SparseBlock block = gather(levels);
    write_coeff_token(bs, nC, block.total_coeff, block.trailing_ones);
    // An empty block ends with its token; write_runs would otherwise index its tables with row -1.
    if (block.total_coeff == 0) return 0;
    write_levels(bs, block);
    // A full block has no zeros to describe. Full means 15 levels for an AC block and 4 for chroma
    // DC.
    if (block.total_coeff < levels.count) write_runs(bs, block, nC == kChromaDcNc);
    return block.total_coeff;
}

void cavlc_write_empty_block(BIT_WRITER& bs, int nC) { write_coeff_token(bs, nC, 0, 0); }

}  // namespace encoder
