// The row functions of the RGB input classes.
#pragma once

#include "conversion/formatter/Variants.h"
#include "conversion/formatter/layouts/Rgb.h"

namespace conversion {

// What a row is read for. The vector classes round differently for each.
enum class RowPurpose { BytePlanes, WordPlanes, Blocks };

// As YCbCr.
void ReadPlainRgbRow(RgbLayout layout, RowPurpose purpose, const FormatterInfo_t& info, const SourceRun& run,
                     PlanarRow<int16_t> samples);
void ReadVectorRgbRow(RgbLayout layout, RowPurpose purpose, const FormatterInfo_t& info, const SourceRun& run,
                      PlanarRow<int16_t> samples);

// As R, G and B: at the codec's depth in the plain classes, and at ten bits in the vector classes.
void ReadPlainChannels(RgbLayout layout, const FormatterInfo_t& info, const SourceRun& run,
                       PlanarRow<int16_t> channels);
void ReadVectorChannels(RgbLayout layout, const FormatterInfo_t& info, const SourceRun& run,
                        PlanarRow<int16_t> channels);

// One of the above as a ReadRow, its leading arguments bound.
template <auto kRead, auto... kArguments>
void Reader(const FormatterInfo_t& info, const SourceRun& run, PlanarRow<int16_t> samples) {
    kRead(kArguments..., info, run, samples);
}

}  // namespace conversion
