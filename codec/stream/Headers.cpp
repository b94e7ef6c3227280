/*
 * Reads the few header fields that tell what a NAL unit holds, up to the kind of picture in a
 * sample. ClassifySamplePicture and BeginsWithIntraSlice walk the units with FindNextNalUnit and
 * ask ReadSliceType about the slices, stopping as soon as the answer is settled.
 */
#include "codec/stream/Headers.h"

#include <algorithm>

#include "Decoder/syntax/NalUnit.h"

namespace codec {

int ParseSequenceParameterSet(const NalUnitSpan& unit, SequenceParameterSetInfo& info) {
    decoder::NALU_PACKET packet;
    decoder::BITSTREAM_READER bits = packet.convertEBSPtoRBSP(unit.Payload());
    return decoder::ReadSeqParameterSetData(bits, info);
}

std::optional<SamplePictureType> ReadSliceType(const NalUnitSpan& slice) {
    // Legal values of the two fields are too short to need emulation prevention.
    constexpr size_t kEnoughBytes = 16;
    // The zeros behind the stop byte are the padding, which lies outside the span that the reader
    // gets.
    uint8_t head[kEnoughBytes + 1 + decoder::kRbspPadding] = {};
    const size_t size = std::min(slice.Payload().size(), kEnoughBytes);
    std::copy_n(slice.Payload().begin(), size, head);
    head[size] = 0x80;  // a stop bit, so that the reader notices where the bytes end

    decoder::BITSTREAM_READER bits({head, size + 1});
    bits.ReadExpGolombUE();  // first_mb_in_slice
    const uint32_t sliceType = bits.ReadExpGolombUE();
    if (bits.Overran()) return std::nullopt;

    using enum SamplePictureType;
    // Values 5 to 7 mean the same as 0 to 2, so 7 gives I. SP and SI are 3 and 4, and again 8 and
    // 9, which fall past the table's end and give None too.
    constexpr SamplePictureType kTypes[] = {P, B, I, None, None, P, B, I};
    return sliceType < std::size(kTypes) ? kTypes[sliceType] : None;
}

std::optional<uint32_t> ReadPictureSetId(const NalUnitSpan& slice) {
    // first_mb_in_slice, slice_type and pic_parameter_set_id take at most 7 bytes, and a third as many again of
    // emulation prevention.
    constexpr size_t kEnoughBytes = 16;
    decoder::NALU_PACKET packet;
    decoder::BITSTREAM_READER bits =
        packet.convertEBSPtoRBSP(slice.Payload().first(std::min(slice.Payload().size(), kEnoughBytes)));
    bits.ReadExpGolombUE();
    bits.ReadExpGolombUE();
    const uint32_t id = bits.ReadExpGolombUE();
    // One test after the last read covers all three fields.
    if (bits.Overran()) return std::nullopt;
    return id;
}

SamplePictureKind ClassifySamplePicture(ByteSpan sample) {
    size_t offset = 0;
    SamplePictureKind kind = SamplePictureKind::None;
    while (const auto unit = FindNextNalUnit(sample, offset)) {
        // Partitions B and C begin with a slice_id instead of a slice header, so no type can be
        // read from them. The kind found so far stands, or P if there is none.
        if (unit->Type() == NalType::PartitionB || unit->Type() == NalType::PartitionC)
            return kind == SamplePictureKind::None ? SamplePictureKind::P : kind;
        if (!unit->IsSliceData()) continue;
        switch (ReadSliceType(*unit).value_or(SamplePictureType::None)) {
            case SamplePictureType::I:
                if (kind == SamplePictureKind::None) kind = SamplePictureKind::I;
                break;
            case SamplePictureType::P: kind = SamplePictureKind::P; break;
            case SamplePictureType::B: return SamplePictureKind::B;
            case SamplePictureType::None: break;
        }
    }
    return kind;
}

bool BeginsWithIntraSlice(ByteSpan sample) {
    size_t offset = 0;
    while (const auto unit = FindNextNalUnit(sample, offset)) {
        if (unit->Type() == NalType::PartitionB || unit->Type() == NalType::PartitionC) return false;
        if (!unit->IsSliceData()) continue;
        if (const SamplePictureType type = ReadSliceType(*unit).value_or(SamplePictureType::None);
            type != SamplePictureType::None)
            return type == SamplePictureType::I;
    }
    return false;
}

}  // namespace codec
