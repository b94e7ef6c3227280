// From a raster to planes.
#include <algorithm>
#include <array>

#include "conversion/formatter/walks/InputCommon.h"
#include "conversion/formatter/walks/TenBitReduction.h"
#include "conversion/formatter/walks/Walks.h"

namespace conversion {
namespace {

// Two chroma rows of 4:2:0 come from four lines, because interlaced chroma pairs lines of the same field.
constexpr int kGroupLines = 4;

bool Is422(const FormatterInfo_t& info) { return info.chromaFormat == DF_ChromaSubSampling_t::Chroma422; }

bool Is420(const FormatterInfo_t& info) {
    return info.chromaFormat == DF_ChromaSubSampling_t::Chroma420 ||
           info.chromaFormat == DF_ChromaSubSampling_t::Chroma420Variant;
}

FormatResult CheckPlanes(const FormatterInfo_t& info) {
    if (info.sampleSize != SampleSize::Byte && info.sampleSize != SampleSize::Word) return kFormatBadSampleSize;
    // 4:2:2 is served in bytes or words but only at full height, 4:2:0 only in bytes.
    // FillWordPlanes relies on this when it uses the line number as the chroma row.
    const bool served = Is422(info) ? !info.halfHeightPlanes : Is420(info) && info.sampleSize == SampleSize::Byte;
    if (!served) return kFormatBadChroma;
    return info.width % 2 == 0 ? kFormatOk : kFormatOddCount;
}

// An empty result means that a needed pointer is missing or that the planes cannot be located;
// CheckSource turns it into kFormatNullPointer.
ConstRasterRow Origin(const RasterGeometry& raster, const LineInputPath& path, const FormatterInfo_t& info,
                      const LineInputCall& call) {
    if (!raster.IsSplit()) return {call.source};
    const SplitPlanes<const uint8_t>& planes = call.picture.planes;
    const bool named = planes.highBits && planes.lowBits && !(path.namedPlanesForOneField && info.frameLayout);
    if (named && path.namedPlanesForOneField && !call.source) return {};
    if (named) return {planes.highBits, planes.lowBits};
    if (!call.source || !info.frameLayout) return {};
    const int storedLines = StoresFrame(info.pictureStructure) ? info.lines : info.lines / 2;
    // Without named planes the low bits come first in the buffer, a quarter of the pitch for each
    // stored line, and the high bits follow. With 480 stored lines and a pitch of 720 they start
    // at byte 480 * 720 / 4 = 86400.
    return {call.source + storedLines * raster.Pitch() / 4, call.source};
}

// A column of the picture, narrow enough for its work rows to live on the stack.
struct Strip {
    const RasterGeometry& raster;
    ConstRasterRow origin;
    int left;
    int pixels;

    // A strip other than the first also passes on the pixel before its left edge, so the reader
    // knows what precedes the run.
    SourceRun Line(ptrdiff_t line) const {
        const ConstRasterRow start = raster.Right(raster.CodedLine(origin, line), left);
        return {start, pixels, left == 0 ? nullptr : start.data - raster.PixelBytes()};
    }
};

// The strip's part of the three planes.
template <typename Sample>
class Planes {
public:
    // The planes lie end to end, so the row counts decide where Cb and Cr begin. Pad lines count
    // as rows unless `unpadded` is set: 1080 lines and 8 pad lines make 1088 luma rows and, in
    // 4:2:0, 544 rows in each chroma plane.
    Planes(void* buffer, const FormatterInfo_t& info, const Strip& strip, bool unpadded = false) : width_(info.width) {
        const int lumaRows = (info.halfHeightPlanes ? info.lines / 2 : info.lines) + (unpadded ? 0 : info.padLines);
        chromaRows_ = Is422(info) ? lumaRows : lumaRows / 2;
        Sample* y = static_cast<Sample*>(buffer);
        Sample* cb = y + lumaRows * width_;
        top_ = PlanarRow<Sample>{y, cb, cb + chromaRows_ * (width_ / 2)}.Right(strip.left);
    }

