/*
 * Runs a polyphase FIR table over a padded line, period by period, and turns each sum into a byte.
 * FilterLineVector hands the whole line to a form built for the table, or to FilterLinePlain if
 * there is none.
 */
#include "conversion/resample/LineFilter.h"

#include <algorithm>
#include <iterator>
#include <numeric>

#include "platform/Platform.h"

namespace conversion {
namespace {

// A centred sum is rounded by magnitude, so that halves go away from mid-grey on both sides. With
// 11 unity bits the shift is 13 and half is 4096: a sum of 4096 gives 129, and -4096 gives 127.
uint8_t ToByte(int sum, int unityBits, OutputRule rule) {
    const int shift = unityBits + (rule.centred ? kCentredExtraBits : 0);
    const int half = 1 << (shift - 1);
    const int value = !rule.centred ? (sum + half) >> shift
                      : sum >= 0    ? 128 + ((half + sum) >> shift)
                                    : 128 - ((half - sum) >> shift);
    return std::clamp<int>(value, rule.min, rule.max);
}

}  // namespace

void FilterLinePlain(const int16_t* padded, int periods, const PolyLineCoefficientTable& table, OutputRule rule,
                     uint8_t* dst) {
    for (int period = 0; period < periods; ++period, padded += table.inputStep) {
        for (int phase = 0; phase < table.phaseCount; ++phase) {
            const auto& [start, coefficients] = table.phases[phase];
            *dst++ = ToByte(std::inner_product(std::begin(coefficients), std::end(coefficients), padded + start, 0),
                            table.unityBits, rule);
        }
    }
}

void FilterLineVector(const int16_t* padded, int periods, const PolyLineCoefficientTable& table, OutputRule rule,
                      uint8_t* dst) {
    const VectorFilters& filters = platform::CpuFeatures().avx2 ? kAvx2LineFilters : kSse2LineFilters;
    // Tables are matched by address, so a copy with equal contents takes the plain path.
    const auto index = std::find(kVectorTables, std::end(kVectorTables), &table) - kVectorTables;
    const LineFilter filter = index < kVectorTableCount ? filters.forTable[index] : FilterLinePlain;
    filter(padded, periods, table, rule, dst);
}

}  // namespace conversion
