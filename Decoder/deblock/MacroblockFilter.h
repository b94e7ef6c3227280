// Filters the edges of one macroblock in the order of H.264 8.7: vertical ones from the left, then horizontal ones from
// the top.
#pragma once

#include "Decoder/deblock/Strengths.h"
#include "Decoder/dsp/DecoderDsp.h"

namespace decoder {

// The macroblocks before it have been filtered. Strengths of edges that the site does not have are 0.
void DeblockMacroblock(const CodedPicture& picture, const EdgeKernels& kernels, const EdgeSite& site,
                       const MbStrengths& strengths);

// Calls `visit(site)` in filtering order for every macroblock whose slice has the filter on.
template <typename Visit>
void ForEachFilteredMacroblock(const CodedPicture& picture, Visit visit) {
    const int width = picture.PicWidthInMbs;
    const int rowsTogether = picture.MbaffFrameFlag ? 2 : 1;
    for (int top = 0; top < picture.PicHeightInMbs(); top += rowsTogether)
        for (int x = 0; x < width; ++x)
            for (int y = top; y < top + rowsTogether; ++y)
                if (picture.deblock_records[y * width + x].settings.mode != DeblockMode::Off)
                    visit(EdgeSite(picture, x, y));
}

}  // namespace decoder
