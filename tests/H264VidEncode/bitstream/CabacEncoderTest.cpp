/*
 * Compares the CABAC encoder with a slow bit-serial model that follows the standard's flowcharts.
 * Both receive the same random mix of context-coded, bypassed and terminating bins, and after the
 * flush their bytes must be equal. The model emits a bit once low_ settles it and counts the
 * undecided ones in outstanding_, so a carry never has to reach back into bits already stored.
 */
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "H264VidEncode/src/bitstream/CabacEncoder.h"

namespace encoder {
namespace {

// The flowcharts of H.264 9.3.4.2 to 9.3.4.5, a bit at a time.
class SerialEncoder {
public:
    explicit SerialEncoder(int qp) {
        for (const auto& columns : h264::kCabacInit) {
            const int state = std::clamp(((columns[0].m * qp) >> 4) + columns[0].n, 1, 126);
            // States up to 63 favour 0 and the rest favour 1, with a higher index for a stronger
            // bias: 70 becomes index 6 with mps true.
            contexts_.push_back(state <= 63 ? Context{63 - state, false} : Context{state - 64, true});
        }
    }

    void Decision(int ctxIdx, bool bin) {
        Context& context = contexts_[ctxIdx];
        const int lps_range = h264::kCabacRangeLps[context.index][range_ >> 6 & 3];
        range_ -= lps_range;
        if (bin == context.mps) {
            context.index = h264::kCabacNextStateMps[context.index];
        } else {
            low_ += range_;
            range_ = lps_range;
            // Tests the old index, so it must come before the table step. The favoured value flips
            // only from index 0.
            context.mps ^= context.index == 0;
            context.index = h264::kCabacNextStateLps[context.index];
        }
        Renormalise();
    }

    void Bypass(bool bin) {
        // Doubles low_ where a halved range_ would be expected, which is why Settle gets 512 and
        // not 256.
        low_ = 2 * low_ + (bin ? range_ : 0);
        Settle(512);
    }

    void GoOn() {
        range_ -= 2;
        Renormalise();
    }

    std::vector<uint8_t> End() {
        low_ += range_ - 2;
        range_ = 2;
        Renormalise();
        // The flush writes the top two bits of low_ and a closing 1, which also serves as the RBSP
        // stop bit.
        Put(low_ >> 9 & 1);
        bits_.insert(bits_.end(), {(low_ >> 8 & 1) != 0, true});
        std::vector<uint8_t> bytes((bits_.size() - 1 + 7) / 8);
        for (size_t i = 1; i < bits_.size(); ++i)
            bytes[(i - 1) / 8] |= bits_[i] << (7 - (i - 1) % 8);  // not the first bit
        return bytes;
    }

private:
    struct Context {
        int index;
        bool mps;
    };

    void Renormalise() {
        for (; range_ < 256; range_ *= 2, low_ *= 2) Settle(256);
    }

    void Settle(int quarter) {
        if (low_ < quarter) {
            Put(false);
        } else if (low_ >= 2 * quarter) {
            low_ -= 2 * quarter;
            Put(true);
        } else {
            // The bit depends on a later carry. With quarter 256, a low_ of 300 becomes 44 and one
            // bit waits; Put(true) then writes 1 followed by 0.
            low_ -= quarter;
            ++outstanding_;
        }
    }

    void Put(bool bit) {
        bits_.push_back(bit);
        bits_.insert(bits_.end(), std::exchange(outstanding_, 0), !bit);
    }

    std::vector<Context> contexts_;
    std::vector<bool> bits_;
    int low_ = 0;
    int range_ = 510;
    int outstanding_ = 0;
};

TEST(CabacEncoder, GivesTheBytesOfTheBitSerialProcess) {
    std::minstd_rand random;
    // Lengths grow by about an eighth, so short streams are tested densely and long ones sparsely.
    for (int bins = 0; bins < 50'000; bins += 1 + bins / 8) {
        const int qp = bins % 52;
        SerialEncoder serial(qp);
        std::vector<uint8_t> bytes(bins + 8);
        BIT_WRITER bs;
        bs_init(bs, bytes);
        CABAC_ENCODER cabac;
        cabac_init_contexts(cabac, SliceType::I, qp, 0);
        cabac_start(cabac, bs);

        for (int i = 0; i < bins; ++i) {
            const int choice = static_cast<int>(random() % 100);
            // Each context has a bias of its own. The runs of bypassed ones make bytes of 0xFF that wait for a carry.
            const bool in_run = i % 500 > 440;
            const bool bin = in_run || static_cast<int>(random() % 70) < choice;
            if (in_run || choice > 80) {
                serial.Bypass(bin);
                cabac_encode_bypass(cabac, bin);
            } else if (choice == 80) {
                serial.GoOn();
                cabac_encode_terminate(cabac, false);
            } else {
                // Choices 0 to 79 spread over contexts 0 to 395. Choice 0 codes only zeros here,
                // and from 70 upwards only ones.
                serial.Decision(5 * choice, bin);
                cabac_encode_decision(cabac, 5 * choice, bin);
            }
        }
        // Has to be asked before the flush, since it predicts an upper bound for the size after
        // it.
        const int most_bits = cabac_bits_when_flushed(cabac);
        cabac_encode_flush(cabac, bs);
        bytes.resize(bs_bytes_written(bs));
        ASSERT_EQ(bytes, serial.End()) << bins << " bins";
        EXPECT_LE(bs_bits_written(bs), most_bits);
    }
}

}  // namespace
}  // namespace encoder
