// A line resampler changes the width of planar lines by a fixed ratio. It is initialised once, and then serves one call
// at a time. Lines need no alignment and may have any length.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "conversion/formatter/FormatterFactory.h"
#include "conversion/resample/LineFilter.h"
#include "conversion/resample/PolyLineTables.h"
#include "interfaces/Vocabulary.h"

namespace conversion {

inline constexpr int kResampleOk = 0;
inline constexpr int kResampleMissingArgument = 1;
inline constexpr int kResampleOutOfMemory = 2;
inline constexpr int kResampleBadSettings = 3;  // also: not initialised

// The ratio of the narrow to the wide line. It chooses the filters of `ResamplePicture`.
enum class ResizeMode : uint32_t { ThreeQuarters = 1, TwoThirds = 2, ThreeQuartersAlias = 3, OneQuarter = 4 };

// A chroma line is half as long as a luma line.
enum class LinePlane { Luma = 1, Cr = 2, Cb = 3 };

enum class ResamplerQuality { Draft = 0, Quality = 1 };

struct ResamplerSettings {
    ResizeMode resizeMode{};
    uint32_t inWidth = 0;  // luma samples
    uint32_t outWidth = 0;

    // The rest matters to `ResamplePicture` and the 16-bit lines only.
    uint32_t inHeight = 0;
    uint32_t outHeight = 0;
    bool widthsDiffer = false;  // stretch into the host's raster, rather than shrink into planes
    bool offsetInput = false;   // 16-bit samples to be stretched are centred on 512, not on 0

    // The host's raster.
    DF_Resolution_t resolution = DF_Resolution_t::Full;
    DF_ComponentType_t componentType = DF_ComponentType_t::Byte;
    DF_ColorSpace_t colorSpace = DF_ColorSpace_t::YCbCr601;
    DF_BufferFieldOrder_t pictureStructure{};
    uint32_t rowPitch = 0;  // 0 for packed lines
    uint32_t fieldOffset = 0;
    bool fieldLayout = true;  // the picture holds both fields

    // The streaming filter of the plain draft class: `phaseModulus` outputs for every `phaseStep` inputs.
    uint32_t phaseModulus = 0;
    uint32_t phaseStep = 0;
    uint32_t phaseDivisor = 0;
    uint16_t tapCount = 0;
};

struct ResampleRegion {
    int firstLine = 0;
    int lineCount = 0;
    uint8_t* lowBitPlane = nullptr;  // of a 10Bit_2_8 raster
    uint8_t* raster = nullptr;
};

// One line on its way through the draft classes' streaming filter.
struct WindowStream {
    int16_t window[DraftFilterBank::kTaps];  // newest first
    int phase;
    int count;      // samples in the line
    int remaining;  // goes negative while the last sample is fed again
    const uint8_t* source;
    uint8_t* dest;
    ptrdiff_t stride = 1;  // of both
    int outCount = 0;
};

// An operation that a class does not offer writes nothing and returns `kResampleOk`.
class CResampler {
public:
    using Table = PolyLineCoefficientTable;

    virtual ~CResampler() = default;

    int InitResampler(const ResamplerSettings& settings);

    // `src` holds the luma, Cb and Cr planes of a 4:2:2 picture one after the other: 16-bit samples for the quality
    // classes, which overwrite the region's lines, and bytes for the draft classes. A stretched picture goes through
    // `formatter` into the region's raster, and a failure of the formatter is returned; a shrunk one goes to `dst`.
    virtual int ResamplePicture(void* src, int16_t* dst, CDCTOutputFormatter* formatter,
                                const ResampleRegion* region) = 0;

    // The draft classes. A step takes samples until an output is due, and writes outputs until a sample is.
    virtual int ResampleWindowStep(WindowStream&) { return kResampleOk; }
    virtual int DecimateLineTwoThirds(const uint8_t* /*src*/, uint8_t* /*dst*/, LinePlane) { return kResampleOk; }

    // The quality classes. A line has `inWidth` luma samples, and gives `Outputs()` of the table.
    virtual int UpsampleLine8(const uint8_t*, uint8_t*, LinePlane, const Table&) { return kResampleOk; }  // 1 to 254
    virtual int DownsampleLine8(const uint8_t*, uint8_t*, LinePlane, const Table&) {
        return kResampleOk;
    }  // 0 reads as 1
    virtual int QuarterLine8(const uint8_t*, uint8_t*, LinePlane, const Table&) { return kResampleOk; }
    virtual int QuadrupleLine8(const uint8_t*, uint8_t*, LinePlane, const Table&) { return kResampleOk; }
    virtual int HalveLine8(const uint8_t*, uint8_t*, LinePlane) { return kResampleOk; }
    virtual int DoubleLine8(const uint8_t*, uint8_t*, LinePlane) { return kResampleOk; }

    // 10-bit samples, which are filtered at 8 bits; the source is left rounded to that. Stretched samples are centred
    // on 512 and shrunk ones on 0.
    virtual int UpsampleLine16(int16_t*, int16_t*, LinePlane, const Table&) { return kResampleOk; }
    virtual int DownsampleLine16(int16_t*, int16_t*, LinePlane, const Table&) { return kResampleOk; }

protected:
    static constexpr LinePlane kPlanesInOrder[] = {LinePlane::Luma, LinePlane::Cb, LinePlane::Cr};

    static int LineLength(uint32_t lumaWidth, LinePlane plane) {
        return plane == LinePlane::Luma ? lumaWidth : lumaWidth / 2;
    }

    // Where a line starts in a picture of `inHeight` lines.
    ptrdiff_t LineStart(uint32_t lumaWidth, LinePlane plane, int line) const;

    // `count` samples, `stride` apart, converted and with the padding that `table` reads. Valid until the next call.
    template <class Sample, class Convert>
    const int16_t* PadLine(const Sample* src, int count, int stride, const Table& table, Convert convert) {
        int16_t* line = paddedLineBuffer_.data() + table.edgePad;
        for (int i = 0; i < count; ++i) line[i] = convert(src[i * stride]);
        std::fill_n(line - table.edgePad, table.edgePad, line[0]);
        std::fill_n(line + count, kTrailingPad, line[count - 1]);
        return line - table.edgePad;
    }

    // Room for one resampled line of each plane, as bytes or words.
    int16_t* StagedLine(LinePlane plane);

    // Converts the staged lines into the raster line that lies `offset` bytes into the region's raster.
    int FormatStagedLines(CDCTOutputFormatter& formatter, const ResampleRegion& region, ptrdiff_t offset);

    ptrdiff_t RasterRowBytes() const;

    ResamplerSettings settings_;
    bool initialised_ = false;
    const Table* upTable_ = nullptr;
    const Table* downTable_ = nullptr;
    const DraftFilterBank* draftFilterBank_ = nullptr;
    std::vector<uint8_t> filteredLine_;  // the bytes that a 16-bit line is widened from

private:
    bool ChooseFilters();

    std::vector<int16_t> paddedLineBuffer_;
    std::vector<int16_t> stagingBuffer_;
};

// The factory's plain flag chooses between the plain and the vector class. Null when memory is refused.
std::unique_ptr<CResampler> CreateResampler(const FormatterFactory& factory, ResamplerQuality quality);

}  // namespace conversion
