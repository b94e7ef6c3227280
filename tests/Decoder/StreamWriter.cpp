/*
 * Turns plain descriptions of parameter sets and slices into H.264 byte streams. Each Write call
 * fills a fresh BitWriter with fields in syntax order and finishes it with NalUnit, so the results
 * are whole units that can be joined with +. A slice has to be written with the same Sps and Pps
 * values that go into the stream, because they decide which header fields exist and how wide they
 * are. Small helpers build the pictures, and callers vary them through copies.
 */
#include "tests/Decoder/StreamWriter.h"

#include <bit>
#include <utility>

namespace script {
namespace {

enum NalUnitType { kSlice = 1, kIdrSlice = 5, kSps = 7, kPps = 8 };

// Writes one slice into its own bit buffer. It keeps references to all three descriptions, so they
// must outlive it, and Write may run once only because the buffer is not cleared.
class SliceWriter {
public:
    SliceWriter(const Sps& sps, const Pps& pps, const Slice& slice)
        : sps_(sps),
          pps_(pps),
          slice_(slice),
          type_(slice.type % 5),
          listCount_(type_ == B   ? 2
                     : type_ == P ? 1
                                  : 0) {}

    Bytes Write() {
        WritePictureIdentity();
        if (listCount_ > 0) WriteReferences();
        if (slice_.nalRefIdc != 0) WriteMarking();
        if (pps_.cabac && type_ != I) bits_.Ue(slice_.cabacInitIdc);
        // The filter fields are always written, which relies on the Pps setting its deblocking
        // control flag. The two offsets exist only when the filter is not switched off by 1.
        bits_.Se(slice_.qpDelta).Ue(slice_.deblockingIdc);
        if (slice_.deblockingIdc != 1) bits_.Se(slice_.filterOffsets[0]).Se(slice_.filterOffsets[1]);
        bits_.Bits(pps_.changeCycleBits, slice_.changeCycle);
        WriteMacroblocks();
        // The presence of idrPicId makes the slice IDR, not its value, so an id of 0 counts too.
        return bits_.NalUnit(slice_.nalRefIdc, slice_.idrPicId ? kIdrSlice : kSlice);
    }

private:
    void WritePictureIdentity() {
        bits_.Ue(slice_.firstMb).Ue(slice_.type).Ue(slice_.ppsId).Bits(sps_.log2MaxFrameNum, slice_.frameNum);
        // A field picture needs an interlaced Sps, or the bottom flag would follow without the
        // field flag that announces it.
        if (sps_.interlaced) bits_.Flag(slice_.structure != kFrame);
        if (slice_.structure != kFrame) bits_.Flag(slice_.structure == kBottom);
        if (slice_.idrPicId) bits_.Ue(*slice_.idrPicId);
        // Bits keeps the low bits only, so a negative count wraps as the syntax expects: -2 in 8
        // bits becomes 254.
        if (sps_.pocType == 0) bits_.Bits(sps_.log2MaxPocLsb, slice_.poc);
        if (sps_.pocType == 1) bits_.Se(slice_.poc);
        if (pps_.redundantPictures) bits_.Ue(slice_.redundantCount);
    }

    void WriteReferences() {
        if (type_ == B) bits_.Flag(slice_.spatialDirect);
        // The override flag is always set, so refCount holds whatever default the Pps names, and
        // both lists of a B slice get the same length.
        bits_.Flag(true);
        for (int list = 0; list < listCount_; ++list) bits_.Ue(slice_.refCount - 1);
        for (int list = 0; list < listCount_; ++list) WriteCommands(slice_.reordering[list], 3);
        // For B slices only mode 1 carries a table; mode 2 derives its weights and must have none
        // here.
        if (type_ == B ? pps_.weightedBipredIdc == 1 : pps_.weightedPred) WriteWeights();
    }

    // An empty list is a single 0 flag. Otherwise the codes {0, 2} with closing code 3 become the
    // flag 1 and then 0, 2, 3.
    void WriteCommands(const Codes& codes, int closingCode) {
        bits_.Flag(!codes.empty());
        if (!codes.empty()) bits_.Ues(codes).Ue(closingCode);
    }

    void WriteWeights() {
        bits_.Ue(slice_.log2WeightDenom).Ue(slice_.log2WeightDenom);
        for (int list = 0; list < listCount_; ++list)
            for (int index = 0; index < slice_.refCount; ++index) {
                const std::vector<Weight>& given = slice_.weights[list];
                const bool present = index < std::ssize(given);
                // Luma has a flag and one pair; the two chroma planes share a flag and have a pair
                // each, here with the same weight.
                for (int planes : {1, 2}) {
                    bits_.Flag(present);
                    for (; present && planes > 0; --planes) bits_.Se(given[index].factor).Se(given[index].offset);
                }
            }
    }

    void WriteMarking() {
        if (slice_.idrPicId) {
            bits_.Flag(false).Flag(slice_.longTerm);
        } else {
            WriteCommands(slice_.mmco, 0);
        }
    }