    Sample* Y(ptrdiff_t row) const { return top_.y + row * width_; }
    Sample* Cb(ptrdiff_t row) const { return top_.cb + row * (width_ / 2); }
    Sample* Cr(ptrdiff_t row) const { return top_.cr + row * (width_ / 2); }
    int ChromaRows() const { return chromaRows_; }

private:
    ptrdiff_t width_;
    int chromaRows_;
    PlanarRow<Sample> top_;
};

void LimitRow(int16_t* samples, int count, SampleLimits limits) {
    for (int x = 0; x < count; ++x) samples[x] = limits.Apply(samples[x]);
}

// Lines are read straight into the planes and limited there in place. No line depends on another,
// so any count of lines will do.
void FillWordPlanes(const LineInputPath& path, const FormatterInfo_t& info, const LineInputCall& call,
                    const Strip& strip) {
    const Planes<int16_t> planes(call.planes, info, strip, path.unpaddedWordPlanes);
    const SampleLimits luma = LumaLimits(path, info, !call.picture.unsignedSamples);
    const SampleLimits chroma = ChromaLimits(path, info, !call.picture.unsignedSamples);
    for (uint32_t line = call.first; line < call.end; ++line) {
        const PlanarRow<int16_t> row{planes.Y(line), planes.Cb(line), planes.Cr(line)};
        path.atDepth(info, strip.Line(line), row);
        LimitRow(row.y, strip.pixels, luma);
        LimitRow(row.cb, strip.pixels / 2, chroma);
        LimitRow(row.cr, strip.pixels / 2, chroma);
    }
}

// The two ways in which a line becomes bytes. Luma is finished at once; chroma waits for its partner row.

struct ThroughTenBits {
    using Work = int16_t;
    ReadRow read;
    SampleLimits luma;
    SampleLimits chroma;

    void ReadLine(const FormatterInfo_t& info, const SourceRun& run, uint8_t* y, Work* cb, Work* cr) const {
        std::array<Work, kMaxRunPixels> samples;
        read(info, run, {samples.data(), cb, cr});
        ReduceRow(samples.data(), run.pixels, luma, y);
    }

    // The mean is taken before the reduction, at full precision: 513 and 516 give 515, then (515 +
    // 2) >> 2 = 129, which is held to the limits.
    void StoreMean(const Work* a, const Work* b, int count, uint8_t* mean) const {
        ReduceMeanRow(a, b, count, chroma, mean);
    }
};

struct AsTheyAre {
    using Work = uint8_t;
    SplitRow split;

    void ReadLine(const FormatterInfo_t& info, const SourceRun& run, uint8_t* y, Work* cb, Work* cr) const {
        split(info, run, {y, cb, cr});
    }

    static void StoreMean(const Work* a, const Work* b, int count, uint8_t* mean) { MeanRow(a, b, 1, count, mean); }
};

// Works on a group of lines because a 4:2:0 chroma row needs two of them. Their chroma waits in
// cb_ and cr_, one slot per line, until the next group overwrites it.
template <typename Samples>
class BytePlaneFiller {
public:
    BytePlaneFiller(const Samples& samples, const FormatterInfo_t& info, void* planes, const Strip& strip)
        : samples_(samples), info_(info), strip_(strip), planes_(planes, info, strip) {}

    // `count` is four, or two at the end of the picture.
    void ConvertGroup(uint32_t first, int count) {
        // The two lines at the end have no partners in their own fields.
        const int partner = IsProgressive(info_.pictureStructure) || count < kGroupLines ? 1 : 2;
        if (info_.halfHeightPlanes) return KeepEvenLines(first, count, partner);

        for (int i = 0; i < count; ++i) Read(first, i, planes_.Y(first + i));
        if (Is422(info_)) {
            // The mean of a row with itself is that row, so each line keeps its own chroma.
            for (int i = 0; i < count; ++i) StoreChroma(i, i, first + i);
            return;
        }
        StoreChroma(0, partner, first / 2);
        if (count == kGroupLines) StoreChroma(kGroupLines - 1 - partner, kGroupLines - 1, first / 2 + 1);
    }

private:
    void KeepEvenLines(uint32_t first, int count, int partner) {
        for (int i = 0; i < count; i += 2) Read(first, i, planes_.Y((first + i) / 2));
        const int chromaRow = static_cast<int>(first / kGroupLines);
        if (chromaRow >= planes_.ChromaRows()) return;
        std::array<uint8_t, kMaxRunPixels> droppedLuma;
        // A partner at 2 was read by the loop above. At 1 it is a dropped line, read for its
        // chroma alone.
        if (partner == 1) Read(first, partner, droppedLuma.data());
        StoreChroma(0, partner, chromaRow);
    }

