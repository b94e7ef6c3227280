// How a coded picture of a single field lies in a standard-definition raster. Stored files depend on these offsets.
#pragma once

#include <array>

#include "conversion/raster/RasterFormat.h"

namespace conversion {

// Encoding: codec line i is line i + `top` of one host field. Fields count in the order in which they are stored.
struct FieldSource {
    int field;
    int top;
};

// Decoding: the picture is every `codecStep`th line from `firstCodecLine` on, at most `maxLines` of them. Its line i
// becomes line i + `top` of each host field.
struct FieldTarget {
    std::array<int, 2> top;
    int maxLines;
    int firstCodecLine = 0;
    int codecStep = 1;
};

struct FieldPlanPair {
    FieldSource (*toCodec)(const RasterFormatDescription&);    // null at a reduced resolution
    FieldTarget (*fromCodec)(const RasterFormatDescription&);  // null where the field order is refused
};

// Null where the coded picture is not one field of a width that is resized for this raster.
const FieldPlanPair* FindFieldPlans(const RasterFormatDescription& format);

}  // namespace conversion
