// The two plain inverse classes of half and quarter resolution.
#include "conversion/dct/Coefficients.h"
#include "conversion/dct/ReducedOutput.h"

namespace conversion::dct {
namespace {

bool WritesResiduals(const CInverseDCT& settings, bool fieldUnit) { return settings.residualOutput && !fieldUnit; }

// With any other factor a frame unit still fills a block buffer, at half resolution. Nothing else is written.
bool HasKnownFactor(const CInverseDCT& settings) {
    return settings.reductionFactor == 2 || settings.reductionFactor == 4;
}

Block Undequantised(const CInverseDCT& settings, const BlockJob& job) {
    return InTransformOrder(LoadBlock(job.coefficients), settings.naturalOrderInput && !job.fieldUnit);
}

// Works in place on all eight rows, those of the other field included. The first two words of rows 0, 1, 4 and 5 become
// means over two lines of a field and two columns that are two apart.
void QuarterResiduals(BufferWords buffer) {
    for (int row = 0; row < kSide; ++row) {
        const int partner = row % 4 < 2 ? row + 2 : row;
        std::array<int32_t, kHalfSide> means;
        for (int x = 0; x < kHalfSide; ++x)
            means[x] = Mean(buffer.Get(kSide * row + 2 * x), buffer.Get(kSide * partner + 2 * x), Ties::Down);
        for (int x = 0; x < 2; ++x) {
            buffer.Put(kSide * row + x, Mean(means[x], means[x + 2], Ties::Down));
            buffer.Put(kSide * row + x + 2, means[x + 2]);
        }
    }
}

// Luma residuals are always those of one field.
void WriteResiduals(const Tile& residuals, const CInverseDCT& settings, bool luma, BufferWords buffer) {
    if (luma && !NamesField(settings)) return;
    const int parity = luma ? FieldParity(settings) : 0;
    buffer.WriteExpanded(luma ? residuals.Field(parity) : residuals, parity);
    if (settings.reductionFactor == 4) QuarterResiduals(buffer);
}

// The quarter result lies over the half one. Luma fills the rest of each row with the vertical means of its second
// line.
void OverlayQuarter(const Tile& words, const CInverseDCT& settings, const BlockJob& job, BufferWords buffer) {
    buffer.WriteQuarter(InBufferOrder(Quartered(words, job.luma), settings, job));
    if (!job.luma) return;
    const Tile means = InBufferOrder(words.MeanOfLinePairs(Ties::Down), settings, job);
    for (int y = 1; y < means.Height(); y += 2)
        for (int x = 0; x < kHalfSide; ++x) buffer.Put(kHalfSide * y + x, means.At(y, x));
}

void WriteBuffer(const Tile& words, const CInverseDCT& settings, const BlockJob& job, BufferWords buffer) {
    if (job.fieldUnit && !HasKnownFactor(settings)) return;
    buffer.WriteHalf(InBufferOrder(words, settings, job));
    const bool goesToPictureOnly = job.picture && !job.luma && KeepsOneField(settings, job.fieldUnit);
    if (settings.reductionFactor == 4 && !goesToPictureOnly) OverlayQuarter(words, settings, job, buffer);
}

void WritePlanes(const Tile& words, const CInverseDCT& settings, const BlockJob& job) {
    if (HasKnownFactor(settings)) WritePicture(settings.reductionFactor == 2 ? words : Quartered(words, job.luma), job);
}

void PlainReduced8(const CInverseDCT& settings, const BlockJob& job) {
    const Block block =
        job.matrix ? DequantisedWrapping(LoadBlock(job.coefficients), job.matrix) : Undequantised(settings, job);
    const bool residuals = WritesResiduals(settings, job.fieldUnit);
    const Tile values(
        InverseHalf8(Scaled(block, kHalfFractionBits8), job.luma, residuals ? Signal::Residuals : Signal::Samples));
    const BufferWords buffer(job.words);
    if (residuals) return WriteResiduals(values, settings, job.luma, buffer);

    const Tile words = KeptLines(WordsOf8Bit(values), settings, job);
    if (job.picture) return WritePlanes(words, settings, job);
    WriteBuffer(words, settings, job, buffer);
}

void PlainReduced10(const CInverseDCT& settings, const BlockJob& job) {
    // The matrix carries the fraction bits.
    const WideBlock block =
        job.matrix
            ? Scaled(DequantisedWrapping(Reordered(LoadBlock(job.coefficients), kZigzagToNatural), job.matrix), 0)
            : Scaled(Undequantised(settings, job), kHalfFractionBits10);
    const bool residuals = WritesResiduals(settings, job.fieldUnit);
    const Tile values(InverseHalf10(block, job.luma, residuals ? Signal::Residuals : Signal::Samples));
    const BufferWords buffer(job.coefficients);
    if (residuals) return WriteResiduals(values.Clamped(-255, 255), settings, job.luma, buffer);

    const Tile words = KeptLines(WordsOf10Bit(values), settings, job);
    WriteBuffer(words, settings, job, buffer);
    if (job.picture) WritePlanes(words, settings, job);
}

bool Accepts8(const CInverseDCT& settings, bool fieldUnit) {
    return HasOutput(settings, fieldUnit, WritesResiduals(settings, fieldUnit));
}

bool Accepts10(const CInverseDCT& settings, bool fieldUnit) {
    return Accepts8(settings, fieldUnit) &&
           (!HasKnownFactor(settings) || FitsFieldPlanes(settings, fieldUnit, WritesResiduals(settings, fieldUnit)));
}

}  // namespace

const InverseVariant kPlainReduced8{
    .transformBlock = PlainReduced8,
    .accepts = Accepts8,
    .skipping = Skipping::ByOwnFlag,
    .placement = {.planes = PlaneForm::ReducedBytes, .rowOfFields = kRow, .lastPlaneFirst = kField | kRow},
};

const InverseVariant kPlainReduced10{
    .transformBlock = PlainReduced10,
    .accepts = Accepts10,
    .skipping = Skipping::ByOwnFlag,
    .placement = {.planes = PlaneForm::ReducedFieldBytes, .rowOfFields = kRow, .lastPlaneFirst = kEveryArrangement},
};

}  // namespace conversion::dct
