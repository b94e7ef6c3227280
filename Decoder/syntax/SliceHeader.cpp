/*
 * Parses a slice header in stream order, up to the slice data. ReadSliceHeader first finds the
 * picture and sequence parameter sets, since they decide which later fields are coded and how wide
 * some of them are. Helpers then read one section each into the SliceHeader, which later helpers
 * consult. A helper's failure ends the parse with an error code, and running out of data is
 * checked once, at the end.
 */
#include "Decoder/syntax/SliceHeader.h"

#include <algorithm>
#include <bit>

#include "common/ErrorCodes.h"
#include "common/H264Tables.h"

namespace decoder {
namespace {

constexpr uint32_t kSliceTypeCount = 5;  // With SP and SI. Codes from here on repeat the types.
constexpr int kMaxFilterOffsetDiv2 = 6;

bool ToSliceType(uint32_t code, SliceType& type) {
    if (code >= 2 * kSliceTypeCount || code % kSliceTypeCount > static_cast<uint32_t>(SliceType::I)) return false;
    type = static_cast<SliceType>(code % kSliceTypeCount);
    return true;
}

int FindParameterSets(uint32_t pic_parameter_set_id, const ParameterSets& sets, SliceHeader& header) {
    header.pps = sets.Pps(pic_parameter_set_id);
    if (!header.pps) return kErrorInvalidPicParamSet;
    header.sps = sets.Sps(header.pps->seq_parameter_set_id);
    // Sets that parse but are unsupported are turned away here, before more of the header is read
    // by their rules.
    return header.sps ? CheckDecodable(*header.sps) : kErrorInvalidSeqParamSet;
}

PictureKey ReadPictureKey(BITSTREAM_READER& bits, const NalUnit& unit, const DECODER_SPS_STRUCTURE& sps,
                          const DECODER_PPS_STRUCTURE& pps) {
    PictureKey key;
    key.IdrPicFlag = unit.nal_unit_type == NalUnitType::IdrSlice;
    key.is_reference = unit.nal_ref_idc != 0;
    key.frame_num = bits.ReadBits(sps.log2_max_frame_num);
    const bool field_pic_flag = !sps.frame_mbs_only_flag && bits.ReadFlag();
    if (field_pic_flag) key.structure = bits.ReadFlag() ? kBottomFieldMb : kTopFieldMb;
    if (key.IdrPicFlag) key.idr_pic_id = bits.ReadExpGolombUE();

    // A single field has no bottom field to give a delta for, so none is coded.
    const bool hasBottomDelta = pps.bottom_field_pic_order_in_frame_present_flag && !field_pic_flag;
    if (sps.order.pic_order_cnt_type == 0) {
        key.pic_order_cnt_lsb = bits.ReadBits(sps.order.log2_max_pic_order_cnt_lsb);
        if (hasBottomDelta) key.delta_pic_order_cnt_bottom = bits.ReadExpGolombSE();
    } else if (sps.order.pic_order_cnt_type == 1 && !sps.order.delta_pic_order_always_zero_flag) {
        key.delta_pic_order_cnt[0] = bits.ReadExpGolombSE();
        if (hasBottomDelta) key.delta_pic_order_cnt[1] = bits.ReadExpGolombSE();
    }
    return key;
}

// The number of places at which a slice can begin: macroblocks, or pairs in an MBAFF frame.
uint32_t SliceStartCount(const SliceHeader& header) {
    // A frame of 120x68 macroblocks has 8160 starts, or 4080 for a field or in MBAFF.
    const bool halved = header.key.IsField() || header.MbaffFrameFlag;
    return header.sps->geometry.FrameSizeInMbs() / (halved ? 2 : 1);
}

std::span<ListSyntax> UsedLists(SliceHeader& header) {
    return std::span(header.lists).first(ListCount(header.slice_type));
}

bool ReadReferenceCounts(BITSTREAM_READER& bits, SliceHeader& header) {
    const bool num_ref_idx_active_override_flag = bits.ReadFlag();
    for (int list = 0; list < ListCount(header.slice_type); ++list) {
        int& count = header.lists[list].num_ref_idx_active;
        count = num_ref_idx_active_override_flag ? static_cast<int>(bits.ReadExpGolombUE() % kMaxReferences) + 1
                                                 : header.pps->num_ref_idx_default_active[list];
        // Field macroblocks in MBAFF address each reference frame as two fields, which doubles the
        // list.
        if (header.MbaffFrameFlag && 2 * count > kMaxReferences) return false;
    }
    return true;
}

// False when the commands are malformed; those read until then still apply.
bool ReadReordering(BITSTREAM_READER& bits, ListSyntax& list) {
    const bool ref_pic_list_reordering_flag = bits.ReadFlag();
    if (!ref_pic_list_reordering_flag) return true;
    // One round more than there are references leaves room for End. With 2 active, two commands
    // and End are accepted, while a third command is read but not stored, and the result is false.
    for (int index = 0; index <= list.num_ref_idx_active; ++index) {
        const auto operation = static_cast<Reordering>(bits.ReadExpGolombUE());
        if (operation >= Reordering::End) return operation == Reordering::End;
        const uint32_t value = bits.ReadExpGolombUE();
        if (index < list.num_ref_idx_active) list.reordering[index] = {operation, value};
    }
    return false;
}

// Reads one flag and the weights of the planes that it announces.
bool ReadWeights(BITSTREAM_READER& bits, int log2Denom, std::span<PredictionWeight> planes) {
    const bool present = bits.ReadFlag();
    for (PredictionWeight& plane : planes) {
        // Without a coded weight the prediction stays unchanged: 1 << 5 = 32, divided by 2^5, is
        // 1. For a log2 of 7 the default is 128, which int8_t could not hold.
        int weight = 1 << log2Denom;
        int offset = 0;
        if (present && !(bits.ReadExpGolombSEWithin(INT8_MIN, INT8_MAX, weight) &&
                         bits.ReadExpGolombSEWithin(INT8_MIN, INT8_MAX, offset)))
            return false;
        plane = {static_cast<int16_t>(weight), static_cast<int16_t>(offset)};
    }
    return true;
}

bool ReadPredWeightTable(BITSTREAM_READER& bits, SliceHeader& header) {
    const bool hasChroma = header.sps->geometry.has_chroma;
    if (!bits.ReadExpGolombUEUpTo(kMaxLog2WeightDenom, header.luma_log2_weight_denom)) return false;
    if (hasChroma && !bits.ReadExpGolombUEUpTo(kMaxLog2WeightDenom, header.chroma_log2_weight_denom)) return false;
    for (ListSyntax& list : UsedLists(header))
        for (int index = 0; index < list.num_ref_idx_active; ++index) {
            // The first plane is luma, with a flag of its own. The last two are chroma and share
            // one.
            const std::span<PredictionWeight> planes = list.weights[index];
            if (!ReadWeights(bits, header.luma_log2_weight_denom, planes.first(1))) return false;
            if (hasChroma && !ReadWeights(bits, header.chroma_log2_weight_denom, planes.last(2))) return false;
        }
    return true;
}

bool ReadInterPredictionSyntax(BITSTREAM_READER& bits, SliceHeader& header) {
    if (header.slice_type == SliceType::B) header.direct_spatial_mv_pred_flag = bits.ReadFlag();
    // The counts come first, because reordering and weights are both read by the number of active
    // references.
    if (!ReadReferenceCounts(bits, header)) return false;
    for (ListSyntax& list : UsedLists(header))
        if (!ReadReordering(bits, list)) break;
    header.weighting = WeightingOf(header.slice_type, header.pps->weighted_pred_flag, header.pps->weighted_bipred_idc);
    // Only explicit weighting has a table in the stream. Reading one otherwise would consume the
    // bits of later fields.
    return header.weighting != Weighting::Explicit || ReadPredWeightTable(bits, header);
}

MemoryManagementOp ReadMemoryManagementOp(BITSTREAM_READER& bits) {
    MemoryManagementOp op{static_cast<Mmco>(bits.ReadExpGolombUE())};
    // Operands depend on the operation. ShortTermToLongTerm has two, the difference before the
    // index, while End and UnmarkAll have none.
    if (op.operation == Mmco::UnmarkShortTerm || op.operation == Mmco::ShortTermToLongTerm)
        op.difference_of_pic_nums_minus1 = bits.ReadExpGolombUE();
    if (op.operation == Mmco::UnmarkLongTerm) op.long_term_pic_num = bits.ReadExpGolombUE();
    if (op.operation == Mmco::ShortTermToLongTerm || op.operation == Mmco::CurrentToLongTerm)
        op.long_term_frame_idx = bits.ReadExpGolombUE();
    if (op.operation == Mmco::LimitLongTermIndex) op.max_long_term_frame_idx_plus1 = bits.ReadExpGolombUE();
    return op;
}

// False when there are too many operations.
bool ReadDecRefPicMarking(BITSTREAM_READER& bits, bool IdrPicFlag, DecRefPicMarking& marking) {
    if (IdrPicFlag) {
        bits.SkipBits(1);  // no_output_of_prior_pics_flag: an editor wants every picture.
        marking.long_term_reference_flag = bits.ReadFlag();
        return true;
    }
    marking.adaptive_ref_pic_marking_mode_flag = bits.ReadFlag();
    if (!marking.adaptive_ref_pic_marking_mode_flag) return true;
    for (MemoryManagementOp& op : marking.operations) {
        // Operations are stored up to and including End. Later entries keep their old contents,
        // which HasMmco5 also scans, so `marking` must start out fresh.
        op = ReadMemoryManagementOp(bits);
        if (op.operation == Mmco::End) return true;
    }
    // The array is full, so the next operation must be End.
    return ReadMemoryManagementOp(bits).operation == Mmco::End;
}

bool ReadEntropyCodingStart(BITSTREAM_READER& bits, SliceHeader& header) {
    const DECODER_PPS_STRUCTURE& pps = *header.pps;
    const bool hasInitIdc = pps.entropy_coding_mode_flag && header.slice_type != SliceType::I;
    if (hasInitIdc && !bits.ReadExpGolombUEUpTo(2, header.cabac_init_idc)) return false;
    int slice_qp_delta = 0;
    // The range keeps SliceQPY between 0 and kMaxQp: with pic_init_qp 26 and a maximum of 51, the
    // delta may be -26 to 25.
    if (!bits.ReadExpGolombSEWithin(-pps.pic_init_qp, h264::kMaxQp - pps.pic_init_qp, slice_qp_delta)) return false;
    header.SliceQPY = pps.pic_init_qp + slice_qp_delta;
    return true;
}

bool ReadDeblockingControl(BITSTREAM_READER& bits, DeblockSettings& settings) {
    int idc = 0;
    if (!bits.ReadExpGolombUEUpTo(static_cast<int>(DeblockMode::WithinSlice), idc)) return false;
    settings.mode = static_cast<DeblockMode>(idc);
    if (settings.mode == DeblockMode::Off) return true;
    // Offsets are coded halved, A before B: 3 stands for 6, and the limit of 6 for 12.
    for (int8_t* offset : {&settings.FilterOffsetA, &settings.FilterOffsetB}) {
        int div2 = 0;
        if (!bits.ReadExpGolombSEWithin(-kMaxFilterOffsetDiv2, kMaxFilterOffsetDiv2, div2)) return false;
        *offset = static_cast<int8_t>(2 * div2);
    }
    return true;
}

int ChangeCycleBits(const SliceHeader& header) {
    // The field is just wide enough for the cycle at which group 0 covers the picture. 99 units at
    // a rate of 10 need 10 cycles, and the number 10 takes 4 bits. The rate must be positive.
    const int64_t rate = header.pps->slice_groups.SliceGroupChangeRate;
    return static_cast<int>(std::bit_width(static_cast<uint64_t>((header.sps->PicSizeInMapUnits() + rate - 1) / rate)));
}

}  // namespace

bool DecRefPicMarking::HasMmco5() const {
    return std::any_of(operations.begin(), operations.end(), [](auto& op) { return op.operation == Mmco::UnmarkAll; });
}

// Optional fields that the stream leaves out keep what `header` held, so pass a fresh one for each
// slice. After an error it is partly filled.
int ReadSliceHeader(BITSTREAM_READER& bits, const NalUnit& unit, const ParameterSets& sets, DecodeFlags flags,
                    SliceHeader& header) {
    // These two precede the parameter set id in the stream but are judged later, as the address
    // limit needs the picture size.
    const uint32_t first_mb_in_slice = bits.ReadExpGolombUE();
    const uint32_t sliceTypeCode = bits.ReadExpGolombUE();
    if (int error = FindParameterSets(bits.ReadExpGolombUE(), sets, header)) return error;
    if (!ToSliceType(sliceTypeCode, header.slice_type)) return kErrorUnsupportedSliceType;
    const DECODER_PPS_STRUCTURE& pps = *header.pps;

    header.nal_ref_idc = unit.nal_ref_idc;
    header.key = ReadPictureKey(bits, unit, *header.sps, pps);
    header.MbaffFrameFlag = header.sps->mb_adaptive_frame_field_flag && !header.key.IsField();
    // In MBAFF the address counts macroblock pairs, and it is stored that way.
    if (first_mb_in_slice >= SliceStartCount(header)) return kErrorInvalidMbAddress;
    header.first_mb_in_slice = static_cast<int>(first_mb_in_slice);
    if (pps.redundant_pic_cnt_present_flag) header.redundant_pic_cnt = bits.ReadExpGolombUE();

    if (header.slice_type != SliceType::I && !ReadInterPredictionSyntax(bits, header)) return kErrorInBitstream;
    if (header.key.is_reference && !ReadDecRefPicMarking(bits, header.key.IdrPicFlag, header.marking))
        return kErrorMaxMmcoSize;
    if (!ReadEntropyCodingStart(bits, header)) return kErrorInBitstream;
    if (pps.deblocking_filter_control_present_flag) {
        if (!ReadDeblockingControl(bits, header.deblocking)) return kErrorInBitstream;
        if (!flags.Deblocks(header.key.is_reference)) header.deblocking.mode = DeblockMode::Off;
    }
    if (pps.slice_groups.Evolves()) header.slice_group_change_cycle = bits.ReadBits(ChangeCycleBits(header));
    // Reads above may have gone past the end, so no field should be used before this check has
    // passed.
    return bits.Overran() ? kErrorInBitstream : kSuccessful;
}

}  // namespace decoder
