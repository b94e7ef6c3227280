// One slice on its way from NAL unit to macroblocks. It is complete before its first macroblock is parsed and refers to
// no parameter set, so a worker can decode it while the caller's thread reads on.
#pragma once

#include <atomic>
#include <cstdint>

#include "Decoder/dsp/DecoderDsp.h"
#include "Decoder/macroblock/SliceParameters.h"
#include "Decoder/syntax/NalUnit.h"
#include "common/Memory.h"

namespace decoder {

struct NativeSliceRecord;

struct DECODER_SLICE_CONTEXT {
    NALU_PACKET nalu_packet;
    BITSTREAM_READER bits;  // At the slice data.
    SliceParameters parameters;

    // What `parameters` points to.
    ScalingTables scaling;
    LumaKernelSet single_list_kernels;
    LumaKernelSet bi_predictive_kernels;
    Buffer<uint8_t> slice_group_map;

    Buffer<DECODER_MB_CONTEXT> neighbour_buffer;
    std::atomic<int>* picture_mbs_decoded = nullptr;
    NativeSliceRecord* native_record = nullptr;
};

// Decodes the macroblocks and, if all goes well, counts them towards the picture.
int DecodeSliceTask(DECODER_SLICE_CONTEXT& slice);

}  // namespace decoder
