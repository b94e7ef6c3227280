/*
 * Decodes the CABAC syntax elements of macroblocks, choosing contexts by what the left and upper
 * neighbours or earlier bins hold. The constructor starts the engine at a byte boundary and sets
 * the contexts for the slice. From then on the methods share one engine and one set of contexts,
 * so they must be called in the order of the syntax, with the results of earlier elements already
 * stored where `current_` leads. Impossible data raises no error here: the engine is marked as
 * overrun, and the caller has to ask for that.
 */
#include "Decoder/macroblock/CabacReader.h"

#include "Decoder/macroblock/MbTypes.h"

namespace decoder {
namespace {

// ctxIdxOffset (Table 9-34).
constexpr int kCtxMbTypeI = 3;
constexpr int kCtxSkipP = 11;
constexpr int kCtxMbTypeP = 14;
constexpr int kCtxMbTypePSuffix = 17;
constexpr int kCtxSubMbTypeP = 21;
constexpr int kCtxSkipB = 24;
constexpr int kCtxMbTypeB = 27;
constexpr int kCtxMbTypeBSuffix = 32;
constexpr int kCtxSubMbTypeB = 36;
constexpr int kCtxMvdX = 40;
constexpr int kCtxMvdY = 47;
constexpr int kCtxRefIdx = 54;
constexpr int kCtxMbQpDelta = 60;
constexpr int kCtxIntraChromaPredMode = 64;
constexpr int kCtxPrevIntraPredMode = 68;
constexpr int kCtxRemIntraPredMode = 69;
constexpr int kCtxFieldFlag = 70;
constexpr int kCtxCbpLuma = 73;
constexpr int kCtxCbpChroma = 77;
constexpr int kCtxTransformSize = 399;

constexpr unsigned kMaxUnaryRun = 128;  // No reference index or QP change comes near it.
constexpr int kMvdPrefixLimit = 9;      // uCoff.
constexpr int kMvdEscapeOrder = 3;

// `bits` is a copy, so the caller's reader does not move.
CABAC_DECODER InitCabacDecoder(BITSTREAM_READER bits) {
    bits.AlignToByte();
    return CABAC_DECODER(bits.RemainingBytes());
}

// In the frame or field units of the current macroblock.
MvdMagnitude NeighbourMvd(const CurrentMb& current, NeighbourMb neighbour, int list, int x, int y) {
    MvdMagnitude mvd = neighbour->mvd[list][RasterBlock(x, y)];
    // A vertical difference counts half as much in field rows as in frame rows: 8 from a frame
    // neighbour is 4 to a field macroblock. Horizontal ones need no change.
    if (neighbour->mb_field_decoding_flag != current.mb_field_decoding_flag) [[unlikely]]
        mvd.y = current.mb_field_decoding_flag ? mvd.y / 2 : mvd.y * 2;
    return mvd;
}

// `contexts` are the component's seven; `neighbourSum` is absMvdComp of A and B together.
[[gnu::always_inline]] inline int DecodeMvdComponent(CABAC_DECODER& engine, CABAC_CONTEXT* contexts, int neighbourSum) {
    // Sums up to 2 take context 0, 3 to 32 context 1, larger ones context 2. A zero ends here and
    // has no sign bin.
    if (!engine.DecodeDecision(contexts[(neighbourSum > 2 ? 1 : 0) + (neighbourSum > 32 ? 1 : 0)])) return 0;
    // Later prefix bins take contexts 3, 4, 5 and then 6 for all the rest.
    int magnitude = 1;
    while (magnitude < kMvdPrefixLimit && engine.DecodeDecision(contexts[2 + std::min(magnitude, 4)])) ++magnitude;
    // Nine ones without a closing zero announce a suffix: 12 is nine ones and then a suffix of 3.
    if (magnitude == kMvdPrefixLimit) magnitude += engine.DecodeExpGolombBypass(kMvdEscapeOrder);
    return engine.DecodeSign(magnitude);
}

}  // namespace

// The contexts of the bins of an Intra_16x16 type.
struct CabacReader::IntraTypeContexts {
    int luma;
    int any_chroma;
    int chroma_ac;
    int mode_high;
    int mode_low;

