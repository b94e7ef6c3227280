#include "codec/encode/FrameInfo.h"

#include "codec/stream/Headers.h"
#include "common/ErrorCodes.h"

namespace codec {

FrameInfo_t& FrameInfoBuilder::AddPicture(SamplePictureType type) {
    picturesSinceIntra_ = type == SamplePictureType::I ? 0 : picturesSinceIntra_ + 1;
    return records_.emplace_back(FrameInfo_t{.type = type, .picturesSinceIntra = picturesSinceIntra_});
}

int FrameInfoBuilder::BuildFrameInfo(ByteSpan output) {
    records_.clear();
    // If the last committed picture had distance 4, a leading P picture gets 5, however often it
    // is described before it is committed.
    picturesSinceIntra_ = committedSinceIntra_;
    size_t pictureBegin = 0;
    bool spsSeen = false, ppsSeen = false;
    for (size_t offset = 0; offset < output.size();) {
        const std::optional<NalUnitSpan> unit = FindNextNalUnit(output, offset);
        if (!unit) return kErrorInBitstream;
        if (unit->Type() == NalType::Sps) {
            spsSeen = true;
        } else if (unit->Type() == NalType::Pps) {
            ppsSeen = true;
        } else if (unit->IsSliceData()) {
            const std::optional<SamplePictureType> type = ReadSliceType(*unit);
            if (!type) return kErrorInBitstream;
            FrameInfo_t& picture = AddPicture(*type);
            picture.offset = static_cast<uint32_t>(pictureBegin);
            picture.hasParameterSets = spsSeen && ppsSeen;
            // The next picture begins where this slice ends, so parameter sets that follow belong
            // to it. With a first slice ending at 900, the offsets are 0 and 900.
            pictureBegin = offset;
            spsSeen = ppsSeen = false;
        } else {
            return kErrorInvalidNalType;
        }
    }
    return kSuccessful;
}

void FrameInfoBuilder::Commit(size_t bytes) {
    for (const FrameInfo_t& picture : records_) {
        // Offsets ascend, so the first record at or past `bytes` ends the search.
        if (picture.offset >= bytes) break;
        committedSinceIntra_ = picture.picturesSinceIntra;
    }
}

EncodedUnitScan FrameInfoBuilder::ScanEncodedUnits(ByteSpan output) {
    EncodedUnitScan scan;
    size_t offset = 0;
    while (const auto unit = FindNextNalUnit(output, offset)) {
        if (unit->Type() == NalType::Sei) scan.seiUnits.push_back({unit->OffsetIn(output), unit->bytes.size()});
        scan.hasEndOfSequence |= unit->Type() == NalType::EndOfSequence;
        scan.hasEndOfStream |= unit->Type() == NalType::EndOfStream;
        if (!unit->IsSliceData()) continue;

        // A slice whose type cannot be read still gets a record, with type None, and adds to the
        // distance.
        FrameInfo_t& picture = AddPicture(ReadSliceType(*unit).value_or(SamplePictureType::None));
        picture.hasParameterSets = picture.type == SamplePictureType::I;
        scan.hasIntraPicture |= picture.type == SamplePictureType::I;
        ++scan.sliceCount;
    }
    return scan;
}

}  // namespace codec
