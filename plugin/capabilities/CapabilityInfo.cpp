#include "plugin/capabilities/CapabilityInfo.h"

#include <utility>

namespace plugin {
namespace {

using Params = UncompressedFormatParams_t;

// Replaces each format by one copy for every code in the low `bits` bits of `mask`.
template <typename Code>
void Vary(std::vector<Params>& formats, Code Params::*field, uint32_t mask, int bits) {
    std::vector<Params> varied;
    for (Params format : formats) {
        for (int bit = 0; bit < bits; ++bit) {
            format.*field = Code{1u << bit};
            if (mask >> bit & 1) varied.push_back(format);
        }
    }
    formats = std::move(varied);
}

}  // namespace

void ExpandCapabilityMasks(const CapabilityMasks& masks, std::vector<Params>& list) {
    std::vector<Params> formats = {
        {.opaque6572 = masks.opaque6572, .opaque57D0 = masks.opaque57D0, .opaque53CF = masks.opaque53CF}};
    Vary(formats, &Params::colorSpace, masks.colorSpaces, 4);
    Vary(formats, &Params::componentOrder, masks.componentOrders, 13);
    Vary(formats, &Params::chromaSubSampling, masks.chromaSubSamplings, 9);
    Vary(formats, &Params::resolution, masks.resolutions, 3);
    Vary(formats, &Params::signalStandard, masks.signalStandards, 11);
    Vary(formats, &Params::componentType, masks.componentTypes, 14);
    Vary(formats, &Params::componentRange, masks.componentRanges, 3);
    Vary(formats, &Params::fieldOrder, masks.fieldOrders, 11);
    Vary(formats, &Params::lineOrientation, masks.lineOrientations, 2);
    Vary(formats, &Params::rasterGeometry, masks.rasterGeometries, 4);
    list.insert(list.end(), formats.begin(), formats.end());
}

}  // namespace plugin
