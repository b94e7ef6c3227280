/*
 * Applies given boundary strengths to the samples of one macroblock. For each edge it pairs a
 * kernel with a sample area, a strength word of one byte per quarter, and the record across the
 * edge, whose QP helps to choose the kernel's indices. The vertical edges must go first, since the
 * horizontal pass reads the samples they leave. An outer edge between frame and field macroblocks
 * may take two passes, each with its own neighbour, lines and strengths.
 */
#include "Decoder/deblock/MacroblockFilter.h"

#include <algorithm>
#include <array>

#include "common/H264Tables.h"

namespace decoder {
namespace {

// The kernels for edges of one direction.
struct EdgeFilters {
    LumaEdgeKernel luma;
    ChromaEdgeKernel chroma;
};

class MacroblockFilter {
public:
    MacroblockFilter(const CodedPicture& picture, const EdgeKernels& kernels, const EdgeSite& site)
        : picture_(picture),
          kernels_(kernels),
          site_(site),
          current_(picture.deblock_records[site.current]),
          samples_(MacroblockSamples(picture, site.position)) {}

    void FilterVerticalEdges(const MbStrengths& strengths) const {
        const EdgeFilters filters{kernels_.FilterLumaVertEdge, kernels_.FilterChromaVertEdge};
        // An edge without a neighbour has strength 0, so this test also keeps `Record` from being
        // called with `EdgeSite::kNone`, which is -1.
        if (strengths.vertical[0] != 0) {
            if (site_.mixed_left)
                FilterMixedLeftEdge(strengths);
            else
                FilterEdge(filters, samples_, strengths.vertical[0], Record(site_.left));
        }
        FilterInnerEdges<4, 0>(filters, strengths.vertical);
    }

    void FilterHorizontalEdges(const MbStrengths& strengths) const {
        const EdgeFilters filters{kernels_.FilterLumaHorzEdge, kernels_.FilterChromaHorzEdge};
        if (strengths.horizontal[0] != 0) {
            if (site_.two_pass_top) {
                const DeblockRecord& bottomField = Record(site_.above + picture_.PicWidthInMbs);
                FilterEdge(filters, FieldLines(0), strengths.horizontal[0], Record(site_.above));
                // `horizontal[0]` covers the top field macroblock alone. The word for the bottom
                // one is derived here, from the records only, since motion is not compared on a
                // mixed edge.
                FilterEdge(filters, FieldLines(1), MixedTopEdgeBS(current_, bottomField), bottomField);
            } else {
                FilterEdge(filters, samples_, strengths.horizontal[0], Record(site_.above));
            }
        }
        FilterInnerEdges<0, 4>(filters, strengths.horizontal);
    }

private:
    const DeblockRecord& Record(int index) const { return picture_.deblock_records[index]; }

    // 8.7.2.2.
    EdgeIndex Index(int plane, const DeblockRecord& other) const {
        // QPs of 30 and 33 give (30 + 33 + 1) >> 1 = 32, and an offset of -6 then gives index 26.
        // The offsets are the current macroblock's, even if the other one is of another slice.
        const int qPav = (current_.qp[plane] + other.qp[plane] + 1) >> 1;
        const auto index = [qPav](int offset) {
            return static_cast<uint8_t>(std::clamp(qPav + offset, 0, h264::kMaxQp));
        };
        return {index(current_.settings.FilterOffsetA), index(current_.settings.FilterOffsetB)};
    }

    // The even or the odd lines of a frame macroblock.
    SampleArea FieldLines(int parity) const {
        const ptrdiff_t chroma = parity * samples_.chroma_stride;
        return {samples_.luma + parity * samples_.luma_stride, samples_.cb + chroma, samples_.cr + chroma,
                2 * samples_.luma_stride, 2 * samples_.chroma_stride};
    }

    [[gnu::always_inline]] void FilterEdge(EdgeFilters filters, const SampleArea& edge, uint32_t strengths,
                                           const DeblockRecord& other) const {
        filters.luma(edge.luma, edge.luma_stride, strengths, Index(0, other));
        if (picture_.has_chroma)
            filters.chroma(edge.cb, edge.cr, edge.chroma_stride, strengths, Index(1, other), Index(2, other));
    }

    void FilterMixedLeftEdge(const MbStrengths& strengths) const {
        const EdgeFilters filters{kernels_.FilterLumaVertEdgeMbaff, kernels_.FilterChromaVertEdgeMbaff};
        for (int half = 0; half < 2; ++half)
            FilterEdge(filters, site_.position.IsField() ? samples_.At(0, half * kMbSize / 2) : FieldLines(half),
                       half == 0 ? strengths.vertical[0] : strengths.second_left,
                       Record(site_.left + half * picture_.PicWidthInMbs));
    }

    // Edges lie `kStepX` and `kStepY` samples apart. Only the middle one is an edge of chroma and of 8x8 transforms.
    template <int kStepX, int kStepY>
    [[gnu::always_inline]] void FilterInnerEdges(EdgeFilters filters, const std::array<uint32_t, 4>& strengths) const {
        const auto filterLuma = [&](int edge) {
            if (current_.transform_size_8x8_flag || strengths[edge] == 0) return;
            filters.luma(samples_.At(edge * kStepX, edge * kStepY).luma, samples_.luma_stride, strengths[edge],
                         Index(0, current_));
        };
        if ((strengths[1] | strengths[2] | strengths[3]) == 0) return;
        // The edges go in rising order, as each reads samples that the one before it may have
        // changed.
        filterLuma(1);
        if (strengths[2] != 0) FilterEdge(filters, samples_.At(2 * kStepX, 2 * kStepY), strengths[2], current_);
        filterLuma(3);
    }

    const CodedPicture& picture_;
    const EdgeKernels& kernels_;
    const EdgeSite& site_;
    const DeblockRecord current_;
    const SampleArea samples_;
};

}  // namespace

void DeblockMacroblock(const CodedPicture& picture, const EdgeKernels& kernels, const EdgeSite& site,
                       const MbStrengths& strengths) {
    const MacroblockFilter filter(picture, kernels, site);
    filter.FilterVerticalEdges(strengths);
    filter.FilterHorizontalEdges(strengths);
}

}  // namespace decoder
