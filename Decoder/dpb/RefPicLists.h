// The reference picture lists of a slice (H.264 8.2.4).
#pragma once

#include <array>
#include <cstdint>

#include "Decoder/dpb/FrameStore.h"
#include "Decoder/dpb/PictureNumbers.h"
#include "Decoder/syntax/SliceHeader.h"

namespace decoder {

// The lines to predict from: those of a frame store, or in frame mode those of the caller.
struct SampleSource {
    const uint8_t* frame = nullptr;
    MbStructure structure = kFrameMb;
};

struct REF_LIST_ENTRY {
    StoredPicture picture;
    bool long_term = false;
    SampleSource samples;
    ReferenceWeights weights;
    bool padding = false;   // Lengthens a list of too few references: a stream predicts from it only when damaged.
    bool stand_in = false;  // Stands for the references of a list that has none.
    bool missing = false;   // Neither the caller nor the store has its lines.
};

struct RefPicList {
    int length = 0;
    std::array<REF_LIST_ENTRY, kMaxReferences> entries;

    REF_LIST_ENTRY* begin() { return entries.data(); }
    REF_LIST_ENTRY* end() { return begin() + length; }
    const REF_LIST_ENTRY* begin() const { return entries.data(); }
    const REF_LIST_ENTRY* end() const { return begin() + length; }
};
using RefPicLists = std::array<RefPicList, 2>;

// Each list gets the length that the header asks for, and every entry names a store: where the stream has too few
// references the first entry is repeated, and where it has none, or names one that is missing, store 0 stands in.
// `current` is the store being decoded into, with its order counts set.
RefPicLists BuildRefPicLists(const FrameStores& stores, const DECODER_FRAME_STORE& current, const SliceHeader& header);

// The vertical chroma offset, in eighth samples, between fields of different parity (Table 8-9).
constexpr int8_t ChromaMvOffset(MbStructure current, MbStructure reference) {
    return static_cast<int8_t>(2 * (Parity(current) - Parity(reference)));
}

// Spells the lists out for the macroblock layer, for each structure that a macroblock of `picture` can have.
void ResolveRefPicLists(const RefPicLists& lists, const FrameStores& stores, const CodedPicture& picture,
                        std::array<ReferenceLists, 3>& resolved);

}  // namespace decoder
