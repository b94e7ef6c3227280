#include "Decoder/CallerReferences.h"

#include <array>

namespace decoder {

bool SetupSliceContext(const FrameModeBuffers& buffers, bool usesCallerReferences, const FrameStores& stores,
                       int currentStore, int listCount, RefPicLists& lists) {
    std::array<int, 2> callerStore = {-1, -1};
    for (int list = 0; list < listCount; ++list) {
        if (!usesCallerReferences || !buffers.references[list]) continue;
        // An IDR picture may be decoded into the store that held the caller's picture; its first field is then no
        // longer that picture.
        const int store = buffers.reference_stores[list];
        if ((callerStore[list] = store != currentStore ? store : -1) >= 0) continue;
        // Where the bookkeeping holds no reference, the caller's picture is what the stand-in stands for.
        for (const REF_LIST_ENTRY& entry : lists[list])
            if (entry.stand_in || entry.picture.store != currentStore) {
                callerStore[list] = entry.picture.store;
                break;
            }
    }
    bool missing = false;
    for (int list = 0; list < listCount; ++list)
        for (REF_LIST_ENTRY& entry : lists[list]) {
            const int store = entry.picture.store;
            const int caller = store == callerStore[0] ? 0 : store == callerStore[1] ? 1 : -1;
            if (caller >= 0 && !entry.padding) {
                entry.samples = {buffers.references[caller]->Samples(), entry.picture.structure};
            } else if (entry.padding || entry.stand_in) {
                // The host gives the pictures that the stream names, and the padding names none of them; nor has a
                // stand-in that no host's picture serves any lines.
                entry.missing = true;
            } else {
                entry.samples = {stores[store].samples.data(), entry.picture.structure};
                // The first field of the current frame is in its store, but a frame never predicts from itself.
                entry.missing = store == currentStore ? entry.picture.structure == kFrameMb
                                                      : stores[store].samples_of != stores[store].decode_index;
            }
            missing = missing || entry.missing;
        }
    return missing;
}

}  // namespace decoder
