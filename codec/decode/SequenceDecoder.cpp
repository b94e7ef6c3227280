/*
 * Keeps an H.264 decoder to the sequences of one compression format. Start restarts the decoder
 * from a sequence parameter set, Decode and Flush drive it, and NotePicture holds the planes of
 * the last finished picture until they are taken. Start and Decode both pass sets through CheckFit
 * and file the verdict by id in refusals_, which RefusalOf consults before a slice is decoded.
 * VisiblePlanes then finds the format's picture inside the taller stored one.
 */
#include "codec/decode/SequenceDecoder.h"

#include <algorithm>
#include <utility>

#include "codec/decode/PictureState.h"
#include "common/ErrorCodes.h"

namespace codec {

SequenceDecoder::SequenceDecoder(const CompInfo_t& row)
    : codedSize_(CodedSizeOf(row)), storedSize_(StoredSizeOf(row)) {}

void SequenceDecoder::Destroy() {
    picture_.reset();
    handle_.reset();
    refusals_.fill(kSuccessful);
    startRefusal_ = kErrorSpsUnitNotFound;
}

int SequenceDecoder::CheckFit(const SequenceParameterSetInfo& sps) const {
    // The cropped size and the stored width must both match, so a sequence that fits is cropped in
    // height alone. VisiblePlanes relies on this: it skips lines at the top and never moves
    // sideways.
    if (!HasFormatSize(sps) || sps.geometry.LumaWidth() != codedSize_.width) return kErrorInvalidResolution;
    return sps.geometry.has_chroma ? decoder::CheckDecodable(sps) : kErrorInvalidChromaFormat;
}

int SequenceDecoder::Start(const NalUnitSpan& unit, bool withWorkers) {
    // Keeping the old decoder only saves starting its workers and, at the same height, allocating its pictures again.
    decoder::DecoderHandle old = std::move(handle_);
    if (withWorkers != std::exchange(withWorkers_, withWorkers)) old.reset();
    picture_.reset();

    SequenceParameterSetInfo sps;
    // handle_ is already empty here, so either early return destroys `old` and leaves no decoder
    // behind.
    if (int error = ParseSequenceParameterSet(unit, sps)) return error;
    if (int error = CheckFit(sps)) return startRefusal_ = refusals_[sps.seq_parameter_set_id] = error;

    // The handle gives up ownership for the restart and handle_ takes `core` back before the error
    // is looked at, so neither path loses it.
    decoder::H264_DECODER_STRUCTURE* core = old.release();
    const int error = decoder::H264DecodeRestart(unit.bytes, {.threading = withWorkers}, info_, core);
    handle_.reset(core);
    if (error != kSuccessful) return error;

    playedBack_ = false;
    storedSize_ = {sps.geometry.LumaWidth(), sps.geometry.LumaHeight()};
    croppedAtTop_ = sps.crop.top;
    refusals_[sps.seq_parameter_set_id] = kSuccessful;
    startRefusal_ = kErrorSpsUnitNotFound;
    return decoder::H264DecodeSetParam(decoder::kParamDecodeFlags, &decoder::kAllDecodeFlags, core);
}

std::optional<SequenceParameterSetInfo> SequenceDecoder::FittingSequence(const NalUnitSpan& unit) const {
    SequenceParameterSetInfo sps;
    if (unit.Type() != NalType::Sps || ParseSequenceParameterSet(unit, sps) != kSuccessful ||
        CheckFit(sps) != kSuccessful)
        return std::nullopt;
    return sps;
}

bool SequenceDecoder::ChangesStoredSize(const NalUnitSpan& unit) const {
    const std::optional<SequenceParameterSetInfo> sps = FittingSequence(unit);
    // A format of 720 lines, for instance, is stored as 720 in frames but as 736 with fields,
    // which needs a new start.
    return sps && sps->geometry.LumaHeight() != storedSize_.lines;
}

bool SequenceDecoder::KeepsStoredPictures(const NalUnitSpan& unit) const {
    const std::optional<SequenceParameterSetInfo> sps = FittingSequence(unit);
    return sps && sps->geometry.LumaHeight() == storedSize_.lines && sps->crop.top == croppedAtTop_;
}

int SequenceDecoder::AdmitSequence(const NalUnitSpan& unit) {
    SequenceParameterSetInfo sps;
    if (int error = ParseSequenceParameterSet(unit, sps)) return error;
    // A set that fits stores kSuccessful and so lifts an earlier refusal of its id. One that
    // cannot be parsed changes no entry.
    return refusals_[sps.seq_parameter_set_id] = CheckFit(sps);
}

int SequenceDecoder::RefusalOf(const NalUnitSpan& slice) const {
    // Most streams never have a set refused, and their slices need not be read here.
    if (std::ranges::all_of(refusals_, [](int refusal) { return refusal == kSuccessful; })) return kSuccessful;
    // Partitions B and C name no picture parameter set, and the decoder passes over them.
    if (slice.Type() == NalType::PartitionB || slice.Type() == NalType::PartitionC) return kSuccessful;
    const std::optional<uint32_t> pictureSet = ReadPictureSetId(slice);
    // A slice whose picture set cannot be read, or leads to no sequence set, is not refused here;
    // the decoder gets to judge it.
    const int id = pictureSet ? decoder::H264DecodeSequenceOfPictureSet(*handle_, *pictureSet) : -1;
    return id >= 0 ? refusals_[id] : kSuccessful;
}

int SequenceDecoder::Decode(const NalUnitSpan& unit, const decoder::FrameModeBuffers* frameMode) {
    // Playback leaves the decoder in a state of its own, which random access does not go on from.
    if (!frameMode && (unit.IsSliceData() || unit.Type() == NalType::Sps)) playedBack_ = true;
    // This must come before H264DecodeNAL, so that a refused set does not replace the one the
    // decoder holds.
    if (unit.Type() == NalType::Sps)
        if (int error = AdmitSequence(unit)) return error;
    if (unit.IsSliceData())
        if (int error = RefusalOf(unit)) return error;
    return NotePicture(decoder::H264DecodeNAL(unit.bytes, info_, handle_.get(), frameMode));
}

int SequenceDecoder::Flush() {
    playedBack_ = true;
    return NotePicture(decoder::H264DecodeFlush(info_, handle_.get()));
}

int SequenceDecoder::CollectWorkerFailure() {
    if (decoder::H264DecodeCheckTasks(*handle_)) return kSuccessful;
    // The decoder would blame the next unit for it. An empty one takes the blame.
    NotePicture(decoder::H264DecodeNAL({}, info_, handle_.get()));
    return kErrorThreadTaskFailed;
}

int SequenceDecoder::NotePicture(int result) {
    // Without a new picture the previous one stays until it is taken.
    if (info_.picture_available) picture_ = info_.planes;
    return result;
}

std::optional<Planes> SequenceDecoder::VisiblePlanes(const uint8_t* stored, StoredLayout layout, size_t bytes) const {
    const PictureSize size{storedSize_.width, layout.lines};
    // 1080 visible lines in 1088 stored ones allow 0 to 8 cropped lines at the top. A layout with
    // fewer lines than the format makes that limit negative and fails as well.
    if (layout.lines <= 0 || layout.lines % 16 != 0 || layout.croppedAtTop < 0 ||
        layout.croppedAtTop > layout.lines - codedSize_.lines || bytes < PictureStateSize(size))
        return std::nullopt;
    Planes planes = PlanesOf(stored, size);
    for (int plane = 0; plane < 3; ++plane)
        planes[plane] += PictureSize{size.width, layout.croppedAtTop}.OfPlane(plane).Area();
    return planes;
}

}  // namespace codec
