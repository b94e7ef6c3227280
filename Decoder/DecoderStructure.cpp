#include "Decoder/DecoderStructure.h"

#include <atomic>

#include "Decoder/dsp/DecoderDsp.h"

namespace decoder {
namespace {

uint64_t NewInstanceId() {
    static std::atomic<uint64_t> last = 0;
    return ++last;
}

}  // namespace

H264_DECODER_STRUCTURE::H264_DECODER_STRUCTURE(const DecoderOptions& options, const FrameGeometry& geometry)
    : allocator(options.allocate, options.release),
      native_mode(options.native),
      dsp(options.kernels ? *options.kernels : DecoderDspTable()),
      parameter_sets(allocator),
      dpb(allocator, geometry,
          options.native ? FrameStores::Contents::MotionOnly : FrameStores::Contents::SamplesAndMotion),
      deblock_records(allocator.NewArray<DeblockRecord>(geometry.FrameSizeInMbs(), "deblock_records")),
      threads(allocator, geometry.PicWidthInMbs, options.threading) {}

void H264_DECODER_STRUCTURE::StartStream(const DECODER_SPS_STRUCTURE& sps, const DECODER_VUI_STRUCTURE& vui) {
    threads.WaitDecoderTasksIdle();
    threads.TakeFailure();
    current_picture.reset();
    static_cast<StreamState&>(*this) = {};
    instance_id = NewInstanceId();

    parameter_sets.Reset(sps, vui);
    dpb.Reset(sps);
}

}  // namespace decoder
