// The picture coder: everything that the coding of one frame or field works on.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "H264VidEncode/src/core/BoundaryStrength.h"
#include "H264VidEncode/src/core/H264Threads.h"
#include "H264VidEncode/src/core/IntraRefresh.h"
#include "H264VidEncode/src/core/Marking.h"
#include "H264VidEncode/src/core/ParameterSets.h"
#include "H264VidEncode/src/core/PictureRequest.h"
#include "H264VidEncode/src/core/QuantTables.h"
#include "H264VidEncode/src/core/RefListBuilder.h"
#include "H264VidEncode/src/core/RefLists.h"
#include "H264VidEncode/src/core/SliceContext.h"
#include "H264VidEncode/src/lookahead/LowResResult.h"
#include "H264VidEncode/src/macroblock/MacroblockLoop.h"
#include "common/Memory.h"

namespace encoder {

// Rewritten for every frame or field.
struct CurrentPicture {
    PictureType type = PictureType::I;
    PictureStructure structure = PictureStructure::Frame;
    bool MbaffFrameFlag = false;
    int height_in_mbs = 0;  // of this frame or field
    int mb_count = 0;
    int slice_count = 0;  // the most that it may take
    int32_t poc = 0;

    uint32_t tool_mask = 0;
    const MetricSet* metrics = nullptr;
    DeblockingMode deblocking = DeblockingMode::Filter;
    DeblockingOffsets deblocking_offsets;
    bool deblock_non_reference = false;
    bool noise_reduction_on = false;
    int32_t noise_reduction_strength = 0;

    // Whole frames, also while one of their fields is coded.
    SOURCE_PICTURE source;
    FramePlanes<uint8_t> recon;
    const LOWRES_RESULT* lookahead = nullptr;

    PictureMarking marking;
    ReorderingCommands reordering;  // of list 0

    int slices_coded = 0;
    int next_mb_addr = 0;         // where the next slice begins
    int previous_mb_vectors = 0;  // of the macroblock coded last, in any slice
};

// What one picture hands on to the next.
struct PictureSequence {
    uint32_t picture_counter = 0;  // frames and fields begun
    int previous_ref_frame_num = 0;
    bool between_fields = false;
};

using MbEncoder = void (*)(SLICE_CONTEXT& slice, MB_WORK_RECORD& work, const PICTURE_CODER& coder);

struct PICTURE_CODER {
    // Throws std::bad_alloc.
    PICTURE_CODER(const H264_ENCODER_CONFIG& config, bool simple_headers, const Allocator& allocator);

    int luma_width() const { return sps.width_in_mbs * kMbSize; }
    int frame_height() const { return sps.height_in_mbs * kMbSize; }

    // The lists of the macroblocks that are coded with this structure.
    RefListSet& ref_set(PictureStructure structure) { return ref_sets[static_cast<int>(structure)]; }
    const RefListSet& ref_set(PictureStructure structure) const { return ref_sets[static_cast<int>(structure)]; }

    MACROBLOCK_RECORD& mb_at(MbPosition position) const { return mb_records[raster_index(position)]; }
    int raster_index(MbPosition position) const { return position.y * sps.width_in_mbs + position.x; }

    const SEQUENCE_PARAMETER_SET sps;
    const PICTURE_PARAMETER_SET pps;
    const EncoderDspTables& dsp;
    const QuantTables quant;
    const int slice_size;  // the most bytes in a slice; 0 cuts slices by count
    const uint32_t idr_pic_id_base;
    DeblockingOffsets next_deblocking_offsets;
    std::array<MbEncoder, 3> mb_encoders = {encode_mb_p, encode_mb_b, encode_mb_i};  // by SliceType

    REF_PICTURE_BUFFER buffer;
    PictureSequence sequence;
    CurrentPicture picture;
    std::array<RefListSet, kPictureStructures> ref_sets;

    // Slices are coded one after the other, so one context serves them all.
    SLICE_CONTEXT slice;
    std::array<NOISE_REDUCTION_STATS, kMaxSlices> noise_reduction;

    // One entry for each macroblock of a frame, in raster order. A field uses the first half.
    Buffer<MACROBLOCK_RECORD> mb_records;
    Buffer<ScaledMotion> mb_motion_hist;
    Buffer<MbStrengths> strengths;
    IntraRefresh refresh;

    ThreadsPtr threads;
};

// Where a macroblock address lies. In an MBAFF frame the addresses run pair by pair.
inline MbPosition mb_position(const PICTURE_CODER& coder, int address) {
    const int width = coder.sps.width_in_mbs;
    if (!coder.picture.MbaffFrameFlag) return {address % width, address / width};
    const int pair = address / 2;
    return {pair % width, pair / width * 2 + address % 2};
}

// The record of a macroblock address, and the position of its top left luma sample.
inline MACROBLOCK_RECORD& get_mb_record(const PICTURE_CODER& coder, int address, int& x, int& y) {
    const MbPosition position = mb_position(coder, address);
    x = position.x * kMbSize;
    y = position.y * kMbSize;
    return coder.mb_at(position);
}

// Sets the coder up for a frame or field: its frame store, reference lists and marking.
int prepare_picture(PICTURE_CODER& coder, const SOURCE_PICTURE& source, const PICTURE_REQUEST& request,
                    const LOWRES_RESULT& lookahead);

// Marks the references, deblocks the picture and measures it as the request asks.
int finish_picture(PICTURE_CODER& coder, const PICTURE_REQUEST& request, PictureDistortion& distortion);

}  // namespace encoder
