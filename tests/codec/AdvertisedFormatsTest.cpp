// The uncompressed formats that the codec advertises, each converting a picture of eight coloured patches.
#include <map>

#include "codec/CapabilityTables.h"
#include "conversion/formatter/PictureStructure.h"
#include "plugin/capabilities/FormatAttributes.h"
#include "tests/H264VidEncode/support/TestEncoder.h"
#include "tests/codec/ColourBars.h"
#include "tests/codec/ModuleFixture.h"
#include "tests/support/StreamDecoder.h"

namespace {

using namespace support;
using namespace conversion;
using Params = UncompressedFormatParams_t;

// There are hundreds in each direction. A prime step keeps the choice varied; a step of 1 tries them all.
constexpr size_t kEncodingStep = 37, kDecodingStep = 17;

constexpr int kColumns = 4, kRows = 2;

// The samples at (x, y) of a picture of `size`. Where every line is coded, the odd ones are brighter: that tells the
// fields apart.
std::array<double, 4> PatchSamples(int x, int y, host::FrameSize size, bool brighter, DF_ColorSpace_t space) {
    // Dividing by the height before multiplying by kColumns yields a whole row first. In a
    // 1920x1080 picture, (1000, 600) gives 600 * 2 / 1080 = 1, times 4, plus 1000 * 4 / 1920 = 2:
    // patch 6.
    const int patch = y * kRows / int(size.height) * kColumns + x * kColumns / int(size.width);
    std::array samples = BarSamples(patch, space == DF_ColorSpace_t::Rgb, space == DF_ColorSpace_t::YCbCr601);
    // In YCbCr, samples 1 and 3 are the lumas of two neighbouring pixels and start out equal, so
    // one sum sets both. The brightest bar goes from 180.25 to 250.25, still within 8 bits.
    if (brighter) samples[1] = samples[3] += 70;
    return samples;
}

// A host's frame, laid out as the format's attributes say.
class HostFrame {
public:
    HostFrame(const Params& params, const host::Format& format)
        : params_(params),
          layout_{"", params.colorSpace == DF_ColorSpace_t::Rgb, params.componentType},
          regions_(StoresFieldsApart(params.fieldOrder) ? 2 : 1),
          codesEveryLine_(format.coded.height == format.frame.height) {
        const bool coded = params.rasterGeometry == DF_RasterGeometryType_t::Coded;
        const host::FrameSize whole = coded ? format.coded : format.frame;
        // A coded raster with fewer lines than the frame is not halved for a single field, because
        // its height is already reduced.
        const bool holdsOneField = StoresOneField(params.fieldOrder) && (!coded || codesEveryLine_);
        const uint32_t divisor = CodeOf(params.resolution);
        // The code of the resolution is itself the divisor. Taking the larger of it and 2 keeps a
        // single field from being halved twice: 1080 lines at half size give 540, not 270.
        size_ = {whole.width / divisor, whole.height / std::max(divisor, holdsOneField ? 2u : 1u) / regions_};
        if (size_.height == 486 / 4) size_.height = 120;
        if (params.rasterGeometry == DF_RasterGeometryType_t::WithBlanking)
            blanking_ = (format.frame.height == 486 ? 5 : 8) * (StoresFrame(params.fieldOrder) ? 2 : 1);
        bytes.resize(regions_ * host::FrameBytes(layout_, {size_.width, size_.height + blanking_}));
    }

    // Writes in steps of four samples, the group that BarSamples returns: one RGB pixel or two
    // YCbCr pixels. Raster ORs V210 values into the stored word, so this relies on zeroed bytes
    // and runs once per buffer.
    void Paint() {
        for (int region = 0; region < regions_; ++region) {
            Raster raster = RegionOf(region, false);
            for (int y = 0; y < int(size_.height); ++y)
                for (int n = 0; n < raster.SamplesPerLine(); n += 4) {
                    const std::array samples = SamplesAt(region, y, n);
                    for (int c = 0; c < 4; ++c) raster.Write(blanking_ + y, n + c, samples[c]);
                }
        }
    }