    void WriteMacroblocks() {
        const bool mbaff = sps_.mbaff && slice_.structure == kFrame;
        const int64_t pictureSize = sps_.widthInMbs * sps_.heightInMbs / (slice_.structure == kFrame ? 1 : 2);
        // With MBAFF, firstMb counts pairs. In a picture of 16 macroblocks a firstMb of 2 skips 4
        // and leaves 12.
        const int64_t count = slice_.mbCount.value_or(pictureSize - slice_.firstMb * (mbaff ? 2 : 1));
        int skipRun = 0;
        bool fieldPair = false;
        for (int64_t index = 0; index < count; ++index) {
            const Mb& mb = slice_.mbs[index % slice_.mbs.size()];
            if (mb.kind == Mb::kSkip) {
                ++skipRun;
                continue;
            }
            // In P and B slices a run length precedes each coded macroblock, even if it is 0. Two
            // skips and a PCM give 2 and then the PCM; skips at the end are written after the
            // loop.
            if (type_ != I) bits_.Ue(std::exchange(skipRun, 0));
            if (mbaff && index % 2 == 0) bits_.Flag(fieldPair = mb.fieldPair);
            WriteMacroblock(mb, fieldPair);
        }
        if (skipRun > 0) bits_.Ue(skipRun);
    }

    void WriteMacroblock(const Mb& mb, bool fieldPair) {
        constexpr int kPcmType = 25, kIntra16x16DcType = 3;
        // Intra types are numbered after the inter types of the slice, so PCM is 25 in I, 30 in P
        // and 48 in B.
        const int firstIntraType = type_ == B ? 23 : type_ == P ? 5 : 0;
        if (mb.kind == Mb::kPcm) {
            bits_.Ue(firstIntraType + kPcmType).Align();
            WriteSamples(mb, 16);
            for (int plane = 0; plane < 2 && sps_.chromaFormat != 0; ++plane) WriteSamples(mb, 8);
        } else if (mb.kind == Mb::kIntraDc) {
            bits_.Ue(firstIntraType + kIntra16x16DcType).Ue(0).Se(0);  // Then chroma DC prediction, and no QP change.
            // The code for no coefficients depends on the neighbours' counts. PCM counts as 16, so
            // even averaged with an empty neighbour it gives 8, which selects the 6-bit code
            // 000011 over the single bit 1.
            mb.besidePcm ? bits_.Bits(6, 3) : bits_.Bits(1, 1);
        } else {
            // A field macroblock can refer to either field of each frame, which doubles the range
            // of its indices.
            WriteInter(mb, slice_.refCount * (fieldPair ? 2 : 1));
        }
    }

    void WriteSamples(const Mb& mb, int size) {
        for (int i = 0; i < size * size; ++i) bits_.Bits(8, mb.sample(i % size, i / size));
    }

    void WriteInter(const Mb& mb, int refCount) {
        bits_.Ue(type_ == P ? 0 : (mb.refIdx[0] >= 0 ? 1 : 0) + (mb.refIdx[1] >= 0 ? 2 : 0));
        // An index is left out when there is no choice, is one inverted bit for two entries, and
        // an ordinary code beyond that. All indices precede all vector differences, hence the two
        // loops.
        for (int refIdx : mb.refIdx)
            if (refIdx >= 0 && refCount > 1) refCount == 2 ? bits_.Flag(refIdx == 0) : bits_.Ue(refIdx);
        for (int refIdx : mb.refIdx)
            if (refIdx >= 0) bits_.Se(mb.mvd[0]).Se(mb.mvd[1]);
        bits_.Ue(0);  // No coded blocks.
    }

