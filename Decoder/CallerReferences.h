// Frame mode: points the entries of a slice's lists at the pictures that the caller keeps.
#pragma once

#include <cstdint>

#include "Decoder/OutputPictureInfo.h"
#include "Decoder/dpb/RefPicLists.h"
#include "Decoder/syntax/SliceHeader.h"

namespace decoder {

// The P second field of a frame whose first field is I predicts from the decoder's own stores, unless the caller gave
// a reference frame for it: a caller that takes such a frame for an I picture gives none.
class CallerReferencePolicy {
public:
    // To be asked for every slice, in order.
    bool UsesCallerReferences(const SliceHeader& header, bool secondField, bool hasReference) {
        if (header.first_mb_in_slice == 0) {
            follows_intra_ = secondField && previous_slice_type_ == SliceType::I;
            previous_slice_type_ = header.slice_type;
        }
        return !(header.key.IsField() && follows_intra_ && !hasReference && previous_slice_type_ != SliceType::B);
    }

private:
    SliceType previous_slice_type_ = SliceType::P;
    bool follows_intra_ = false;
};

// Frame mode: makes each entry of the lists predict from the lines of the picture that it names. The caller's buffer of
// a list holds the picture in the store that `buffers.reference_stores` gives, unless the current picture is being
// decoded into it, or, where that is not known, that of the list's first entry other than the first field of the
// current frame (or of the stand-in of a list of no references), and serves every entry that names that picture, in the
// parity that the entry names. Any other entry predicts from its store while the store still holds that picture (a
// restored snapshot may name pictures whose stores have been decoded into since), and is marked missing when it does
// not, as are padding and a stand-in that no caller's picture serves. Returns whether any entry is missing.
bool SetupSliceContext(const FrameModeBuffers& buffers, bool usesCallerReferences, const FrameStores& stores,
                       int currentStore, int listCount, RefPicLists& lists);

}  // namespace decoder
