/*
 * Decodes a stream in two stages joined by memory blocks: the parser fills a block, a callback may
 * change it, and the reconstruction turns it into planes that are copied out as a frame. Run finds
 * the first sequence parameter set, Open sets up both stages from it, and Call then wraps every
 * later parser call, flushes included. The parser reports through parsed_ and the reconstruction
 * through shown_, while the error codes of both gather in one list.
 */
#include "tests/support/NativeDecoder.h"

#include <memory>

#include "Decoder/dpb/FrameStore.h"
#include "Decoder/native/H264Recon.h"
#include "Decoder/syntax/NalUnit.h"

namespace support {
namespace {

using namespace decoder;

class NativePipeline {
public:
    explicit NativePipeline(const NativeBlockEdit& edit) : edit_(edit) {}

    DecodedStream Run(std::span<const NalUnitBytes> units, const DecoderOptions& options) {
        while (!units.empty() && ReadNALUnit(units.front()).nal_unit_type != NalUnitType::Sps) units = units.subspan(1);
        // A set that H264DecodeInit rejects ends the run with its error; later sets are not tried.
        if (units.empty() || !Open(units.front(), options)) return decoded_;
        for (const NalUnitBytes unit : units.subspan(1))
            Call([&] { return H264DecodeNAL(unit, parsed_, parser_.get()); });
        while (!Call([&] { return H264DecodeFlush(parsed_, parser_.get()); }) || parsed_.native_ready) continue;
        return decoded_;
    }

private:
    bool Succeeded(int result) {
        if (result != kSuccessful) decoded_.errors.push_back(result);
        return result == kSuccessful;
    }

    bool Open(NalUnitBytes sps, const DecoderOptions& options) {
        H264_DECODER_STRUCTURE* parser = nullptr;
        if (!Succeeded(H264DecodeInit(sps, options, parsed_, parser))) return false;
        parser_.reset(parser);

        SliceReconParams params{1, kMaxFrameStores - 1, 0, 0, 0, 0};
        // Read only after H264DecodeInit has succeeded, since parsed_ gets its sizes there.
        params.luma_height = parsed_.height;
        params.luma_width = parsed_.width;
        params.chroma_height = parsed_.chroma_height;
        params.chroma_width = parsed_.chroma_width;
        SLICE_RECON_STRUCTURE* recon = nullptr;
        if (!Succeeded(AllocSliceRecon(options.allocate, options.release, shown_, recon, params))) return false;
        recon_.reset(recon);
        return true;
    }

    // Lends a block to a call of the parser, and reconstructs the one that comes back, if any.
    template <typename ParserCall>
    bool Call(ParserCall call) {
        // A block is added only when parsed_ holds none; otherwise the one already lent serves
        // again.
        if (!parsed_.caller_buffer) {
            blocks_.push_back(Allocator().NewArrayForOverwrite<std::byte>(parsed_.native_block_size, "native block"));
            parsed_.caller_buffer = reinterpret_cast<NATIVE_PICTURE_BLOCK*>(blocks_.back().data());
        }
        const bool succeeded = Succeeded(call());
        // A block is reconstructed even if the call that delivered it failed, so one call can add
        // two error codes.
        if (parsed_.native_ready) {
            if (edit_) edit_(*parsed_.caller_buffer);
            shown_.caller_buffer = parsed_.caller_buffer;
            Succeeded(ReconstructSliceRecon(shown_, recon_.get()));
            if (shown_.picture_available) decoded_.frames.push_back(CopyFrame(shown_));
        }
        return succeeded;
    }

    const NativeBlockEdit& edit_;
    // Declared before parser_ and recon_, so it is destroyed after them and the blocks outlive
    // both stages.
    std::vector<Buffer<std::byte>> blocks_;
    H264_OUTPUT_PICTURE_INFO parsed_;
    H264_OUTPUT_PICTURE_INFO shown_;
    DecoderHandle parser_;
    std::unique_ptr<SLICE_RECON_STRUCTURE, int (*)(SLICE_RECON_STRUCTURE*)> recon_{nullptr, FreeSliceRecon};
    DecodedStream decoded_;
};

}  // namespace

DecodedStream DecodeThroughNativeBlocks(std::span<const uint8_t> stream, DecoderOptions options,
                                        const NativeBlockEdit& edit) {
    options.native = true;
    return NativePipeline(edit).Run(SplitNalUnits(stream), options);
}

}  // namespace support
