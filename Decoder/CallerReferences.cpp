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

// The second field of a P frame predicts from its reference frame and from the first field of its own frame, in the
// order and of the parities that its list gives (8.2.4.2.5), whichever parity comes first: where the stream keeps a
// single reference frame, the first field alone.
std::array<SampleSource, 2> SecondPFieldSources(const FrameModeBuffers& buffers, const RefPicList& list,
                                                const uint8_t* firstField, int currentStore) {
    std::array<SampleSource, 2> sources;
    for (int index : {0, 1}) {
        const StoredPicture named = list.entries[index].picture;
        sources[index] = {named.store == currentStore ? firstField : buffers.references[0]->Samples(), named.structure};
    }
    return sources;
}

// A reference B field predicts from the first field of its own frame as a P field does.
std::array<SampleSource, 2> CallerSources(const FrameModeBuffers& buffers, const SliceHeader& header, int list,
                                          const uint8_t* firstField) {
    const uint8_t* frame = buffers.references[list]->Samples();
    const MbStructure structure = header.key.structure;
    if (structure == kFrameMb) return {{{frame, kFrameMb}, {frame, kFrameMb}}};

    std::array<SampleSource, 2> sources = {{{frame, structure}, {frame, OppositeField(structure)}}};
    const bool isBottom = structure == kBottomFieldMb;
    if (firstField && list == 0 && IsReferenceBField(header)) sources[1].frame = firstField;
    if ((isBottom || list == 1) && LeadsUpToIntra(buffers, header, PictureCode::I)) std::swap(sources[0], sources[1]);
    return sources;
}

}  // namespace

void SetupSliceContext(const FrameModeBuffers& buffers, const SliceHeader& header, const uint8_t* firstField,
                       int currentStore, RefPicLists& lists) {
    for (int list = 0; list < ListCount(header.slice_type); ++list) {
        if (!buffers.references[list]) continue;
        const std::array<SampleSource, 2> sources =
            firstField && header.slice_type == SliceType::P
                ? SecondPFieldSources(buffers, lists[list], firstField, currentStore)
                : CallerSources(buffers, header, list, firstField);
        for (int index : {0, 1}) lists[list].entries[index].samples = sources[index];
    }
}

bool CheckFrameModeSources(const FrameModeBuffers& buffers, bool usesCallerReferences, const FrameStores& stores,
                           int currentStore, RefPicLists& lists, int listCount) {
    std::array<int, 2> callerStore = {-1, -1};
    for (int list = 0; list < listCount; ++list) {
        if (!usesCallerReferences || !buffers.references[list]) continue;
        if ((callerStore[list] = buffers.reference_stores[list]) >= 0) continue;
        for (const REF_LIST_ENTRY& entry : lists[list])
            if (entry.picture.store != currentStore) {
                callerStore[list] = entry.picture.store;
                break;
            }
    }
    bool missing = false;
    for (int list = 0; list < listCount; ++list) {
        for (REF_LIST_ENTRY& entry : lists[list]) {
            const int store = entry.picture.store;
            entry.missing = false;
            if (store == currentStore) continue;
            const uint8_t* own = stores[store].samples.data();
            // The caller's buffer serves the entries that name its picture, and only those.
            if (entry.samples.frame != own && store == callerStore[list]) continue;
            entry.samples = {own, entry.picture.structure};
            if (stores[store].samples_of == stores[store].decode_index) continue;
            const int other = store == callerStore[0] ? 0 : store == callerStore[1] ? 1 : -1;
            if (other >= 0)
                entry.samples.frame = buffers.references[other]->Samples();
            else
                entry.missing = missing = true;
        }
    }
    return missing;
}

int ColocatedList(const FrameModeBuffers& buffers, const SliceHeader& header) {
    return LeadsUpToIntra(buffers, header, PictureCode::P) ? 0 : 1;
}

}  // namespace decoder
