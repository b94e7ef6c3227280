// From planes to a raster: one field a call, two fields a line of each at a time, or consecutive lines.
#include <xmmintrin.h>

#include <array>
#include <type_traits>

#include "conversion/formatter/walks/ChromaRows.h"
#include "conversion/formatter/walks/Walks.h"

namespace conversion {
namespace {

// Serves one call and lives no longer than it: path, info and call are held by reference. Every
// decision about chroma, width and divisor is made in the constructor, and Check must pass before
// any line is written.
template <typename Sample>
class PlaneWalk {
public:
    // With `wholeGroups` the width is cut to a multiple of 16, so 1930 pixels become 1920 and the
    // last 10 are not written. The raster's geometry still comes from the uncut width.
    PlaneWalk(RasterShape shape, const LineOutputPath<Sample>& path, const FormatterInfo_t& info,
              const LineOutputCall<Sample>& call)
        : path_(path),
          info_(info),
          call_(call),
          is420_(info.chromaFormat == DF_ChromaSubSampling_t::Chroma420 ||
                 (path.takesOthersAs420 && info.chromaFormat != DF_ChromaSubSampling_t::Chroma422)),
          width_(path.wholeGroups ? info.width / kGroupPixels * kGroupPixels : info.width),
          divisor_(PlanesAreReducedAlready() ? 1 : Divisor(info.resolution)),
          raster_(shape, info, PitchOf(shape, path, info, info.width / divisor_), info.width / divisor_),
          origin_{call.destination, raster_.IsSplit() ? call.record.lowBits : nullptr} {}

    FormatResult Check() const {
        // The lines of a split raster go to two places, and the second comes from the record
        // rather than from the call.
        if (raster_.IsSplit() && !origin_.lowBits) return kFormatNullPointer;
        const bool knownStructure = StoresBothFields(info_.pictureStructure) || StoresOneField(info_.pictureStructure);
        // The structure matters only once there are several lines to distribute, so a lone line
        // passes with an unknown one.
        if ((PlacesByStructure() || path_.checksStructure420) && call_.lineCount > 1 && !knownStructure)
            return kFormatBadStructure;
        // Reached by other formats only where the path does not take them as 4:2:0, since `is420_`
        // already covers those it does.
        if (!is420_ && info_.chromaFormat != DF_ChromaSubSampling_t::Chroma422) return kFormatBadChroma;
        if (!ServesResolution(info_.resolution, path_.reduces)) return kFormatUnsupported;
        if (FormatResult error = path_.check ? path_.check(info_) : kFormatOk) return error;
        // The reduced line must still have an even number of pixels, a whole chroma pair at its
        // end. With divisor 2, 720 passes (720 % 4 = 0, giving 360), while 722 leaves 2 and is
        // refused.
        return width_ % (2 * divisor_) == 0 ? kFormatOk : kFormatOddCount;
    }

    // Whether the call takes every other row of the planes, rather than consecutive ones.
    bool TakesField() const { return is420_ || path_.rows422 == Rows422::Field; }

    // After a check that passed.
    void Write() const {
        if (!TakesField()) return WriteLines();
        for (int i = 0; i < FieldLineCount(); ++i) WriteFieldLine(i);
    }

    // At quarter size 240 lines of a field give 120, and a remainder is dropped.
    int FieldLineCount() const { return static_cast<int>(call_.lineCount) / FieldLineStep(); }

    // Line `i` of those that a field call writes.
    void WriteFieldLine(int i) const {
        // Such 4:2:2 planes have the lines of one field on consecutive rows, so the line number is
        // the row. Otherwise the rows of two fields alternate and the row is twice the line.
        const bool planesHoldOneField = !is420_ && divisor_ > 1 && info_.halfSourceRowStep;
        // Here the plane pointers already stand at the first line to read, so `firstLine` must not
        // be added again.
        const bool atPointers = is420_ || (path_.loneLineAtPointers && call_.lineCount <= 1);
        const int firstLine = atPointers ? 0 : static_cast<int>(call_.firstLine);
        const int line = firstLine + i * FieldLineStep();
        const int row = planesHoldOneField ? line : 2 * line;
        // The raster advances by `i` and not by `line`, so lines left out of a quarter-size
        // picture leave no gaps in it.
        WriteLine(row, is420_ ? Chroma420(line) : ChromaRows{row, row},
                  origin_.Down(i * call_.record.rasterLineStep, raster_.Pitch()));
    }

private:
    static constexpr int kGroupPixels = 16;
    static constexpr bool kTenBits = std::is_same_v<Sample, uint16_t>;