    void Read(uint32_t first, int i, uint8_t* luma) {
        samples_.ReadLine(info_, strip_.Line(first + i), luma, cb_[i].data(), cr_[i].data());
    }

    void StoreChroma(int a, int b, ptrdiff_t row) {
        samples_.StoreMean(cb_[a].data(), cb_[b].data(), strip_.pixels / 2, planes_.Cb(row));
        samples_.StoreMean(cr_[a].data(), cr_[b].data(), strip_.pixels / 2, planes_.Cr(row));
    }

    using ChromaRows = std::array<std::array<typename Samples::Work, kMaxRunPixels / 2>, kGroupLines>;

    const Samples& samples_;
    const FormatterInfo_t& info_;
    const Strip& strip_;
    Planes<uint8_t> planes_;
    alignas(16) ChromaRows cb_;
    alignas(16) ChromaRows cr_;
};

template <typename Samples>
void ConvertGroups(const Samples& samples, const FormatterInfo_t& info, const LineInputCall& call, const Strip& strip) {
    BytePlaneFiller<Samples> filler(samples, info, call.planes, strip);
    uint32_t line = call.first;
    for (; call.end - line >= kGroupLines; line += kGroupLines) filler.ConvertGroup(line, kGroupLines);
    // One or three lines left over are not converted: of 7 lines only the first four are written.
    if (call.end - line == 2) filler.ConvertGroup(line, 2);
}

void FillBytePlanes(const LineInputPath& path, const FormatterInfo_t& info, const LineInputCall& call,
                    const Strip& strip) {
    const SampleLimits luma = LumaLimits(path, info, !call.picture.unsignedSamples);
    // Chroma that the path does not limit gets no level shift either, even where luma does.
    const SampleLimits chroma = path.limitsByteChroma ? ChromaLimits(path, info, !call.picture.unsignedSamples)
                                                      : SampleLimits({0, UINT8_MAX}, 0);
    // The direct way is taken only if neither limits nor shift would change a byte; a luma minimum
    // of 16 is enough to send chroma through ten bits as well.
    if (path.split && luma.LeavesBytesAlone() && chroma.LeavesBytesAlone())
        ConvertGroups(AsTheyAre{path.split}, info, call, strip);
    else
        ConvertGroups(ThroughTenBits{path.tenBits, luma.ForBytes(), chroma.ForBytes()}, info, call, strip);
}

}  // namespace

FormatResult ReadLines(const InputVariant& variant, const FormatterInfo_t& info, const LineInputCall& call) {
    const RasterGeometry raster(variant.shape, info, info.linePitch, info.width);
    const ConstRasterRow origin = Origin(raster, variant.lines, info, call);
    if (FormatResult error = CheckSource(origin, variant.lines.check, info)) return error;
    if (FormatResult error = CheckPlanes(info)) return error;
    // An empty range succeeds, but bad settings are still reported first. The line loops count on
    // first lying below end, since they subtract unsigned numbers.
    if (call.first >= call.end) return kFormatOk;

    const bool bytes = info.sampleSize == SampleSize::Byte;
    // The work rows are arrays of fixed length, so a wide picture is cut into strips, each
    // converted over all its lines before the next.
    for (int left = 0; left < info.width; left += kMaxRunPixels) {
        const Strip strip{raster, origin, left, std::min(info.width - left, kMaxRunPixels)};
        (bytes ? FillBytePlanes : FillWordPlanes)(variant.lines, info, call, strip);
    }
    // For byte planes an odd count is reported after the whole groups have been written; word
    // planes accept it.
    return bytes && (call.end - call.first) % 2 != 0 ? kFormatOddCount : kFormatOk;
}

}  // namespace conversion
