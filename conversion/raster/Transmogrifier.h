// A transmogrifier stands between the host's uncompressed buffer and the picture that the codec reads or writes.
// This class is the base of all three, and itself hands the host's memory to the codec unchanged.
#pragma once

#include <functional>

#include "common/AlignedBuffer.h"
#include "conversion/raster/RasterFormat.h"
#include "conversion/raster/RasterLayout.h"
#include "interfaces/HostObjects.h"

namespace conversion {

class CTransmogrifier {
public:
    CTransmogrifier() = default;
    CTransmogrifier(const CTransmogrifier&) = delete;
    CTransmogrifier& operator=(const CTransmogrifier&) = delete;
    virtual ~CTransmogrifier() = default;

    // Before the first frame, and whenever the formats change. After a failure no formats are set.
    CMResult SetDataFormats(CDF& compressed, UDF& uncompressed, CodecOperation_t operation);

    // Before every frame, in both directions: makes `internal` describe the picture to encode, or the place to decode
    // to. Returns `kCmBufferTooSmall` when the host's pitch, or its size unless that is 0, cannot hold the raster.
    // Without formats it describes no picture.
    virtual CMResult TransformToCodec(BufferDescriptor& host, BufferDescriptor& internal);

    // After every decoded frame: completes the raster of the last `TransformToCodec`, which knows both buffers already.
    virtual CMResult TransformFromCodec(BufferDescriptor& internal, BufferDescriptor& host);

protected:
    using AdaptationRoutine = std::function<CMResult()>;

    // Checks `format_`, and sets `hostLayout_` and the routines.
    virtual CMResult ChooseRoutines();

    // For a host raster that the codec can use as it is.
    CMResult ChoosePassThrough(const RasterLayout& layout);

    // The encoder reads whole frames at full size only.
    CMResult CheckEncodable(bool oneField) const;

    // Makes the work buffer a black picture of this layout, with room for a coded frame in the host's pixel format.
    CMResult MakeWorkBuffer(const RasterLayout& layout);

    bool IsEncoding() const { return operation_ == CodecOperation_t::Encode; }

    RasterFormatDescription format_;
    RasterLayout hostLayout_;
    RasterBuffer host_;
    RasterBuffer codec_;
    RasterBuffer work_;
    AdaptationRoutine toCodecRoutine_;    // sets `codec_`, and fills it when encoding
    AdaptationRoutine fromCodecRoutine_;  // empty where the codec has written everything itself

private:
    CMResult AcceptHostBuffer(BufferDescriptor& host);
    CMResult PassThroughAdaptation();
    bool RasterIsSmallerThanPicture() const;

    CodecOperation_t operation_ = CodecOperation_t::None;
    AlignedBuffer workBuffer_;
};

}  // namespace conversion
