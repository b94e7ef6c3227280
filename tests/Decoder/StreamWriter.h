// Writes small CAVLC streams whose pictures are known without a decoder: I_PCM, skips, and 16x16 prediction without
// residual. It checks nothing, so it can write faulty streams too.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace script {

using Bytes = std::vector<uint8_t>;
using Codes = std::vector<int64_t>;

class BitWriter {
public:
    BitWriter& Bits(int count, uint64_t value);
    BitWriter& Flag(bool value) { return Bits(1, value); }
    BitWriter& Ue(int64_t value);
    BitWriter& Se(int64_t value) { return Ue(value > 0 ? 2 * value - 1 : -2 * value); }
    BitWriter& Ues(const Codes& values);
    BitWriter& Align();

    // With start code, stop bit and emulation prevention.
    Bytes NalUnit(int nal_ref_idc, int nal_unit_type);

private:
    Bytes bytes_;
    int bitCount_ = 0;
};

struct Sps {
    int id = 0;
    int profile = 77;
    int level = 30;
    int chromaFormat = 1;  // This and the next two need profile 100.
    int bitDepth = 8;
    bool lossless = false;
    int log2MaxFrameNum = 4;
    int pocType = 0;
    int log2MaxPocLsb = 8;
    int offsetForNonRef = 0;  // Type 1.
    int offsetTopToBottom = 0;
    Codes offsetsForRef = {};
    int refFrames = 4;
    bool gapsAllowed = false;
    int64_t widthInMbs = 4;
    int64_t heightInMbs = 2;
    bool interlaced = false;
    bool mbaff = false;
    Codes crop = {};  // Left, right, top, bottom.
    std::function<void(BitWriter&)> vui = {};
};

// A VUI that only limits the picture buffer.
std::function<void(BitWriter&)> MaxDecFrameBuffering(int frames, int reordered = 0);

struct Pps {
    int id = 0;
    int spsId = 0;
    bool cabac = false;                                // For headers only.
    std::function<void(BitWriter&)> sliceGroups = {};  // From num_slice_groups_minus1 on.
    int changeCycleBits = 0;
    int defaultRefs = 1;
    bool weightedPred = false;
    int weightedBipredIdc = 0;
    int initQp = 26;
    int chromaQpOffset = 0;
    bool constrainedIntra = false;
    bool redundantPictures = false;
};

struct Mb {
    enum Kind { kPcm, kSkip, kInter, kIntraDc };

    Kind kind = kSkip;
    std::function<int(int x, int y)> sample = {};  // Of each plane, within the macroblock.
    std::array<int, 2> refIdx = {-1, -1};
    std::array<int, 2> mvd = {};
    bool besidePcm = false;  // Selects the code table of the empty DC block.
    bool fieldPair = false;  // MBAFF; read from the top macroblock. MBAFF slices cannot have skips.
};

Mb Pcm(int value);
Mb Skip();
Mb Inter(int refIdxL0, int refIdxL1 = -1, std::array<int, 2> mvd = {});
Mb IntraDc(bool besidePcm);

enum SliceType { P = 0, B = 1, I = 2 };
enum Structure { kFrame, kTop, kBottom };

struct Weight {
    int factor;
    int offset;
};

struct Slice {
    int type = I;
    int nalRefIdc = 2;
    std::optional<int> idrPicId = {};
    int frameNum = 0;
    int poc = 0;  // pic_order_cnt_lsb, or delta_pic_order_cnt[0].
    Structure structure = kFrame;
    int64_t firstMb = 0;
    std::vector<Mb> mbs = {};  // Repeated until there are `mbCount`, which by default is the rest of the picture.
    std::optional<int> mbCount = {};
    int ppsId = 0;
    int redundantCount = 0;
    bool spatialDirect = true;
    int refCount = 1;
    std::array<Codes, 2> reordering = {};  // Without the closing command; so is `mmco`.
    int log2WeightDenom = 0;
    std::array<std::vector<Weight>, 2> weights = {};  // For all three planes; the default beyond those given.
    bool longTerm = false;
    Codes mmco = {};
    int cabacInitIdc = 0;
    int qpDelta = 0;
    int deblockingIdc = 1;
    std::array<int, 2> filterOffsets = {};
    int changeCycle = 0;

    // A copy with one member changed.
    template <typename Member>
    Slice With(Member Slice::*member, const std::type_identity_t<Member>& value) const {
        Slice copy = *this;
        copy.*member = value;
        return copy;
    }
    Slice Top() const { return With(&Slice::structure, kTop); }
    Slice Bottom() const { return With(&Slice::structure, kBottom); }
    Slice NonRef() const { return With(&Slice::nalRefIdc, 0); }
    Slice Mmco(const Codes& codes) const { return With(&Slice::mmco, codes); }
    Slice Reorder(const Codes& list0, const Codes& list1 = {}) const {
        return With(&Slice::reordering, {list0, list1});
    }
    Slice Part(int first, int count) const { return With(&Slice::firstMb, first).With(&Slice::mbCount, count); }
};

// Reference pictures of one flat value.
Slice Idr(int value, int idrPicId = 0);
Slice Ref(int frameNum, int poc, int value);

// A picture that is no reference, made of `mbs`.
Slice Predicted(SliceType type, int frameNum, int poc, std::vector<Mb> mbs, int refCount = 1);

// Column k of the picture copies entry k of a reference list.
Slice ShowList(SliceType type, int list, int frameNum, int poc);

Bytes Write(const Sps& sps);
Bytes Write(const Pps& pps);
Bytes Write(const Sps& sps, const Pps& pps, const std::vector<Slice>& slices);

// The parameter sets, then the slices.
Bytes Stream(const Sps& sps, const Pps& pps, const std::vector<Slice>& slices);

Bytes operator+(Bytes first, const Bytes& second);

}  // namespace script
