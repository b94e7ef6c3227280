// The one FIR filter behind every line resampler: a padded line of 16-bit values in, bytes out.
#pragma once

#include <cstdint>

#include "conversion/resample/PolyLineTables.h"

namespace conversion {

// How a sum becomes a byte.
struct OutputRule {
    bool centred = false;  // the line has 10-bit values, signed around mid-grey; halves round away from that
    uint8_t min = 0;
    uint8_t max = 255;
};

inline constexpr OutputRule kUnsignedRule{};

// The bits that a centred line has beyond a byte's.
inline constexpr int kCentredExtraBits = 2;

// What a filter may read after the last sample of a padded line.
inline constexpr int kTrailingPad = 2 * PolyLineCoefficientTable::kMaxTaps;

// Writes `periods` outputs per phase of the table.
using LineFilter = void (*)(const int16_t* padded, int periods, const PolyLineCoefficientTable& table, OutputRule rule,
                            uint8_t* dst);

// The definition; takes any table.
void FilterLinePlain(const int16_t* padded, int periods, const PolyLineCoefficientTable& table, OutputRule rule,
                     uint8_t* dst);

// The same results, by the widest vector form that is built for the table.
void FilterLineVector(const int16_t* padded, int periods, const PolyLineCoefficientTable& table, OutputRule rule,
                      uint8_t* dst);

// One instruction set's forms, each for the table of the same index.
inline constexpr const PolyLineCoefficientTable* kVectorTables[] = {
    &kTable4For1, &kTable2For1, &kTable4For3,      &kTable1For4,      &kTable1For2,     &kTable3For4,
    &kTable3For2, &kTable2For3, &kDraftTable4For3, &kDraftTable3For2, &kDraftTable2For3};
inline constexpr int kVectorTableCount = sizeof(kVectorTables) / sizeof(kVectorTables[0]);

struct VectorFilters {
    LineFilter forTable[kVectorTableCount];
};

extern const VectorFilters kSse2LineFilters;
extern const VectorFilters kAvx2LineFilters;

}  // namespace conversion
