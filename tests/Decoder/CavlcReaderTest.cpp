// The syntax elements of the macroblock layer, as the CAVLC reader finds them in its window of the stream.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "Decoder/macroblock/CavlcReader.h"

namespace decoder {
namespace {

// The same elements read one by one from the stream itself, long codes and overruns included.
TEST(CavlcReader, ReadsEachElementAsTheStreamHoldsIt) {
    SliceParameters slice;
    CurrentMb current(slice);
    ReferenceLists references;
    references.count = {2, 3};  // te(v) as a flag, and as ue(v).
    current.references = &references;

    std::mt19937 random(5);
    for (int round = 0; round < 3000; ++round) {
        const bool sparse = round % 2 == 0;  // Codes of many leading zeros.
        // With 1 to 48 bytes for 48 elements, many rounds run past the end of the data, which is
        // intended.
        std::vector<uint8_t> data(random() % 48 + 1);
        // The AND of three random numbers leaves a bit set with a chance of one in eight, which
        // gives the long runs of zeros.
        for (uint8_t& byte : data) byte = static_cast<uint8_t>(sparse ? random() & random() & random() : random());
        const size_t size = data.size();
        // The padding lies behind `size`, so it may be read ahead but does not count as data.
        data.resize(size + kRbspPadding);

        BITSTREAM_READER expected({data.data(), size});
        // Must be made before `expected` reads on, since both have to start at the same bit. From
        // then on each keeps its own position.
        CavlcReader reader(expected, current);
        for (int element = 0; element < 48; ++element) {
            const int kind = static_cast<int>(random() % 8);
            switch (kind) {
                case 0: EXPECT_EQ(reader.DecodeMbType(), static_cast<uint8_t>(expected.ReadExpGolombUE())); break;
                case 1: EXPECT_EQ(reader.DecodeSubMbType(), expected.ReadExpGolombUE()); break;
                case 2: EXPECT_EQ(reader.DecodeTransformSize8x8Flag(), expected.ReadFlag()); break;
                case 3: {
                    // Read in a statement of its own: C++ does not fix the order in which the
                    // arguments of one call are evaluated, and x comes first in the stream.
                    const int x = expected.ReadExpGolombSE();
                    EXPECT_EQ(reader.ReadMvd(0, WholeMb{}), MakeVector(x, expected.ReadExpGolombSE()));
                    break;
                }
                case 4: EXPECT_EQ(reader.DecodeMbQpDelta(), static_cast<int16_t>(expected.ReadExpGolombSE())); break;
                case 5: {
                    const int predicted = static_cast<int>(random() % 9);
                    const bool usePredicted = expected.ReadFlag();
                    const int remaining = static_cast<int>(expected.ReadBits(3));
                    // The three bits belong to the element only when the flag is 0, so they are
                    // given back here.
                    if (usePredicted) expected.RewindBits(3);
                    // The remaining mode leaves out the predicted one: with 4 predicted, 3 means
                    // mode 3, but 4 means mode 5.
                    const int mode = usePredicted ? predicted : remaining + (remaining >= predicted ? 1 : 0);
                    EXPECT_EQ(reader.DecodeIntraNxNPredMode(predicted), mode);
                    break;
                }
                case 6: {
                    // With two references te(v) is a single inverted bit, so a 1 means index 0.
                    const unsigned list0 = 1 - expected.ReadBits(1);
                    EXPECT_EQ(reader.DecodeRefIdx(0, 0, 0), list0);
                    EXPECT_EQ(reader.DecodeRefIdx(1, 0, 0), expected.ReadExpGolombUE());
                    break;
                }
                default: {
                    const size_t count = random() % 4;
                    expected.AlignToByte();
                    const uint8_t* samples = expected.RemainingBytes().data();
                    expected.SkipBits(8 * count);
                    // Samples that reach past the end give a null pointer instead of a partial
                    // block.
                    EXPECT_EQ(reader.ReadPcmSamples(count), expected.Overran() ? nullptr : samples);
                }
            }
            ASSERT_EQ(reader.Overran(), expected.Overran()) << "round " << round << ", element " << element;
            // Asked after each element, so the question itself must not move the reader.
            ASSERT_EQ(reader.DecodeEndOfSliceFlag(), !expected.MoreRBSPData())
                << "round " << round << ", element " << element << ", kind " << kind;
        }
    }
}

}  // namespace
}  // namespace decoder
