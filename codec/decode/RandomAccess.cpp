#include "codec/decode/RandomAccess.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "common/ErrorCodes.h"
#include "interfaces/ICodec.h"

namespace codec {
namespace {

bool IsIgnored(NalType type) {
    using enum NalType;
    return (type >= PartitionA && type <= PartitionC) || type == Sei || (type >= AccessUnitDelimiter && type <= Filler);
}

// The state of the reference that was decoded last, whose snapshot holds both; or none. For a B picture that is the
// later one, an I picture too: one that is not IDR keeps the pictures before it, and no picture predicts from both an
// IDR picture and one before it. A B picture given one reference, as one that predicts from two pictures before it
// only, takes the state of that one.
PictureState LatestReference(const FrameRequest& request, SamplePictureKind kind) {
    const PictureState &first = request.firstReference, &second = request.secondReference;
    if (kind == SamplePictureKind::P) return first;
    if (kind != SamplePictureKind::B) return {};
    return second ? second : first;
}

// The kinds of parameter sets that a sample brings itself.
struct CarriedSets {
    bool sequence = false;
    bool picture = false;
};

CarriedSets SetsIn(ByteSpan sample) {
    CarriedSets sets;
    for (size_t offset = 0; const std::optional<NalUnitSpan> unit = FindNextNalUnit(sample, offset);) {
        sets.sequence = sets.sequence || unit->Type() == NalType::Sps;
        sets.picture = sets.picture || unit->Type() == NalType::Pps;
    }
    return sets;
}

PresetGeometry GeometryOf(const SequenceParameterSetInfo& sps) {
    const PictureSize stored{sps.geometry.LumaWidth(), sps.geometry.LumaHeight()};
    return {uint32_t(CroppedWidth(sps)), uint32_t(CroppedHeight(sps)), uint32_t(PictureStateSize(stored))};
}

}  // namespace

int RandomAccess::Preset(ByteSpan sample, PresetGeometry& geometry) {
    spsSeen_ = false;
    if (FindStartCode(sample, 0) == sample.size()) return kErrorInBitstream;

    bool startedHere = false;
    size_t offset = 0;
    while (const auto unit = FindNextNalUnit(sample, offset)) {
        if (unit->Type() == NalType::Pps && startedHere) decoder_.Decode(*unit);
        if (unit->Type() != NalType::Sps) continue;

        spsSeen_ = true;
        SequenceParameterSetInfo sps;
        if (ParseSequenceParameterSet(*unit, sps) != kSuccessful) return kErrorInBitstream;
        geometry = GeometryOf(sps);
        if (decoder_.Exists() || !decoder_.HasFormatSize(sps)) continue;

        if (int error = decoder_.Start(*unit, false)) return error;
        startedHere = true;
    }
    return kSuccessful;
}

int RandomAccess::DecodeFrame(const FrameRequest& request, Planes& picture) {
    if (!request.current) return kErrorNullIntermediateBuffer;
    if (!request.sample.data()) return SelectCachedPicture(request, picture);
    if (request.sample.empty()) return kErrorInvalidInputBufferSize;

    decoder_.TakePicture();
    const int error = DecodeSample(request);
    const std::optional<Planes> decoded = decoder_.TakePicture();
    if (error != kSuccessful) return error;
    if (!decoded) return kErrorNullBuffer;
    picture = *decoded;
    return kSuccessful;
}

int RandomAccess::CheckStateSizes(const FrameRequest& request) const {
    const size_t needed = PictureStateSize(decoder_.StoredSize());
    for (const PictureState& state : {request.firstReference, request.secondReference, request.current})
        if (state && state.size < needed) return kErrorInvalidInputBufferSize;
    return kSuccessful;
}

int RandomAccess::DecodeSample(const FrameRequest& request) {
    const SamplePictureKind kind = ClassifySamplePicture(request.sample);
    const bool predicted = kind != SamplePictureKind::None && kind != SamplePictureKind::I;
    // A sample that begins with an I slice may bring the sequence parameter set that its later slices need.
    if (predicted && !spsSeen_ && !BeginsWithIntraSlice(request.sample)) return kErrorSpsUnitNotFound;

    // The snapshot brings back the bookkeeping that the references had when they were decoded, and their states the
    // motion of the co-located picture. Other pictures may have been decoded since, as when a host steps back through
    // its pictures. A snapshot that this decoder did not write is refused. A P picture then predicts from its
    // reference all the same, but a B picture would be wrong. Nor does a picture predict from one that was decoded
    // under parameter sets that code otherwise than those the decoder holds now, unless it brings sets of that kind
    // itself, as some streams do with a picture set for every picture: its slices would be parsed under the sets of
    // whatever the host decoded since.
    decoder::FrameModeBuffers buffers{.output = request.current.Frame()};
    std::array<PictureState, 2> references = {request.firstReference, request.secondReference};
    if (predicted && decoder_.Exists()) {
        if (int error = CheckStateSizes(request)) return error;
        if (const PictureState reference = LatestReference(request, kind)) {
            const CarriedSets carried = SetsIn(request.sample);
            if (!decoder::H264DecodeHasParameterSetsOf(decoder_.Core(), reference.Snapshot(), !carried.sequence,
                                                       !carried.picture))
                return kErrorPictureNotFound;
            const PictureSize stored = decoder_.StoredSize();
            std::array<decoder::SavedPictureState, 2> motionOf{};
            for (size_t i = 0; const PictureState& state : references)
                if (state) motionOf[i++] = state.Saved(stored);
            const bool restored = decoder::H264DecodeRestoreState(decoder_.Core(), reference.Snapshot(), motionOf);
            if (!restored && kind != SamplePictureKind::P) return kErrorPictureNotFound;
            // Nor does the later reference's bookkeeping serve when it lacks the earlier one: after a flush, or when
            // the earlier was decoded after it. Where the later was decoded from the earlier's state and its marking
            // gave the earlier up, though, or where the stream keeps a single reference frame, the later reference is
            // all that a B picture decoded after it predicts from, and the picture is decoded as if the host had given
            // that one alone: the host's earlier picture must serve no entry of the lists.
            if (kind != SamplePictureKind::P && request.firstReference &&
                !decoder::H264DecodeHoldsReference(decoder_.Core(), request.firstReference.Snapshot())) {
                const bool laterSuffices =
                    request.secondReference &&
                    (decoder::H264DecodeKeepsSingleReferenceFrame(decoder_.Core()) ||
                     decoder::H264DecodeContinues(decoder_.Core(), request.secondReference.Snapshot(),
                                                  request.firstReference.Snapshot()));
                if (!laterSuffices) return kErrorPictureNotFound;
                references = {request.secondReference, {}};
            }
        }
        // Where the bookkeeping, as restored, keeps the host's pictures.
        for (size_t i = 0; const PictureState& state : references)
            buffers.reference_stores[i++] =
                state ? decoder::H264DecodeFindReference(decoder_.Core(), state.Snapshot()) : -1;
    }
    if (decoder_.Exists()) decoder::H264DecodeMarkFrameStart(decoder_.Core());

    if (kind != SamplePictureKind::I) buffers.references = {references[0].Frame(), references[1].Frame()};
    for (size_t offset = 0; offset < request.sample.size();) {
        const std::optional<NalUnitSpan> unit = FindNextNalUnit(request.sample, offset);
        if (!unit) return kErrorInBitstream;
        if (int error = DecodeUnit(*unit, request, buffers)) return error;
    }

    if (decoder_.HasPicture()) {
        std::ranges::fill(request.current.Reserved(), 0);
        decoder::H264DecodeSaveState(decoder_.Core(), request.current.Snapshot(),
                                     request.current.Motion(decoder_.StoredSize()));
        request.current.SetLayout(decoder_.Layout());
    }
    return kSuccessful;
}

int RandomAccess::DecodeUnit(const NalUnitSpan& unit, const FrameRequest& request,
                             const decoder::FrameModeBuffers& buffers) {
    if (IsIgnored(unit.Type())) return kSuccessful;
    if (unit.Type() == NalType::Sps) {
        spsSeen_ = true;
        // A set that the decoder can go on with goes to it, as in playback, so that the snapshots of the pictures
        // before it stay valid, and so that it keeps the sets of other ids.
        if (decoder_.Exists() && !decoder_.HasPlayedBack() && decoder_.KeepsStoredPictures(unit))
            return decoder_.Decode(unit, &buffers);
        return decoder_.Start(unit, false);
    }
    if (!spsSeen_) return kErrorSpsUnitNotFound;
    if (!decoder_.Exists()) return kErrorNoInitialization;
    if (int error = CheckStateSizes(request)) return error;
    return decoder_.Decode(unit, &buffers);
}

int RandomAccess::SelectCachedPicture(const FrameRequest& request, Planes& picture) const {
    PictureState state;
    if (request.cachedPicture == kShowFirstReference) state = request.firstReference;
    if (request.cachedPicture == kShowSecondReference) state = request.secondReference;
    if (!state) return kErrorNullBuffer;
    if (int error = CheckStateSizes(request)) return error;
    // The picture shows as it was decoded, also after a sequence that stores or crops pictures otherwise. A buffer
    // that the decoder did not write shows as it would hold a picture of the current sequence.
    StoredLayout layout = state.Layout();
    if (layout.lines == 0) layout = decoder_.Layout();
    const std::optional<Planes> visible = decoder_.VisiblePlanes(state.Frame()->Samples(), layout, state.size);
    if (!visible) return kErrorInvalidInputBufferSize;
    picture = *visible;
    return kSuccessful;
}

}  // namespace codec
