// The parameter sets that a decoder has received, by id.
#pragma once

#include <array>
#include <cstdint>

#include "Decoder/syntax/PicParameterSet.h"
#include "Decoder/syntax/SeqParameterSet.h"
#include "common/Memory.h"

namespace decoder {

// Reads a whole sequence parameter set, its VUI on top of `vui`.
int ParseSeqParameterSet(BITSTREAM_READER bits, DECODER_SPS_STRUCTURE& sps, DECODER_VUI_STRUCTURE& vui);

// Storing a set replaces the one with the same id, and may throw std::bad_alloc.
class ParameterSets {
public:
    explicit ParameterSets(const Allocator& allocator) : allocator_(allocator) {}

    // A set that is refused changes nothing.
    int ReadSeqParameterSet(BITSTREAM_READER bits);
    int ReadPicParameterSet(BITSTREAM_READER bits);

    // Forgets all sets and begins with this one.
    void Reset(const DECODER_SPS_STRUCTURE& sps, const DECODER_VUI_STRUCTURE& vui);

    // Null when there is none.
    const DECODER_SPS_STRUCTURE* Sps(uint32_t id) const { return id < sps_.size() ? sps_[id].get() : nullptr; }
    const DECODER_PPS_STRUCTURE* Pps(uint32_t id) const { return id < pps_.size() ? pps_[id].get() : nullptr; }

    // That of the last sequence parameter set that had one.
    const DECODER_VUI_STRUCTURE& Vui() const { return vui_; }

    // Of the sequence or picture sets that now code otherwise than the first of their id since the last Reset did: 0
    // while none does. What a set codes is what its slices are read and decoded by. A set of a new id changes nothing;
    // one that codes otherwise gives another fingerprint, but for the rare collision of a 32-bit hash.
    uint32_t SequenceFingerprint() const;
    uint32_t PictureFingerprint() const;

private:
    void Store(const DECODER_SPS_STRUCTURE& sps, const DECODER_VUI_STRUCTURE& vui);

    Allocator allocator_;
    std::array<Owned<DECODER_SPS_STRUCTURE>, kSpsCount> sps_;
    std::array<Owned<DECODER_PPS_STRUCTURE>, kPpsCount> pps_;
    // Of the set in the slot of the same id, now and as first stored: its `coding_hash`, or for a picture set the hash
    // of all of its RBSP.
    std::array<uint32_t, kSpsCount> spsHashes_{}, spsFirstHashes_{};
    std::array<uint32_t, kPpsCount> ppsHashes_{}, ppsFirstHashes_{};
    DECODER_VUI_STRUCTURE vui_;
};

}  // namespace decoder