    const Sps& sps_;
    const Pps& pps_;
    const Slice& slice_;
    int type_;
    int listCount_;
    BitWriter bits_;
};

}  // namespace

BitWriter& BitWriter::Bits(int count, uint64_t value) {
    for (int bit = count - 1; bit >= 0; --bit, ++bitCount_) {
        if (bitCount_ % 8 == 0) bytes_.push_back(0);
        bytes_.back() |= ((value >> bit) & 1) << (7 - bitCount_ % 8);
    }
    return *this;
}

// Writes value + 1 in binary after one zero fewer than its digits: 4 becomes 5, or 101, and is
// written as 00101.
BitWriter& BitWriter::Ue(int64_t value) {
    const auto width = static_cast<int>(std::bit_width(static_cast<uint64_t>(value + 1)));
    return Bits(width - 1, 0).Bits(width, value + 1);
}

BitWriter& BitWriter::Ues(const Codes& values) {
    for (int64_t value : values) Ue(value);
    return *this;
}

// Pads with zeros to the next byte: 13 bits need 3 more, and a full byte needs none.
BitWriter& BitWriter::Align() { return Bits(-bitCount_ & 7, 0); }

Bytes BitWriter::NalUnit(int nal_ref_idc, int nal_unit_type) {
    Flag(true);
    Bytes unit = {0, 0, 0, 1, static_cast<uint8_t>(nal_ref_idc << 5 | nal_unit_type)};
    for (uint8_t byte : bytes_) {
        // The zeros are sought in the output, so an inserted 3 breaks the run: 0 0 0 0 becomes 0 0
        // 3 0 0. The five bytes already there keep the look back in range.
        if (byte <= 3 && unit.end()[-1] == 0 && unit.end()[-2] == 0) unit.push_back(3);
        unit.push_back(byte);
    }
    return unit;
}

std::function<void(BitWriter&)> MaxDecFrameBuffering(int frames, int reordered) {
    return [=](BitWriter& bits) { bits.Bits(8, 0).Flag(true).Flag(true).Ues({0, 0, 16, 16, reordered, frames}); };
}

Mb Pcm(int value) {
    return {Mb::kPcm, [value](int, int) { return value; }};
}

Mb Skip() { return {}; }

Mb Inter(int refIdxL0, int refIdxL1, std::array<int, 2> mvd) {
    return {.kind = Mb::kInter, .refIdx = {refIdxL0, refIdxL1}, .mvd = mvd};
}

Mb IntraDc(bool besidePcm) { return {.kind = Mb::kIntraDc, .besidePcm = besidePcm}; }

Slice Idr(int value, int idrPicId) { return {.idrPicId = idrPicId, .mbs = {Pcm(value)}}; }

Slice Ref(int frameNum, int poc, int value) { return {.frameNum = frameNum, .poc = poc, .mbs = {Pcm(value)}}; }

Slice Predicted(SliceType type, int frameNum, int poc, std::vector<Mb> mbs, int refCount) {
    return {
        .type = type, .nalRefIdc = 0, .frameNum = frameNum, .poc = poc, .mbs = std::move(mbs), .refCount = refCount};
}

// The four macroblocks repeat along the slice, so they form columns only if the picture is four
// macroblocks wide, as it is by default.
Slice ShowList(SliceType type, int list, int frameNum, int poc) {
    std::vector<Mb> columns;
    for (int index = 0; index < 4; ++index) columns.push_back(list == 0 ? Inter(index) : Inter(-1, index));
    return Predicted(type, frameNum, poc, columns, 4);
}

Bytes Write(const Sps& sps) {
    BitWriter bits;
    bits.Bits(8, sps.profile).Bits(8, 0).Bits(8, sps.level).Ue(sps.id);
    if (sps.profile >= 100)
        bits.Ues({sps.chromaFormat, sps.bitDepth - 8, sps.bitDepth - 8}).Flag(sps.lossless).Flag(false);
    bits.Ue(sps.log2MaxFrameNum - 4).Ue(sps.pocType);
    if (sps.pocType == 0) bits.Ue(sps.log2MaxPocLsb - 4);
    if (sps.pocType == 1) {
        bits.Flag(false).Se(sps.offsetForNonRef).Se(sps.offsetTopToBottom).Ue(std::ssize(sps.offsetsForRef));
        for (int64_t offset : sps.offsetsForRef) bits.Se(offset);
    }
    bits.Ue(sps.refFrames).Flag(sps.gapsAllowed);
    // Interlaced heights count pairs of rows, so 4 rows are written as 2 - 1 = 1.
    bits.Ue(sps.widthInMbs - 1).Ue(sps.heightInMbs / (sps.interlaced ? 2 : 1) - 1).Flag(!sps.interlaced);
    if (sps.interlaced) bits.Flag(sps.mbaff);
    bits.Flag(true).Flag(!sps.crop.empty()).Ues(sps.crop).Flag(sps.vui != nullptr);
    if (sps.vui) sps.vui(bits);
    return bits.NalUnit(3, kSps);
}

Bytes Write(const Pps& pps) {
    BitWriter bits;
    bits.Ue(pps.id).Ue(pps.spsId).Flag(pps.cabac).Flag(false);
    if (pps.sliceGroups) {
        pps.sliceGroups(bits);
    } else {
        bits.Ue(0);
    }
    bits.Ue(pps.defaultRefs - 1).Ue(0).Flag(pps.weightedPred).Bits(2, pps.weightedBipredIdc);
    bits.Se(pps.initQp - 26)
        .Se(0)
        .Se(pps.chromaQpOffset)
        .Flag(true)
        .Flag(pps.constrainedIntra)
        .Flag(pps.redundantPictures);
    return bits.NalUnit(3, kPps);
}

Bytes Write(const Sps& sps, const Pps& pps, const std::vector<Slice>& slices) {
    Bytes units;
    for (const Slice& slice : slices) units = std::move(units) + SliceWriter(sps, pps, slice).Write();
    return units;
}

Bytes Stream(const Sps& sps, const Pps& pps, const std::vector<Slice>& slices) {
    return Write(sps) + Write(pps) + Write(sps, pps, slices);
}

Bytes operator+(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

}  // namespace script