    static uint32_t PitchOf(RasterShape shape, const LineOutputPath<Sample>& path, const FormatterInfo_t& info,
                            int width) {
        return path.raisesShortPitch ? RasterGeometry::AtLeastOwnPitch(shape, info, info.linePitch2, width)
                                     : info.linePitch2;
    }

    bool InterleavedChroma() const { return call_.chromaStep == 2; }

    // Separate 8-bit 4:2:2 planes arrive at the size of the raster, and `width` is theirs.
    bool PlanesAreReducedAlready() const { return !is420_ && !kTenBits && !InterleavedChroma(); }

    // Chroma in 10-bit planes always belongs to the fields.
    bool ProgressiveChroma() const { return is420_ && call_.record.progressiveChroma && !kTenBits; }

    // Divisor 1 also covers planes that arrive already reduced. With any other divisor the lines
    // go down the raster one after another.
    bool PlacesByStructure() const { return path_.rows422 == Rows422::Frame && !is420_ && divisor_ == 1; }

    // A field is half the picture's height as it is; only a quarter-size picture leaves lines out.
    int FieldLineStep() const { return divisor_ == 4 ? 2 : 1; }

    void WriteLines() const {
        const bool byStructure = PlacesByStructure();
        // The first line moves only the place in the raster. The planes are read from their
        // pointers on in either case.
        const ptrdiff_t firstLine = byStructure ? call_.firstLine : 0;
        // Divisor 2 turns 480 lines into 240, taken from rows 0, 2, 4 and so on. No rows are
        // averaged here.
        for (int i = 0; i < static_cast<int>(call_.lineCount) / divisor_; ++i) {
            const int row = i * divisor_;
            // A lone line has no field to go to.
            WriteLine(row, {row, row},
                      byStructure && call_.lineCount > 1 ? raster_.PictureLine(origin_, firstLine + i)
                                                         : origin_.Down(firstLine + i, raster_.Pitch()));
        }
    }

    ChromaRows Chroma420(int line) const {
        const LineFormatRecord& record = call_.record;
        // A path that does not read the strip flags treats each call as a whole picture, closed at
        // top and bottom. One that reads them closes only the edges that the first and the last
        // strip have.
        const FieldChroma field{
            .lines = static_cast<int>(call_.lineCount),
            .secondField = record.secondField,
            .progressive = ProgressiveChroma(),
            .closedTop = record.firstStrip || !path_.readsStripFlags,
            .closedBottom = record.lastStrip || !path_.readsStripFlags,
            .mayStartAtRow1 = record.secondField,
        };
        if (divisor_ == 1) return field.RowsOf(line);
        // The sample type is tested first, so 10-bit planes use the table for words even where Cb
        // and Cr share a plane.
        const ReducedChroma& reduced = kTenBits              ? kReducedFromWords
                                       : InterleavedChroma() ? kReducedFromPairs
                                                             : kReducedFromBytes;
        return reduced.RowsOf(field, line, divisor_);
    }