    // The largest difference at the centres of the patches.
    double Error() {
        double error = 0;
        for (int region = 0; region < regions_; ++region) {
            // 2.14 RGB has its black at 0 where the decoder writes it itself.
            const Raster raster = RegionOf(region, params_.rasterGeometry == DF_RasterGeometryType_t::Coded);
            for (int patch = 0; patch < kColumns * kRows; ++patch) {
                // The final / 4 * 4 moves back to the start of a group. With 3840 samples in a
                // YCbCr line, patch 1 gives 3 * 3840 / 8 = 1440, which is pixel 720 in a patch
                // from 480 to 959.
                const int n = (patch % kColumns * 2 + 1) * raster.SamplesPerLine() / (2 * kColumns) / 4 * 4;
                const int centre = (patch / kColumns * 2 + 1) * int(size_.height) / (2 * kRows);
                // Two neighbouring lines cover both fields of an interleaved frame, so exchanged
                // fields show as a luma difference of 70.
                for (const int y : {centre, centre + 1})
                    for (int c = 0; c < 3; ++c)
                        error =
                            std::max(error, std::abs(raster.Read(blanking_ + y, n + c) - SamplesAt(region, y, n)[c]));
            }
        }
        return error;
    }

    Bytes bytes;

private:
    Raster RegionOf(int region, bool rgbBlackIsZero) {
        using enum DF_ColorComponentOrder_t;
        const size_t regionBytes = bytes.size() / regions_;
        // Raster divides its bytes by its height to find the line pitch, so the height must
        // include the blanking. Each region has its own span because the low-bit plane of Split2_8
        // stands at the head of each region.
        Raster raster(layout_, {size_.width, size_.height + blanking_},
                      std::span(bytes).subspan(region * regionBytes, regionBytes), rgbBlackIsZero);
        if (params_.componentOrder == YCbYCr || params_.componentOrder == Argb) raster.UseOtherOrder();
        return raster;
    }

    // Lines count from 0, so the second line of a frame is odd. Where a region holds one field,
    // the answer is the same for all its lines.
    bool IsOddLine(int region, int y) const {
        const DF_BufferFieldOrder_t order = params_.fieldOrder;
        if (StoresFrame(order)) return y % 2 == 1;
        if (StoresFieldsApart(order)) return StoresOddLinesFirst(order) == (region == 0);
        // At a reduced size the two progressive orders have each other's lines.
        return order == DF_BufferFieldOrder_t::Field2Only || order == DF_BufferFieldOrder_t::EvenLinesOnly;
    }

    // Positions are relative to size_, so a single field or a reduced picture still shows all
    // eight patches.
    std::array<double, 4> SamplesAt(int region, int y, int n) const {
        return PatchSamples(n / (layout_.rgb ? 4 : 2), y, size_, codesEveryLine_ && IsOddLine(region, y),
                            params_.colorSpace);
    }

    Params params_;
    host::PixelLayout layout_;
    int regions_;
    bool codesEveryLine_;
    host::FrameSize size_;  // of a region, without its blanking lines
    int blanking_ = 0;
};

// Pairs each compressed format of a range with the uncompressed formats of that range, and hands
// the chosen pairs to the check of either test.
class AdvertisedFormats : public ModuleFixture {
protected:
    // Calls `check(raw, frame)` with `format_` and `planes_` set.
    template <typename Check>
    void ForEach(std::span<const plugin::CapabilityRange> ranges, size_t step, Check check) {
        // Runs on across ranges and counts skipped pairs too, so a step of 37 takes pairs 0, 37,
        // 74 and so on.
        size_t count = 0;
        for (const plugin::CapabilityRange& range : ranges) {
            std::vector<Params> family;
            for (uint32_t row = range.firstMasks; row <= range.lastMasks; ++row)
                ExpandCapabilityMasks(info_.uncompressedFormats[row], family);
            for (uint32_t group = range.firstGroup; group <= range.lastGroup; ++group) {
                Select(info_.formats[group]);
                for (const Params& params : family) {
                    if (count++ % step != 0) continue;
                    SCOPED_TRACE(testing::Message() << format_.id << ": " << Describe(params));
                    const Ref<host::DataFormat> raw = host.NewDataFormat(false);
                    plugin::EditAttributes(*raw, [&] { plugin::WriteUncompressedFormat(*raw, params, {}); });
                    HostFrame frame(params, format_);
                    EXPECT_EQ(FailureOf([&] {
                                  check({Ref<UDF>::Share(raw.get()), {}, frame.bytes.size()}, frame);
                              }),
                              Failure());
                }
            }
        }
    }

