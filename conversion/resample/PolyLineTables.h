// The polyphase filters of the line resamplers.
#pragma once

#include <cstdint>

namespace conversion {

// Each period takes `inputStep` samples and gives one output per phase. The line is read as if `edgePad` copies of its
// first sample stood before it, and as many copies of its last sample after it as the taps ask for.
struct PolyLineCoefficientTable {
    static constexpr int kMaxPhases = 4;
    static constexpr int kMaxTaps = 16;

    struct Phase {
        int start;                       // of its first tap in the padded line, from the start of the period
        int16_t coefficients[kMaxTaps];  // unused taps are 0
    };

    int phaseCount;
    int inputStep;
    int edgePad;
    Phase phases[kMaxPhases];
    int unityBits = 11;  // the coefficients of a phase sum to 1 << unityBits

    constexpr int Periods(int inputs) const { return (inputs + inputStep - 1) / inputStep; }
    constexpr int Outputs(int inputs) const { return phaseCount * Periods(inputs); }
};

// clang-format off

inline constexpr PolyLineCoefficientTable kTable3For4{3, 4, 7, {
    {0, {-12, 34, -43, 0, 119, -292, 449, 1538, 449, -292, 119, 0, -43, 34, -12}},
    {1, {-12, 19, 0, -61, 142, -170, 0, 1383, 968, -256, 0, 85, -73, 29, 0, -6}},
    {2, {-6, 0, 29, -73, 85, 0, -256, 968, 1383, 0, -170, 142, -61, 0, 19, -12}}}};

inline constexpr PolyLineCoefficientTable kTable4For3{4, 3, 3, {
    {0, {0, 0, 0, 2048}},
    {0, {-13, 62, -182, 577, 1834, -307, 109, -32}},
    {1, {-30, 117, -333, 1270, 1270, -333, 117, -30}},
    {2, {-32, 109, -307, 1834, 577, -182, 62, -13}}}};

inline constexpr PolyLineCoefficientTable kTable2For3{2, 3, 7, {
    {0, {11, 0, -47, 82, 0, -248, 546, 1360, 546, -248, 0, 82, -47, 0, 11}},
    {2, {17, -34, 0, 107, -184, 0, 1118, 1118, 0, -184, 107, 0, -34, 17}}}};

inline constexpr PolyLineCoefficientTable kTable3For2{3, 2, 7, {
    {0, {0, 0, 0, 0, 0, 0, 0, 2048}},
    {0, {-6, 16, -33, 59, -100, 170, -312, 836, 1691, -402, 205, -119, 71, -40, 21, -9}},
    {1, {-9, 21, -40, 71, -119, 205, -402, 1691, 836, -312, 170, -100, 59, -33, 16, -6}}}};

inline constexpr PolyLineCoefficientTable kTable1For4{1, 4, 7, {
    {0, {-38, -5, 48, 116, 189, 255, 300, 318, 300, 255, 189, 116, 48, -5, -38}}}};

// A 15-tap low-pass filter over the line with three zeros after each sample, less the taps that would meet the zeros.
inline constexpr PolyLineCoefficientTable kTable4For1{4, 1, 1, {
    {0, {23, 466, 23}},
    {0, {-23, 413, 131, -9}},
    {0, {-23, 279, 279, -23}},
    {0, {-9, 131, 413, -23}}}, 9};

inline constexpr PolyLineCoefficientTable kTable1For2{1, 2, 3, {
    {0, {8, 160, 503, 706, 503, 160, 8}}}};

inline constexpr PolyLineCoefficientTable kTable2For1{2, 1, 1, {
    {0, {90, 844, 90}},
    {0, {-15, 527, 527, -15}}}, 10};

inline constexpr PolyLineCoefficientTable kDraftTable2For3{2, 3, 1, {
    {0, {498, 1499, 51}},
    {1, {51, 1499, 498}}}};

// A bank of the draft resamplers' streaming filter. Tap 0 meets the newest sample, and a phase sums to about 2048.
struct DraftFilterBank {
    static constexpr int kTaps = 8;

    int phaseCount;
    int16_t phases[PolyLineCoefficientTable::kMaxPhases][kTaps];
};

inline constexpr DraftFilterBank kFourPhaseBank{4, {
    {9, -5, -141, 1402, 960, -203, 26, 0},
    {18, -72, 87, 1667, 478, -157, 28, 0},
    {28, -157, 478, 1667, 87, -72, 18, 0},
    {26, -203, 960, 1402, -141, -5, 9, 0}}};

inline constexpr DraftFilterBank kThreePhaseBank{3, {
    {10, -13, -114, 1460, 876, -198, 26, 0},
    {22, -112, 263, 1702, 263, -112, 22, 0},
    {26, -198, 876, 1460, -114, -13, 10, 0}}};

// clang-format on

// The table that gives what streaming a line through `bank` gives, `inputStep` phases to an output.
constexpr PolyLineCoefficientTable AsTable(const DraftFilterBank& bank, int inputStep) {
    constexpr int kHalfWindow = DraftFilterBank::kTaps / 2;
    const int modulus = bank.phaseCount;
    int position = modulus + modulus / 2 - kHalfWindow * modulus;
    while (position < 0) position += inputStep;  // the outputs that are dropped while the window fills

    PolyLineCoefficientTable table{modulus, inputStep, kHalfWindow, {}};
    for (int phase = 0; phase < modulus; ++phase, position += inputStep) {
        table.phases[phase].start = position / modulus;
        for (int tap = 0; tap < DraftFilterBank::kTaps; ++tap)
            table.phases[phase].coefficients[tap] = bank.phases[position % modulus][DraftFilterBank::kTaps - 1 - tap];
    }
    return table;
}

inline constexpr PolyLineCoefficientTable kDraftTable4For3 = AsTable(kFourPhaseBank, 3);
inline constexpr PolyLineCoefficientTable kDraftTable3For2 = AsTable(kThreePhaseBank, 2);

}  // namespace conversion
