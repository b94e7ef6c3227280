// Feeds arbitrary bytes to the decoder's NAL interface. An input is an Annex B stream whose last byte also chooses
// the way in which it is decoded, so that any stream can serve as a seed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "Decoder/syntax/NalUnit.h"
#include "Decoder/syntax/SeqParameterSet.h"
#include "tests/support/FrameModeDecoder.h"
#include "tests/support/NativeDecoder.h"
#include "tests/support/StreamDecoder.h"

namespace {

using namespace decoder;

constexpr int kMaxFuzzedMbs = 400;

// Larger pictures reach no more code, and would take most of the time.
bool AsksForLargePictures(NalUnitBytes bytes) {
    const NalUnit unit = ReadNALUnit(bytes);
    if (unit.nal_unit_type != NalUnitType::Sps) return false;
    NALU_PACKET packet;
    BITSTREAM_READER bits = packet.convertEBSPtoRBSP(unit.payload);
    DECODER_SPS_STRUCTURE sps;
    return ReadSeqParameterSetData(bits, sps) == kSuccessful && sps.geometry.FrameSizeInMbs() > kMaxFuzzedMbs;
}

// Takes two units for a sample, whatever they hold, and now and then goes back to an earlier state.
void DecodeInFrameMode(std::span<const NalUnitBytes> units) {
    support::FrameModeDecoder decoder;
    support::KeptPicture past;
    support::KeptPicture future;
    for (size_t first = 0; first + 1 < units.size(); first += 2) {
        const NalUnitBytes sample(units[first].begin(), units[first + 1].end());
        if (sample.size() % 4 == 0) decoder.Restore(past);
        support::KeptPicture picture = decoder.Decode(sample, &past, &future);
        past = std::exchange(future, std::move(picture));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span stream(data, size);
    const std::vector<NalUnitBytes> units = support::SplitNalUnits(stream);
    if (units.empty() || std::any_of(units.begin(), units.end(), AsksForLargePictures)) return 0;

    const uint8_t choice = stream.back();
    const DecoderOptions options{.threading = (choice & 1) != 0};
    const auto readAll = [](const H264_OUTPUT_PICTURE_INFO& picture) { support::CopyFrame(picture); };
    switch ((choice >> 1) & 7) {
        case 1: DecodeInFrameMode(units); break;
        case 2: support::DecodeThroughNativeBlocks(stream, options); break;
        case 3: support::DecodeStreamTo(readAll, stream, options, static_cast<uint32_t>(size)); break;
        default: support::DecodeStreamTo(readAll, stream, options);
    }
    return 0;
}
