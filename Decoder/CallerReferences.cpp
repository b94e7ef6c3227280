#include "Decoder/CallerReferences.h"

#include <array>
#include <utility>

namespace decoder {
namespace {

// B fields with nal_ref_idc 1 are references themselves: the second predicts from the first, as a P field does.
bool IsReferenceBField(const SliceHeader& header) {
    return header.slice_type == SliceType::B && header.key.IsField() && header.nal_ref_idc == 1;
}

// Whether this is a reference B field between a picture of type `past` and an I picture.
bool LeadsUpToIntra(const FrameModeBuffers& buffers, const SliceHeader& header, PictureCode past) {
    const auto [before, after] = buffers.references;
    return IsReferenceBField(header) && before && after && before->picture_type[0] == past &&
           after->picture_type[0] == PictureCode::I;
}

// A second field predicts from the first field of its own frame, which is the opposite field nearest to it, whichever
// parity comes first (8.2.4.2.5).
std::array<SampleSource, 2> CallerSources(const FrameModeBuffers& buffers, const SliceHeader& header, int list,
                                          const uint8_t* firstField) {
    const uint8_t* frame = buffers.references[list]->Samples();
    const MbStructure structure = header.key.structure;
    if (structure == kFrameMb) return {{{frame, kFrameMb}, {frame, kFrameMb}}};

    std::array<SampleSource, 2> sources = {{{frame, structure}, {frame, OppositeField(structure)}}};
    const bool isBottom = structure == kBottomFieldMb;
    if (firstField && list == 0 && (header.slice_type == SliceType::P || IsReferenceBField(header)))
        sources[1].frame = firstField;
    if ((isBottom || list == 1) && LeadsUpToIntra(buffers, header, PictureCode::I)) std::swap(sources[0], sources[1]);
    return sources;
}

}  // namespace

void SetupSliceContext(const FrameModeBuffers& buffers, const SliceHeader& header, const uint8_t* firstField,
                       RefPicLists& lists) {
    for (int list = 0; list < ListCount(header.slice_type); ++list) {
        if (!buffers.references[list]) continue;
        const std::array<SampleSource, 2> sources = CallerSources(buffers, header, list, firstField);
        for (int index : {0, 1}) lists[list].entries[index].samples = sources[index];
    }
}

int ColocatedList(const FrameModeBuffers& buffers, const SliceHeader& header) {
    return LeadsUpToIntra(buffers, header, PictureCode::P) ? 0 : 1;
}

}  // namespace decoder
