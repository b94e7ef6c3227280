/*
 * Walks the picture in filtering order, deriving each macroblock's strengths immediately before
 * its own edges are filtered.
 */
#include "Decoder/deblock/Deblock.h"

#include "Decoder/deblock/MacroblockFilter.h"

namespace decoder {

void DeblockPicture(const CodedPicture& picture, const DspTable& dsp) {
    ForEachFilteredMacroblock(
        picture, [&](const EdgeSite& site) { DeblockMacroblock(picture, dsp.edge, site, ComputeBS(picture, site)); });
}

}  // namespace decoder
