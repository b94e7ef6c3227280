// The vector form of the line filter, for any table and vector width.
//
// A vector holds the sums of consecutive outputs, in whole periods. Every pair of neighbouring inputs under them is
// broadcast and multiplied by a column of coefficients, which says what the pair adds to each output; so nothing has to
// be gathered, and the outputs come out in order.
//
// `Isa` supplies `Sums` (a vector of 32-bit lanes), `MultiplyPairs` and `ToBytes`. It must have internal linkage, which
// keeps each instruction set's code in its own file.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>

#include "conversion/resample/LineFilter.h"

namespace conversion {

template <int kLanes>
struct CoefficientColumns {
    static constexpr int kMaxPairs = 24;

    constexpr explicit CoefficientColumns(const PolyLineCoefficientTable& table) : periods(kLanes / table.phaseCount) {
        for (int output = 0; output < periods * table.phaseCount; ++output) {
            const PolyLineCoefficientTable::Phase& phase = table.phases[output % table.phaseCount];
            int input = output / table.phaseCount * table.inputStep + phase.start;
            for (int16_t coefficient : phase.coefficients) {
                if (coefficient != 0) {
                    columns[input / 2][2 * output + input % 2] = coefficient;
                    if (pairs <= input / 2) pairs = input / 2 + 1;
                }
                ++input;
            }
        }
    }

    int periods;  // to a vector
    int pairs = 0;
    int16_t columns[kMaxPairs][2 * kLanes] = {};
};

template <class Isa, int kTableIndex>
class VectorLineFilter {
public:
    static void Run(const int16_t* padded, int periods, const PolyLineCoefficientTable& table, OutputRule rule,
                    uint8_t* dst) {
        if (periods < kBlockPeriods) return FilterLinePlain(padded, periods, table, rule, dst);
        // The last block ends with the line, and so may overlap the one before it.
        const int lastBlock = periods - kBlockPeriods;
        for (int next = 0; next < periods; next += kBlockPeriods) {
            const int period = next < lastBlock ? next : lastBlock;
            FilterBlock(padded + period * kInputStep, rule, dst + period * kPhases);
        }
    }

private:
    using Sums = typename Isa::Sums;

    static constexpr int kLanes = sizeof(Sums) / sizeof(int32_t);
    static constexpr int kPhases = kVectorTables[kTableIndex]->phaseCount;
    static constexpr int kInputStep = kVectorTables[kTableIndex]->inputStep;
    static constexpr int kUnityBits = kVectorTables[kTableIndex]->unityBits;
    static constexpr CoefficientColumns<kLanes> kPlan{*kVectorTables[kTableIndex]};
    static constexpr int kBlockVectors = 4;  // their bytes fill one vector
    static constexpr int kBlockPeriods = kBlockVectors * kPlan.periods;
    static constexpr int kUsedLanes = kPlan.periods * kPhases;

    static void FilterBlock(const int16_t* inputs, OutputRule rule, uint8_t* dst) {
        Sums sums[kBlockVectors] = {};
        for (int pair = 0; pair < kPlan.pairs; ++pair) {
            Sums column;
            std::memcpy(&column, kPlan.columns[pair], sizeof(column));
            for (int v = 0; v < kBlockVectors; ++v) {
                int32_t both;
                std::memcpy(&both, inputs + v * kPlan.periods * kInputStep + 2 * pair, sizeof(both));
                sums[v] += Isa::MultiplyPairs(Sums{} + both, column);
                asm("" : "+x"(sums[v]));  // or GCC forms every product first, and spills most of them
            }
        }
        const int shift = kUnityBits + (rule.centred ? kCentredExtraBits : 0);
        const int32_t bias = (1 << (shift - 1)) + (rule.centred ? 128 << shift : 0);
        for (Sums& sum : sums) {
            if (rule.centred) sum += sum >> 31;  // a negative half rounds down
            sum = (sum + bias) >> shift;
        }
        Store(Isa::ToBytes(sums, rule), dst);
    }

    template <class Bytes>
    static void Store(const Bytes& bytes, uint8_t* dst) {
        if constexpr (kUsedLanes == kLanes) {
            std::memcpy(dst, &bytes, sizeof(bytes));
        } else {
            for (int v = 0; v < kBlockVectors; ++v)
                std::memcpy(dst + v * kUsedLanes, reinterpret_cast<const uint8_t*>(&bytes) + v * kLanes, kUsedLanes);
        }
    }
};

template <class Isa>
constexpr VectorFilters MakeVectorFilters() {
    return []<int... kIndex>(std::integer_sequence<int, kIndex...>) {
        return VectorFilters{{VectorLineFilter<Isa, kIndex>::Run...}};
    }
    (std::make_integer_sequence<int, kVectorTableCount>());
}

}  // namespace conversion