    const plugin::CapabilityInfo_t info_ = codec::CodecCapabilities();
    host::Format format_;
    Bytes planes_;  // the picture at the coded size

private:
    void Select(const CompInfo_t& row) {
        format_ = Format(row.compressionId);
        planes_.clear();
        // Samples 1, 0 and 2 of a group are Y, Cb and Cr, with chroma taken at every second pixel
        // and line. A 16x8 picture gives 128 + 32 + 32 bytes.
        for (const auto& [sample, step] : {std::pair(1, 1), {0, 2}, {2, 2}})
            for (int y = 0; y < int(format_.coded.height); y += step)
                for (int x = 0; x < int(format_.coded.width); x += step) {
                    const bool brighter = format_.coded.height == format_.frame.height && y % 2 == 1;
                    planes_.push_back(
                        uint8_t(PatchSamples(x, y, format_.coded, brighter, row.colorSpace)[sample] + 0.5));
                }
    }

    static std::string Describe(const Params& p) {
        return (testing::Message() << "space " << CodeOf(p.colorSpace) << " order " << CodeOf(p.componentOrder)
                                   << " type " << CodeOf(p.componentType) << " fields " << CodeOf(p.fieldOrder)
                                   << " geometry " << CodeOf(p.rasterGeometry) << " resolution "
                                   << CodeOf(p.resolution))
            .GetString();
    }
};

TEST_F(AdvertisedFormats, Encode) {
    ForEach(info_.encodeRanges, kEncodingStep, [&](const host::RawFormat& raw, HostFrame& frame) {
        frame.Paint();
        // A shorter clip is coded too coarsely to tell the fields apart.
        const auto source = [&](int) { return frame.bytes; };
        const DecodedFrame coded = DecodeStream(Encode(format_, raw, source, 4).at(0).bytes).frames.at(0);
        Bytes planes;
        for (const Bytes* plane : {&coded.luma, &coded.cb, &coded.cr})
            planes.insert(planes.end(), plane->begin(), plane->end());
        // With a peak of 255, 30 dB is an RMS error of about 8. Exchanged fields would put all
        // luma off by 70 and give about 13 dB.
        EXPECT_GT(host::Psnr(planes, planes_), 30);
    });
}

TEST_F(AdvertisedFormats, Decode) {
    std::map<uint32_t, Bytes> streams;
    ForEach(info_.decodeRanges, kDecodingStep, [&](const host::RawFormat& raw, HostFrame& frame) {
        // One stream serves all the raw formats tried with a compressed format. If encoding fails,
        // the ASSERT leaves just this check and the entry stays empty, so the next check encodes
        // again.
        Bytes& stream = streams[format_.id];
        if (stream.empty()) {
            TestEncoder encoder(int(format_.coded.width), int(format_.coded.height));
            encoder.SetQuant(10);
            ASSERT_EQ(encoder.EncodeClip(1, [&](int) { return planes_; }), 0);
            stream = encoder.Stream();
        }
        frame.bytes = Play(format_, raw, {{stream, {}}}).at(0);
        EXPECT_LT(frame.Error(), 4);
    });
}

}  // namespace