    static constexpr IntraTypeContexts InISlice() {
        return {kCtxMbTypeI + 3, kCtxMbTypeI + 4, kCtxMbTypeI + 5, kCtxMbTypeI + 6, kCtxMbTypeI + 7};
    }
    static constexpr IntraTypeContexts AsSuffix(int offset) {
        // As a suffix the type has fewer contexts: both chroma bins share one, and so do both mode
        // bins.
        return {offset + 1, offset + 2, offset + 2, offset + 3, offset + 3};
    }
};

CabacReader::CabacReader(BITSTREAM_READER bits, CurrentMb& current)
    : engine_(InitCabacDecoder(bits)), current_(current) {
    const SliceParameters& slice = current.slice;
    // Only the tables for P and B slices depend on cabac_init_idc.
    if (slice.slice_type == SliceType::I)
        InitCabacContextsI(contexts_, slice.SliceQPY);
    else
        InitCabacContextsPB(contexts_, slice.SliceQPY, slice.cabac_init_idc);
}

// A number of `count` bins, the most significant first.
unsigned CabacReader::Bins(int ctxIdx, int count) {
    unsigned value = 0;
    while (count-- > 0) value = 2 * value + Bin(ctxIdx);
    return value;
}

// The ones of a unary code from its second bin on: that bin has its own context, all later ones share the next.
unsigned CabacReader::DecodeUnaryTwoContexts(int firstCtxIdx) {
    unsigned value = 0;
    while (Bin(firstCtxIdx + (value > 0 ? 1 : 0))) {
        // Ends a run of ones that damaged data could make very long. The value returned then has
        // no meaning, and the engine counts as overrun.
        if (++value == kMaxUnaryRun) {
            engine_.Abandon();
            break;
        }
    }
    return value;
}

// condTermFlagA + condTermFlagB.
template <typename Condition>
int CabacReader::CountNeighbours(Condition condition) const {
    // Conditions may return a masked number, so each is reduced to 0 or 1 before the sum, which is
    // at most 2.
    return (condition(current_.neighbours.Left()) ? 1 : 0) + (condition(current_.neighbours.above) ? 1 : 0);
}

bool CabacReader::DecodeMbSkipFlag() {
    const int offset = current_.slice.slice_type == SliceType::B ? kCtxSkipB : kCtxSkipP;
    return Bin(offset + CountNeighbours([](NeighbourMb mb) { return mb->mb_kind & kCodedKinds; }));
}

bool CabacReader::DecodeMbFieldFlag(NeighbourMb leftPair, NeighbourMb upperPair) {
    return Bin(kCtxFieldFlag + leftPair->mb_field_decoding_flag + upperPair->mb_field_decoding_flag);
}

unsigned CabacReader::DecodeMbType() {
    if (current_.slice.slice_type == SliceType::P) return DecodeMbTypeP();
    if (current_.slice.slice_type == SliceType::B) return DecodeMbTypeB();
    const int increment = CountNeighbours([](NeighbourMb mb) { return mb->mb_kind & ~kIntraNxNKinds; });
    return DecodeMbTypeI(kCtxMbTypeI + increment, IntraTypeContexts::InISlice());
}

unsigned CabacReader::DecodeMbTypeI(int firstCtxIdx, const IntraTypeContexts& contexts) {
    if (!Bin(firstCtxIdx)) return kMbTypeINxN;
    // This bin is decoded without a context and must be read before the others. After a 1 the
    // samples follow, for ReadPcmSamples to fetch.
    if (engine_.DecodeTerminate()) return kMbTypeIPcm;
    // The number is 12 for coded luma, plus 4 or 8 for chroma, plus the prediction mode from 0 to
    // 3. Coded luma, the lower chroma level and mode 2 give 12 + 4 + 2 = 18 above the first type.
    unsigned mb_type = kFirstMbTypeI16x16 + 12 * Bin(contexts.luma);
    if (Bin(contexts.any_chroma)) mb_type += 4 + 4 * Bin(contexts.chroma_ac);
    mb_type += 2 * Bin(contexts.mode_high);
    return mb_type + Bin(contexts.mode_low);
}

unsigned CabacReader::DecodeMbTypeP() {
    // The suffix starts with context 17, which is also kCtxMbTypeP + 3, so intra types and the
    // inter types below adapt the same variable.
    if (Bin(kCtxMbTypeP))
        return FirstIntraMbType(SliceType::P) +
               DecodeMbTypeI(kCtxMbTypePSuffix, IntraTypeContexts::AsSuffix(kCtxMbTypePSuffix));
    // The bins do not count upwards: 000 is type 0, 011 type 1, 010 type 2 and 001 type 3.
    if (Bin(kCtxMbTypeP + 1)) return 2 - Bin(kCtxMbTypeP + 3);
    return 3 * Bin(kCtxMbTypeP + 2);
}

// Table 9-37 b.
unsigned CabacReader::DecodeMbTypeB() {
    constexpr int kCtxLaterBins = kCtxMbTypeB + 5;
    const int increment = CountNeighbours([](NeighbourMb mb) { return mb->mb_kind & (kIntraKinds | kMbBInter); });
    if (!Bin(kCtxMbTypeB + increment)) return kMbTypeBDirect16x16;
    if (!Bin(kCtxMbTypeB + 3)) return 1 + Bin(kCtxLaterBins);
    // Three more bins make types 3 to 10.
    if (!Bin(kCtxMbTypeB + 4)) return 3 + Bins(kCtxLaterBins, 3);
    // Here 101, 110 and 111 have meanings of their own. The other five values take a fourth bin
    // and fill types 12 to 21: 011 and then 1 is 12 + 6 + 1 = 19.
    switch (const unsigned bins = Bins(kCtxLaterBins, 3)) {
        case 0b101:
            return FirstIntraMbType(SliceType::B) +
                   DecodeMbTypeI(kCtxMbTypeBSuffix, IntraTypeContexts::AsSuffix(kCtxMbTypeBSuffix));
        case 0b110: return kMbTypeBL1L08x16;
        case 0b111: return kMbTypeB8x8;
        default: return 12 + 2 * bins + Bin(kCtxLaterBins);
    }
}

unsigned CabacReader::DecodeSubMbType() {
    return current_.slice.slice_type == SliceType::B ? DecodeSubMbTypeB() : DecodeSubMbTypeP();
}

unsigned CabacReader::DecodeSubMbTypeP() {
    // In bins, 1 is type 0, 00 is type 1, 011 type 2 and 010 type 3.
    if (Bin(kCtxSubMbTypeP)) return 0;
    if (!Bin(kCtxSubMbTypeP + 1)) return 1;
    return 3 - Bin(kCtxSubMbTypeP + 2);
}

// Table 9-38.
unsigned CabacReader::DecodeSubMbTypeB() {
    constexpr int kCtxLaterBins = kCtxSubMbTypeB + 3;
    // Each further 1 opens the next group: types 1 and 2, then 3 to 6, 7 to 10, and 11 and 12.
    if (!Bin(kCtxSubMbTypeB)) return 0;
    if (!Bin(kCtxSubMbTypeB + 1)) return 1 + Bin(kCtxLaterBins);
    if (!Bin(kCtxSubMbTypeB + 2)) return 3 + Bins(kCtxLaterBins, 2);
    if (!Bin(kCtxLaterBins)) return 7 + Bins(kCtxLaterBins, 2);
    return 11 + Bin(kCtxLaterBins);
}

bool CabacReader::DecodeTransformSize8x8Flag() {
    return Bin(kCtxTransformSize + CountNeighbours([](NeighbourMb mb) { return mb->transform_size_8x8_flag; }));
}

int CabacReader::DecodeMbQpDelta() {
    if (!Bin(kCtxMbQpDelta + (current_.prev_mb_qp_delta != 0 ? 1 : 0))) return 0;
    // Codes alternate in sign with the positive number first: 1, 2, 3, 4 stand for 1, -1, 2, -2.
    // The 1 added is the bin just read.
    const int code = 1 + static_cast<int>(DecodeUnaryTwoContexts(kCtxMbQpDelta + 2));
    return code % 2 == 1 ? (code + 1) / 2 : -code / 2;
}

unsigned CabacReader::DecodeIntraChromaPredMode() {
    const int increment = CountNeighbours([](NeighbourMb mb) { return mb->intra_chroma_pred_mode != 0; });
    if (!Bin(kCtxIntraChromaPredMode + increment)) return 0;
    if (!Bin(kCtxIntraChromaPredMode + 3)) return 1;
    // The second and third bins share a context: 0, 10, 110 and 111 stand for modes 0 to 3.
    return 2 + Bin(kCtxIntraChromaPredMode + 3);
}

int CabacReader::DecodeIntraNxNPredMode(int predicted) {
    if (Bin(kCtxPrevIntraPredMode)) return predicted;
    int remaining = 0;
    // The lowest bit comes first, so `Bins` would give the wrong order.
    for (int bit = 0; bit < 3; ++bit) remaining |= static_cast<int>(Bin(kCtxRemIntraPredMode)) << bit;
    // The predicted mode has its own flag and is left out of the count: with 2 predicted, a
    // remainder of 1 stays 1 but 2 means mode 3.
    return remaining + (remaining >= predicted ? 1 : 0);
}

unsigned CabacReader::DecodeRefIdx(int list, int x, int y) {
    // Indices that direct prediction derived do not count. Those of the current macroblock are not yet set.
    const auto isDirect = [](NeighbourMb mb, int quadrant) { return (mb->direct_mark >> quadrant & 1) != 0; };
    const NeighbourRow left = current_.neighbours.Beside(y);
    // Only blocks on the macroblock's edge look at a neighbour's mark. The left neighbour's row
    // comes from `Beside`, as it may differ from `y`.
    const bool leftIsDirect = x == 0 && isDirect(left.mb, QuadrantAt(3, left.row));
    const bool aboveIsDirect = y == 0 && isDirect(current_.neighbours.above, QuadrantAt(x, 3));
    // The left neighbour adds 1 and the upper one 2, so four contexts are told apart.
    const int increment = ((MotionLeftOf(current_, list, x, y).ref_idx > 0) & !leftIsDirect) +
                          2 * ((MotionAbove(current_, list, x, y).ref_idx > 0) & !aboveIsDirect);
    return Bin(kCtxRefIdx + increment) ? 1 + DecodeUnaryTwoContexts(kCtxRefIdx + 4) : 0;
}

MotionVector CabacReader::DecodeMvd(int list, int x, int y) {
    // Inside the macroblock the neighbours are blocks decoded before, so their magnitudes must be
    // stored here before the next call.
    const MvdMagnitude* own = current_.context->mvd[list];
    const NeighbourRow beside = current_.neighbours.Beside(y);
    const MvdMagnitude left =
        x > 0 ? own[RasterBlock(x - 1, y)] : NeighbourMvd(current_, beside.mb, list, 3, beside.row);
    const MvdMagnitude above =
        y > 0 ? own[RasterBlock(x, y - 1)] : NeighbourMvd(current_, current_.neighbours.above, list, x, 3);

    CABAC_DECODER engine = engine_;
    const int mvdX = DecodeMvdComponent(engine, &contexts_[kCtxMvdX], left.x + above.x);
    const int mvdY = DecodeMvdComponent(engine, &contexts_[kCtxMvdY], left.y + above.y);
    // Without this the bins just read would be read again.
    engine_ = engine;
    return MakeVector(mvdX, mvdY);
}

unsigned CabacReader::DecodeCodedBlockPattern() {
    const Neighbours& neighbours = current_.neighbours;
    const auto leftBit = [&](int y) {
        const NeighbourRow left = neighbours.Beside(y);
        return unsigned{left.mb->coded_block_pattern} >> QuadrantAt(3, left.row) & 1;
    };
    const auto lumaBin = [this](unsigned leftCoded, unsigned aboveCoded) {
        // Counts neighbours that are not coded: 0 if both are coded, 1 if only the left is
        // missing, 2 if only the upper is, 3 if both are.
        return Bin(kCtxCbpLuma + 3 - static_cast<int>(leftCoded + 2 * aboveCoded));
    };
    const unsigned above = neighbours.above->coded_block_pattern;
    // The lower quadrants of the macroblock above, bits 2 and 3, are those that touch this one.
    // Each later bin takes earlier ones as neighbours, so the four must be decoded in this order.
    const unsigned topLeft = lumaBin(leftBit(0), above >> 2 & 1);
    const unsigned topRight = lumaBin(topLeft, above >> 3 & 1);
    const unsigned bottomLeft = lumaBin(leftBit(2), topLeft);
    const unsigned bottomRight = lumaBin(bottomLeft, topRight);
    const unsigned luma = topLeft | topRight << 1 | bottomLeft << 2 | bottomRight << 3;
    // Without chroma the stream has no further bins for the pattern.
    if (!current_.slice.picture.has_chroma) return luma;

    const unsigned left = neighbours.Left()->coded_block_pattern;
    // Luma takes up only the four lowest bits, so comparing whole patterns compares their chroma
    // parts.
    const auto increment = [&](unsigned least) { return (left >= least ? 1 : 0) + (above >= least ? 2 : 0); };
    if (!Bin(kCtxCbpChroma + increment(kCbpChromaDc))) return luma;
    // The second bin has its own four contexts, and a 1 doubles the chroma code.
    return luma | kCbpChromaDc << Bin(kCtxCbpChroma + 4 + increment(kCbpChromaAc));
}

const uint8_t* CabacReader::ReadPcmSamples(size_t count) {
    // Valid after a terminate bin of 1, as the samples start at the next byte boundary.
    const std::span<const uint8_t> rest = engine_.RemainingBytes();
    if (rest.size() < count) {
        engine_.Abandon();
        return nullptr;
    }
    // The engine starts afresh behind the samples, while the contexts keep their states.
    engine_ = CABAC_DECODER(rest.subspan(count));
    // Points into the stream's own data, not to a copy, so it lasts only as long as that data.
    return rest.data();
}

}  // namespace decoder
