// Changes the width of one interleaved 8-bit raster line. Lines have the widths of the table and need no alignment.
#pragma once

#include <cstdint>

#include "conversion/resample/TablesPQ.h"

namespace conversion {

// Null where no filter leads from the one width to the other.
const ResampleTablePQ* FindResampleTablePQ(int inWidth, int outWidth);

// 4:2:2 YCbCr, as Cb Y Cr Y or else as Y Cb Y Cr.
void ResampleLinePQ(const uint8_t* src, uint8_t* dst, const ResampleTablePQ& table, bool chromaFirst);

// Four bytes a pixel, with alpha first or else last. Alpha is written as 255.
void ResampleLinePQRgb32(const uint8_t* src, uint8_t* dst, const ResampleTablePQ& table, bool alphaFirst);

}  // namespace conversion
