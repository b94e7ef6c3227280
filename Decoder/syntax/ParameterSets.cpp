/*
 * Parses parameter sets into locals and files them by id, so that input which fails to parse
 * leaves the stored sets alone. Beside each slot lie two hashes, of the first set stored there
 * since the last Reset and of the present one; the fingerprints are computed from these alone.
 * Sequence sets go through Store, which Reset shares, while picture sets are stored where they are
 * read.
 */
#include "Decoder/syntax/ParameterSets.h"

#include <array>
#include <cstddef>
#include <span>
#include <utility>

#include "Decoder/Fnv.h"
#include "common/ErrorCodes.h"

namespace decoder {
namespace {

// The id is hashed in as well, or the same change in two slots would cancel out under the XOR in
// Changes.
uint32_t SlotHash(uint32_t id, uint32_t set) {
    const std::array<uint32_t, 2> words = {id, set};
    return Fnv1a(std::as_bytes(std::span(words)));
}

// Of the slots whose set now codes otherwise than the first of its id did. A set of a new id changes nothing, and one
// stored again as the first was takes its change back.
template <size_t kCount>
uint32_t Changes(const std::array<uint32_t, kCount>& first, const std::array<uint32_t, kCount>& now) {
    uint32_t changes = 0;
    for (uint32_t id = 0; id < kCount; ++id)
        if (now[id] != first[id]) changes ^= SlotHash(id, first[id]) ^ SlotHash(id, now[id]);
    return changes;
}

}  // namespace

int ParseSeqParameterSet(BITSTREAM_READER bits, DECODER_SPS_STRUCTURE& sps, DECODER_VUI_STRUCTURE& vui) {
    if (int error = ReadSeqParameterSetData(bits, sps)) return error;
    if (!sps.vui_parameters_present_flag) return kSuccessful;
    if (int error = ReadVUIParameters(bits, vui)) return error;
    // These replace what the set itself left in `sps`, so the VUI has to be read first.
    if (vui.parameters.bitstream_restriction_flag) {
        sps.max_dec_frame_buffering = vui.parameters.max_dec_frame_buffering;
        sps.max_num_reorder_frames = vui.parameters.max_num_reorder_frames;
    }
    return kSuccessful;
}

int ParameterSets::ReadSeqParameterSet(BITSTREAM_READER bits) {
    DECODER_SPS_STRUCTURE sps;
    DECODER_VUI_STRUCTURE vui = vui_;
    if (int error = ParseSeqParameterSet(bits, sps, vui)) return error;
    Store(sps, vui);
    return kSuccessful;
}

int ParameterSets::ReadPicParameterSet(BITSTREAM_READER bits) {
    DECODER_PPS_STRUCTURE pps;
    if (int error = ReadPicParameterSetData(bits, allocator_, pps)) return error;
    Owned<DECODER_PPS_STRUCTURE>& slot = pps_[pps.pic_parameter_set_id];
    // DataBytes does not depend on the read position, so the hash takes in the whole RBSP although
    // parsing has advanced `bits`.
    const uint32_t hash = Fnv1a(std::as_bytes(bits.DataBytes()));
    if (!slot) {
        slot = allocator_.New<DECODER_PPS_STRUCTURE>("DECODER_PPS_STRUCTURE");
        ppsFirstHashes_[pps.pic_parameter_set_id] = hash;
    }
    ppsHashes_[pps.pic_parameter_set_id] = hash;
    *slot = std::move(pps);
    return kSuccessful;
}

void ParameterSets::Reset(const DECODER_SPS_STRUCTURE& sps, const DECODER_VUI_STRUCTURE& vui) {
    // `sps` must not be one of the sets held here, because the slots are emptied before Store
    // reads it.
    for (auto& slot : sps_) slot.reset();
    for (auto& slot : pps_) slot.reset();
    spsHashes_ = spsFirstHashes_ = {};
    ppsHashes_ = ppsFirstHashes_ = {};
    Store(sps, vui);
}

uint32_t ParameterSets::SequenceFingerprint() const { return Changes(spsFirstHashes_, spsHashes_); }
uint32_t ParameterSets::PictureFingerprint() const { return Changes(ppsFirstHashes_, ppsHashes_); }

void ParameterSets::Store(const DECODER_SPS_STRUCTURE& sps, const DECODER_VUI_STRUCTURE& vui) {
    Owned<DECODER_SPS_STRUCTURE>& slot = sps_[sps.seq_parameter_set_id];
    const uint32_t hash = sps.coding_hash;
    // The allocation may throw, so it comes before any change to the hashes or `vui_`.
    if (!slot) {
        slot = allocator_.New<DECODER_SPS_STRUCTURE>("DECODER_SPS_STRUCTURE");
        spsFirstHashes_[sps.seq_parameter_set_id] = hash;
    }
    *slot = sps;
    spsHashes_[sps.seq_parameter_set_id] = hash;
    vui_ = vui;
}

}  // namespace decoder
