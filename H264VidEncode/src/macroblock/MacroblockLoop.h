// What the slice loop calls for each macroblock. The order is: load_mb_context; for an MBAFF pair the frame/field
// decision and set_mbaff_pair_mode; then for each macroblock set_mb_qp, the encoder of the slice type and the syntax
// writer.
#pragma once

#include "H264VidEncode/src/macroblock/WorkRecord.h"

namespace encoder {

struct PICTURE_CODER;
struct SLICE_CONTEXT;

// Prepares mb_work[0] for the macroblock at `address`. In an MBAFF slice that is the top macroblock of a pair, and both
// working records are prepared for frame coding.
void load_mb_context(SLICE_CONTEXT& slice, int address, const PICTURE_CODER& coder);

void set_mbaff_pair_mode(SLICE_CONTEXT& slice, const PICTURE_CODER& coder, bool field);

// Searches the pair of a P or B slice both ways at the given quantiser and tells whether fields are cheaper. The caller
// then sets the mode.
bool mbaff_field_decision(SLICE_CONTEXT& slice, const PICTURE_CODER& coder, int qp, int quant_qp);

// `qp` is the QP that the stream carries; `quant_qp`, up to 54, selects the quantiser.
void set_mb_qp(const SLICE_CONTEXT& slice, MB_WORK_RECORD& work, int qp, int quant_qp, const PICTURE_CODER& coder);

// Decide how the macroblock is coded, reconstruct it, and leave its syntax in the working and macroblock records.
void encode_mb_i(SLICE_CONTEXT& slice, MB_WORK_RECORD& work, const PICTURE_CODER& coder);
void encode_mb_p(SLICE_CONTEXT& slice, MB_WORK_RECORD& work, const PICTURE_CODER& coder);
void encode_mb_b(SLICE_CONTEXT& slice, MB_WORK_RECORD& work, const PICTURE_CODER& coder);

// The mb_field_decoding_flag that a decoder infers for a pair of two skipped macroblocks (H.264 7.4.4).
bool inferred_field_flag(const MB_WORK_RECORD& work);

}  // namespace encoder
