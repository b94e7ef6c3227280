/*
 * Checks the bit-level writers against results worked out separately: plain fields, Exp-Golomb
 * codes, padding, CAVLC blocks and NAL units. Digits runs a callback on a fresh zeroed buffer and
 * returns the bits it wrote as text, so an expectation can be spelt digit by digit. The overflow
 * and NAL tests compare bytes instead.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bitset>
#include <random>
#include <string>
#include <vector>

#include "H264VidEncode/src/bitstream/BitWriter.h"
#include "H264VidEncode/src/bitstream/CavlcResidual.h"
#include "H264VidEncode/src/bitstream/NalWriter.h"

namespace encoder {
namespace {

using Bytes = std::vector<uint8_t>;

// What `write` puts out, as digits.
template <typename Write>
std::string Digits(const Write& write) {
    // Has to hold the longest caller, whose 1000 fields of up to 32 bits can fill 4000 bytes.
    Bytes buffer(4096);
    BIT_WRITER bs;
    bs_init(bs, buffer);
    write(bs);
    // Taken before the alignment, which would count its padding as written.
    const int bits = bs_bits_written(bs);
    bs_align_zero(bs);
    std::string digits;
    for (size_t i = 0; i < bs_bytes_written(bs); ++i) digits += std::bitset<8>(buffer[i]).to_string();
    return digits.substr(0, bits);
}

TEST(BitWriter, FieldsOfEveryWidthFollowEachOther) {
    std::minstd_rand random;
    std::string expected;
    const std::string written = Digits([&](BIT_WRITER& bs) {
        for (int i = 0; i < 1000; ++i) {
            const int width = static_cast<int>(random() % 33);
            // The generator yields 31 bits, so the shift brings bit 31 into use. The mask is 64
            // bits wide because width can be 32.
            const auto value = static_cast<uint32_t>((uint64_t{random()} << 1) & ((uint64_t{1} << width) - 1));
            bs_write(bs, value, width);
            expected += std::bitset<32>(value).to_string().substr(32 - width);
        }
    });
    EXPECT_EQ(written, expected);
}

TEST(BitWriter, ExpGolombCodesHaveTheirPricedLength) {
    const std::pair<int, std::string> cases[] = {{0, "1"},       {1, "010"},
                                                 {-1, "011"},    {-3, "00111"},
                                                 {4, "0001000"}, {-65535, std::string(16, '0') + std::string(17, '1')}};
    for (const auto& code : cases) {
        EXPECT_EQ(Digits([&](BIT_WRITER& bs) { bs_write_se(bs, code.first); }), code.second);
        EXPECT_EQ(se_length(code.first), std::ssize(code.second));
    }
    // The first argument is the largest possible value: 0 needs no bits, 1 takes one bit, and 2
    // already uses Exp-Golomb.
    EXPECT_THAT((std::array{te_length(0, 0), te_length(1, 1), te_length(2, 1)}), testing::ElementsAre(0, 1, 3));
}

TEST(BitWriter, PadsWithZeros) {
    const std::string written = Digits([](BIT_WRITER& bs) {
        bs_write(bs, 1, 1);
        bs_align32_zero(bs);
        bs_write(bs, 1, 1);
        bs_write_zero_bytes(bs, 7);
        bs_write(bs, 1, 1);
        bs_write_zero_bytes(bs, 17);
    });
    // The 7 adds nothing, being less than a whole byte. The 17 first completes the open byte with
    // 6 zeros, then adds two zero bytes.
    EXPECT_EQ(written, "1" + std::string(31, '0') + "11" + std::string(6 + 16, '0'));
}

TEST(BitWriter, NeverStoresPastItsBuffer) {
    for (const int bytes : {11, 12, 40}) {
        Bytes memory(64);
        BIT_WRITER bs;
        // As 11 is no multiple of 4, a writer storing whole words would spill into the bytes
        // checked below.
        bs_init(bs, std::span(memory).first(11));
        bs_write_bytes(bs, Bytes(bytes, 0xFF));
        EXPECT_EQ(bs_overflowed(bs), bytes > 11);
        EXPECT_THAT(Bytes(memory.begin() + 11, memory.end()), testing::Each(0));
    }
}

TEST(CavlcResidual, WritesCodesWorkedOutByHand) {
    const auto digits = [](std::array<int16_t, 16> levels) {
        uint16_t nonzero = 0;
        for (int i = 0; i < 16; ++i) nonzero |= static_cast<uint16_t>((levels[i] != 0) << i);
        return Digits([&](BIT_WRITER& bs) { cavlc_write_residual_block(bs, {levels.data(), 16, 1, nonzero}, 0); });
    };
    // coeff_token, signs, levels, total_zeros, runs.
    EXPECT_EQ(digits({0, 3, 0, 1, -1, -1, 0, 1}),
              "0000100"
              "011"
              "1"
              "0010"
              "111"
              "10"
              "1"
              "1"
              "01");
    // The largest level of prefix 15, and the first of prefix 16.
    EXPECT_EQ(digits({-2064}), "000101" + std::string(15, '0') + "1" + std::string(12, '1') + "1");
    // The level codes as 2 * 2065 - 2 = 4128, less 2 for having fewer than three trailing ones.
    // Prefix 15 ends at 30 + 4095 = 4125, so 4126 needs prefix 16 and a 13-bit suffix of 0. The
    // final 1 says total_zeros is 0.
    EXPECT_EQ(digits({2065}), "000101" + std::string(16, '0') + "1" + std::string(13, '0') + "1");
}

TEST(NalWriter, EscapesWhatCouldPassForAStartCode) {
    const std::pair<Bytes, Bytes> cases[] = {
        {{0, 0, 1}, {0, 0, 3, 1}},
        {{0, 0, 0, 0, 0, 3}, {0, 0, 3, 0, 0, 3, 0, 3}},
        {{7, 0, 0, 4, 0, 1, 0, 0}, {7, 0, 0, 4, 0, 1, 0, 0}},
    };
    for (auto [payload, expected] : cases) {
        Bytes unit = {9, 9};
        // The old content of unit has to go. The header is 3 << 5 | 5 = 0x65.
        write_nal_unit({NalType::IdrSlice, 3, StartCode::Short}, payload, unit);
        expected.insert(expected.begin(), {0, 0, 1, 0x65});
        EXPECT_EQ(unit, expected);
    }
}

}  // namespace
}  // namespace encoder