    void WriteLine(int lumaRow, ChromaRows chroma, RasterRow destination) const {
        const LineFormatRecord& record = call_.record;
        // A stride of zero means rows without gaps. Strides count samples and not bytes, because
        // they are added to typed pointers.
        const ptrdiff_t lumaStride = record.lumaStride ? record.lumaStride : width_;
        // A width of 720 gives 360 for separate chroma planes and 720 where both share one.
        const ptrdiff_t chromaStride = record.chromaStride ? record.chromaStride : width_ / 2 * call_.chromaStep;
        const PlanarRow<const Sample>& planes = call_.planes;
        // For 4:2:2 the upper and lower chroma rows are the same and both field flags are false.
        // `pixels` is the width before reduction, and the row function gets the divisor beside it.
        const PlaneLine<Sample> line{
            .y = planes.y + lumaRow * lumaStride,
            .cb = {planes.cb + chroma.upper * chromaStride, planes.cb + chroma.lower * chromaStride},
            .cr = {planes.cr + chroma.upper * chromaStride, planes.cr + chroma.lower * chromaStride},
            .chromaStep = call_.chromaStep,
            .pixels = width_,
            .secondField = is420_ && record.secondField,
            .progressiveChroma = ProgressiveChroma(),
            .divisor = divisor_,
        };
        // Padding is cleared before the pixels are written, so where the two touch the same bytes
        // the pixels remain.
        raster_.ClearPadding(destination);
        (is420_ ? path_.write420 : path_.write422)(info_, line, destination, call_.buffers);
    }

    const LineOutputPath<Sample>& path_;
    const FormatterInfo_t& info_;
    const LineOutputCall<Sample>& call_;
    // The order of these members matters: `divisor_` is worked out from `is420_` and `call_`,
    // `raster_` from `divisor_`, and `origin_` from `raster_`.
    bool is420_;
    int width_;
    int divisor_;
    RasterGeometry raster_;
    RasterRow origin_;
};

// Row functions may stream their lines past the caches, and such stores are weakly ordered. The fence makes every
// line visible before the raster goes back to the host, which may hand it to another thread.
void PublishRaster() { _mm_sfence(); }

}  // namespace

template <typename Sample>
FormatResult WritePlanes(RasterShape shape, const LineOutputPath<Sample>& path, const FormatterInfo_t& info,
                         const LineOutputCall<Sample>& call) {
    const PlaneWalk<Sample> walk(shape, path, info, call);
    if (FormatResult error = walk.Check()) return error;
    walk.Write();
    // The fence has to follow the last line. The early return above needs none, as nothing has
    // been stored by then.
    PublishRaster();
    return kFormatOk;
}

template <typename Sample>
FormatResult WriteBothFields(RasterShape shape, const LineOutputPath<Sample>& path, const FormatterInfo_t& info,
                             const std::array<LineOutputCall<Sample>, 2>& calls) {
    const PlaneWalk<Sample> first(shape, path, info, calls[0]), second(shape, path, info, calls[1]);
    // Both calls are checked before either writes, so a refusal of the second does not leave a
    // raster with one field in it.
    if (FormatResult error = first.Check()) return error;
    if (FormatResult error = second.Check()) return error;
    // The calls share the path, the record of the picture and the line count, and so take fields alike.
    if (!first.TakesField()) {
        first.Write();
        second.Write();
    } else {
        // The raster fills in the order first 0, second 0, first 1, second 1. The first walk's
        // count serves both, which is why the line counts must agree.
        for (int i = 0; i < first.FieldLineCount(); ++i) {
            first.WriteFieldLine(i);
            second.WriteFieldLine(i);
        }
    }
    PublishRaster();
    return kFormatOk;
}

// The templates are defined in this source file, so a caller can link only with the sample types
// instantiated here.
template FormatResult WritePlanes(RasterShape, const LineOutputPath<uint8_t>&, const FormatterInfo_t&,
                                  const LineOutputCall<uint8_t>&);
template FormatResult WritePlanes(RasterShape, const LineOutputPath<uint16_t>&, const FormatterInfo_t&,
                                  const LineOutputCall<uint16_t>&);
template FormatResult WriteBothFields(RasterShape, const LineOutputPath<uint8_t>&, const FormatterInfo_t&,
                                      const std::array<LineOutputCall<uint8_t>, 2>&);
template FormatResult WriteBothFields(RasterShape, const LineOutputPath<uint16_t>&, const FormatterInfo_t&,
                                      const std::array<LineOutputCall<uint16_t>, 2>&);

}  // namespace conversion
