/*
 * Builds the state of one decoder and returns it to a clean start for each new stream.
 * Construction takes picture stores, deblocking records and workers for one geometry; StartStream
 * then quiets the workers, rebuilds what depends on the geometry if that changed, and resets the
 * rest.
 */
#include "Decoder/DecoderStructure.h"

#include <atomic>

#include "Decoder/dsp/DecoderDsp.h"

namespace decoder {
namespace {

uint64_t NewInstanceId() {
    static std::atomic<uint64_t> last = 0;
    // Counts up first, so the first id is 1 and never the 0 of a fresh StreamState.
    return ++last;
}

FrameStores::Contents StoreContents(bool native) {
    return native ? FrameStores::Contents::MotionOnly : FrameStores::Contents::SamplesAndMotion;
}

Buffer<DeblockRecord> NewDeblockRecords(const Allocator& allocator, const FrameGeometry& geometry) {
    return allocator.NewArray<DeblockRecord>(geometry.FrameSizeInMbs(), "deblock_records");
}

}  // namespace

H264_DECODER_STRUCTURE::H264_DECODER_STRUCTURE(const DecoderOptions& options, const FrameGeometry& geometry)
    : allocator(options.allocate, options.release),
      native_mode(options.native),
      dsp(options.kernels ? *options.kernels : DecoderDspTable()),
      parameter_sets(allocator),
      dpb(allocator, geometry, StoreContents(native_mode)),
      deblock_records(NewDeblockRecords(allocator, geometry)),
      threads(allocator, geometry.PicWidthInMbs, options.threading) {}

void H264_DECODER_STRUCTURE::StartStream(const DECODER_SPS_STRUCTURE& sps, const DECODER_VUI_STRUCTURE& vui) {
    threads.WaitDecoderTasksIdle();
    // Must follow the wait, or a slice of the old stream could still fail and be reported in the
    // new one.
    threads.TakeFailure();
    current_picture.reset();
    if (geometry() != sps.geometry) {
        // The old stores and records go before the new ones are taken; the stores are taken only as the stream needs
        // them.
        dpb = DecodedPictureBuffer(allocator, sps.geometry, StoreContents(native_mode));
        deblock_records = {};
        deblock_records = NewDeblockRecords(allocator, sps.geometry);
    }
    // Assigns the base class alone, so threads, dpb and the allocator survive; the id comes after
    // it, as it would be wiped here.
    static_cast<StreamState&>(*this) = {};
    instance_id = NewInstanceId();

    parameter_sets.Reset(sps, vui);
    dpb.Reset(sps);
}

}  // namespace decoder
