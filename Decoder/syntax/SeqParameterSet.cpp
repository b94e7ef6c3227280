/*
 * Reads a sequence parameter set up to its VUI, and judges separately whether this decoder
 * supports it. ReadSeqParameterSetData rejects values out of range, whereas CheckDecodable refuses
 * sets that parse but are unsupported, which happens when a slice header refers to them. Fields
 * are read in stream order, and later steps use earlier results: the frame size needs the chroma
 * format, and cropping needs the frame size.
 */
#include "Decoder/syntax/SeqParameterSet.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "Decoder/Fnv.h"
#include "common/ErrorCodes.h"

namespace decoder {
namespace {

constexpr int kMaxLog2Minus4 = 12;
constexpr uint32_t kChromaFormat444 = 3;

bool HasFidelityRangeFields(int profile_idc) {
    // High, High 10, High 4:2:2, and the three 4:4:4 profiles, which must be read to be refused.
    static constexpr std::array kProfiles = {kProfileHigh, 110, 122, 144, 244, 44};
    return std::find(kProfiles.begin(), kProfiles.end(), profile_idc) != kProfiles.end();
}

void ReadFidelityRangeFields(BITSTREAM_READER& bits, DECODER_SPS_STRUCTURE& sps) {
    sps.chroma_format_idc = bits.ReadExpGolombUE();
    if (sps.chroma_format_idc == kChromaFormat444) bits.SkipBits(1);  // separate_colour_plane_flag
    const uint32_t bit_depth_luma_minus8 = bits.ReadExpGolombUE();
    const uint32_t bit_depth_chroma_minus8 = bits.ReadExpGolombUE();
    // Monochrome has no chroma samples, so their depth does not count there.
    sps.deeper_than_8_bits = bit_depth_luma_minus8 != 0 || (bit_depth_chroma_minus8 != 0 && sps.chroma_format_idc != 0);
    sps.qpprime_y_zero_transform_bypass_flag = bits.ReadFlag();
    sps.scaling = ReadScalingMatrix(bits, kScalingLists);
}

// Reads the width of a counter, which is coded less 4.
bool ReadLog2(BITSTREAM_READER& bits, int& log2) {
    // A coded 0 to 12 becomes a width of 4 to 16 bits.
    if (!bits.ReadExpGolombUEUpTo(kMaxLog2Minus4, log2)) return false;
    log2 += 4;
    return true;
}

// Type 0 codes the width of the count's low bits, type 1 a cycle of offsets, type 2 nothing
// further.
int ReadPicOrderCoding(BITSTREAM_READER& bits, PicOrderCoding& order) {
    if (!bits.ReadExpGolombUEUpTo(2, order.pic_order_cnt_type)) return kErrorInvalidPocNumber;
    const int type = order.pic_order_cnt_type;
    if (type == 0 && !ReadLog2(bits, order.log2_max_pic_order_cnt_lsb)) return kErrorInvalidSeqParamSet;
    if (type == 1) {
        order.delta_pic_order_always_zero_flag = bits.ReadFlag();
        order.offset_for_non_ref_pic = bits.ReadExpGolombSE();
        order.offset_for_top_to_bottom_field = bits.ReadExpGolombSE();
        int& cycleLength = order.num_ref_frames_in_pic_order_cnt_cycle;
        // The bound keeps the loop inside `offset_for_ref_frame`.
        if (!bits.ReadExpGolombUEUpTo(PicOrderCoding::kMaxCycleLength, cycleLength)) return kErrorInvalidSeqParamSet;
        for (int i = 0; i < cycleLength; ++i) order.offset_for_ref_frame[i] = bits.ReadExpGolombSE();
    }
    return kSuccessful;
}

bool ReadFrameSize(BITSTREAM_READER& bits, DECODER_SPS_STRUCTURE& sps) {
    // Widened before adding 1, as a 32-bit sum could wrap to 0 and then be divided by below.
    const uint64_t width = uint64_t{bits.ReadExpGolombUE()} + 1;
    const uint64_t heightInMapUnits = uint64_t{bits.ReadExpGolombUE()} + 1;
    sps.frame_mbs_only_flag = bits.ReadFlag();
    sps.mb_adaptive_frame_field_flag = !sps.frame_mbs_only_flag && bits.ReadFlag();
    const uint64_t height = heightInMapUnits * (sps.frame_mbs_only_flag ? 1 : 2);
    // Dividing avoids a product that could overflow. A width of 120 allows 36864 / 120 = 307 rows,
    // and a width above the limit allows 0, which no height meets.
    if (height > kMaxFrameSizeInMbs / width) return false;
    sps.geometry = {static_cast<int>(width), static_cast<int>(height), sps.chroma_format_idc != 0};
    return true;
}

// Reads the offsets at two opposite sides.
bool ReadCropOffsets(BITSTREAM_READER& bits, int unit, int extent, int& first, int& second) {
    const int64_t before = int64_t{bits.ReadExpGolombUE()} * unit;
    const int64_t after = int64_t{bits.ReadExpGolombUE()} * unit;
    // Equality is refused too, since it would leave no samples.
    if (before + after >= extent) return false;
    first = static_cast<int>(before);
    second = static_cast<int>(after);
    return true;
}

bool ReadCropWindow(BITSTREAM_READER& bits, DECODER_SPS_STRUCTURE& sps) {
    // In 4:2:0 an offset counts 2 samples, or 4 vertically when fields are possible. A coded
    // bottom offset of 4 in a progressive frame cuts 8 rows, so 1088 become 1080.
    const int CropUnitX = sps.geometry.has_chroma ? 2 : 1;
    const int CropUnitY = CropUnitX * (sps.frame_mbs_only_flag ? 1 : 2);
    return ReadCropOffsets(bits, CropUnitX, sps.geometry.LumaWidth(), sps.crop.left, sps.crop.right) &&
           ReadCropOffsets(bits, CropUnitY, sps.geometry.LumaHeight(), sps.crop.top, sps.crop.bottom);
}

// The hash of bits [24, end) of the set that `start` reads, after profile_idc.
uint32_t CodingHash(BITSTREAM_READER start, size_t end) {
    const uint32_t profile = start.ReadBits(8);
    uint32_t hash = Fnv1a(std::as_bytes(std::span(&profile, 1)));
    start.SkipBits(16);
    while (start.Position() < end) {
        // The last word may be shorter than 32 bits, so nothing after `end` enters the hash.
        const uint32_t word = start.ReadBits(int(std::min<size_t>(end - start.Position(), 32)));
        hash = Fnv1a(std::as_bytes(std::span(&word, 1)), hash);
    }
    return hash;
}

}  // namespace

int ReadSeqParameterSetData(BITSTREAM_READER& bits, DECODER_SPS_STRUCTURE& sps) {
    // Kept so that CodingHash can read the set a second time once its end is known.
    const BITSTREAM_READER start = bits;
    // Fields absent from the stream keep these defaults, such as 4:2:0 for profiles without the
    // fidelity range fields. After an error the set is left partly filled.
    sps = {};
    sps.profile_idc = static_cast<int>(bits.ReadBits(8));
    bits.SkipBits(8);  // The constraint flags.
    sps.level_idc = static_cast<int>(bits.ReadBits(8));
    if (!bits.ReadExpGolombUEUpTo(kSpsCount - 1, sps.seq_parameter_set_id)) return kErrorInvalidSeqParamSet;
    if (HasFidelityRangeFields(sps.profile_idc)) ReadFidelityRangeFields(bits, sps);

    if (!ReadLog2(bits, sps.log2_max_frame_num)) return kErrorInvalidSeqParamSet;
    if (int error = ReadPicOrderCoding(bits, sps.order)) return error;
    if (!bits.ReadExpGolombUEUpTo(kMaxNumRefFrames, sps.num_ref_frames)) return kErrorInvalidNumRefFrames;
    sps.gaps_in_frame_num_value_allowed_flag = bits.ReadFlag();

    if (!ReadFrameSize(bits, sps)) return kErrorInvalidSeqParamSet;
    sps.direct_8x8_inference_flag = bits.ReadFlag();
    const bool frame_cropping_flag = bits.ReadFlag();
    if (frame_cropping_flag && !ReadCropWindow(bits, sps)) return kErrorInvalidSeqParamSet;
    sps.vui_parameters_present_flag = bits.ReadFlag();
    // One check covers all reads above. It comes before the hash so that only bits that exist are
    // hashed.
    if (bits.Overran()) return kErrorInvalidSeqParamSet;
    sps.coding_hash = CodingHash(start, bits.Position());
    return kSuccessful;
}

int CheckDecodable(const DECODER_SPS_STRUCTURE& sps) {
    if (sps.chroma_format_idc > 1) return kErrorInvalidChromaFormat;
    // With this refused, the map units of a Baseline frame are single macroblocks, as
    // BuildSliceGroupMap assumes.
    const bool interlacedBaseline = sps.profile_idc == kProfileBaseline && !sps.frame_mbs_only_flag;
    if (sps.deeper_than_8_bits || sps.qpprime_y_zero_transform_bypass_flag || interlacedBaseline)
        return kErrorInvalidSeqParamSet;
    return kSuccessful;
}

}  // namespace decoder
