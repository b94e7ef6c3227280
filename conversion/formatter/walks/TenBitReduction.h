// From 10-bit samples to the bytes of 8-bit planes: each sample, or the mean of two rounded up, is reduced with
// (x + 2) >> 2 and then held to limits made for bytes. Every step wraps to 16 bits, so any samples give the same bytes
// in every form.
#pragma once

#include <cstdint>

#include "conversion/formatter/walks/InputCommon.h"

namespace conversion {

// `limits` come from SampleLimits::ForBytes.
void ReduceRow(const int16_t* samples, int count, const SampleLimits& limits, uint8_t* codes);
void ReduceMeanRow(const int16_t* a, const int16_t* b, int count, const SampleLimits& limits, uint8_t* codes);

// These reduce the whole vectors of a row and return how many samples that was. For a processor with AVX2 only.
int ReduceRowAvx2(const int16_t* samples, int count, const SampleLimits& limits, uint8_t* codes);
int ReduceMeanRowAvx2(const int16_t* a, const int16_t* b, int count, const SampleLimits& limits, uint8_t* codes);

}  // namespace conversion
