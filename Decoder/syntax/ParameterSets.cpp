#include "Decoder/syntax/ParameterSets.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "common/ErrorCodes.h"

namespace decoder {
namespace {

// FNV-1a.
constexpr uint32_t kHashBasis = 2166136261;
uint32_t Hash(uint32_t hash, std::span<const uint8_t> bytes) {
    for (const uint8_t byte : bytes) hash = (hash ^ byte) * 16777619;
    return hash;
}
uint32_t Hash(uint32_t hash, uint32_t word) {
    const std::array<uint8_t, 4> bytes{uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
    return Hash(hash, bytes);
}

// Of the bits of seq_parameter_set_data that a sequence's slices are read and decoded by: all but the constraint_set
// flags and level_idc, which a stream may change at an IDR picture without coding otherwise. The VUI does not change
// how a slice is read.
uint32_t SequenceHash(const BITSTREAM_READER& bits) {
    BITSTREAM_READER data = bits;
    DECODER_SPS_STRUCTURE sps;
    ReadSeqParameterSetData(data, sps);  // As it was read before.
    const size_t end = data.Position();
    BITSTREAM_READER reader = bits;
    uint32_t hash = Hash(kHashBasis, reader.ReadBits(8));  // profile_idc
    reader.SkipBits(16);
    while (reader.Position() < end)
        hash = Hash(hash, reader.ReadBits(int(std::min<size_t>(end - reader.Position(), 32))));
    return hash;
}

// Of the slots whose set now codes otherwise than the first of its id did. A set of a new id changes nothing, and one
// stored again as the first was takes its change back.
template <size_t kCount>
uint32_t Changes(const std::array<uint32_t, kCount>& first, const std::array<uint32_t, kCount>& now) {
    uint32_t changes = 0;
    for (uint32_t id = 0; id < kCount; ++id)
        if (now[id] != first[id])
            changes ^= Hash(Hash(kHashBasis, id), first[id]) ^ Hash(Hash(kHashBasis, id), now[id]);
    return changes;
}

}  // namespace

int ParseSeqParameterSet(BITSTREAM_READER bits, DECODER_SPS_STRUCTURE& sps, DECODER_VUI_STRUCTURE& vui) {
    if (int error = ReadSeqParameterSetData(bits, sps)) return error;
    if (!sps.vui_parameters_present_flag) return kSuccessful;
    if (int error = ReadVUIParameters(bits, vui)) return error;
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
    Store(bits, sps, vui);
    return kSuccessful;
}

int ParameterSets::ReadPicParameterSet(BITSTREAM_READER bits) {
    DECODER_PPS_STRUCTURE pps;
    if (int error = ReadPicParameterSetData(bits, allocator_, pps)) return error;
    Owned<DECODER_PPS_STRUCTURE>& slot = pps_[pps.pic_parameter_set_id];
    const uint32_t hash = Hash(kHashBasis, bits.DataBytes());
    if (!slot) {
        slot = allocator_.New<DECODER_PPS_STRUCTURE>("DECODER_PPS_STRUCTURE");
        ppsFirstHashes_[pps.pic_parameter_set_id] = hash;
    }
    ppsHashes_[pps.pic_parameter_set_id] = hash;
    *slot = std::move(pps);
    return kSuccessful;
}

void ParameterSets::Reset(const BITSTREAM_READER& bits, const DECODER_SPS_STRUCTURE& sps,
                          const DECODER_VUI_STRUCTURE& vui) {
    for (auto& slot : sps_) slot.reset();
    for (auto& slot : pps_) slot.reset();
    spsHashes_ = spsFirstHashes_ = {};
    ppsHashes_ = ppsFirstHashes_ = {};
    Store(bits, sps, vui);
}

uint32_t ParameterSets::SequenceFingerprint() const { return Changes(spsFirstHashes_, spsHashes_); }
uint32_t ParameterSets::PictureFingerprint() const { return Changes(ppsFirstHashes_, ppsHashes_); }

void ParameterSets::Store(const BITSTREAM_READER& bits, const DECODER_SPS_STRUCTURE& sps,
                          const DECODER_VUI_STRUCTURE& vui) {
    Owned<DECODER_SPS_STRUCTURE>& slot = sps_[sps.seq_parameter_set_id];
    const uint32_t hash = SequenceHash(bits);
    if (!slot) {
        slot = allocator_.New<DECODER_SPS_STRUCTURE>("DECODER_SPS_STRUCTURE");
        spsFirstHashes_[sps.seq_parameter_set_id] = hash;
    }
    *slot = sps;
    spsHashes_[sps.seq_parameter_set_id] = hash;
    vui_ = vui;
}

}  // namespace decoder
