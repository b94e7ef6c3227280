/*
 * Runs the decoder side on one stream object, which exists from a successful open until the next
 * open or close. Playback and random access feed the same decoder in it, and either way the planes
 * they yield go through the exporter into the host's raster.
 */
#include "codec/decode/DecoderContext.h"

#include <utility>

#include "codec/CompressionInfoTable.h"
#include "codec/decode/PictureExporter.h"
#include "codec/decode/Playback.h"

namespace codec {
namespace {

bool PlaysWithWorkers(const CompInfo_t& row) { return row.compressionId != 3456 && row.compressionId != 3457; }

}  // namespace

// Everything that lives from one open to the next. The two ways of decoding share one decoder.
struct H264LGXDecoderContext::Stream {
    explicit Stream(const CompInfo_t& row)
        : decoder(row), playback(decoder, PlaysWithWorkers(row)), randomAccess(decoder) {}

    // Must stay ahead of playback and randomAccess, which are constructed on it: members are built
    // in this order and destroyed in reverse.
    SequenceDecoder decoder;
    Playback playback;
    RandomAccess randomAccess;
    PictureExporter exporter;
};

H264LGXDecoderContext::H264LGXDecoderContext() = default;
H264LGXDecoderContext::~H264LGXDecoderContext() = default;

int H264LGXDecoderContext::Open(const UncompressedFormatParams_t& host, const CompInfo_t& row) {
    PublishOpen(row, CodecOperation_t::Decode);
    Close();
    // Built aside and moved in only once the exporter accepts the formats, so a refused open
    // leaves stream_ null.
    auto stream = std::make_unique<Stream>(row);
    if (int error = stream->exporter.Open(host, WithFullHeightRaster(row))) return Record(error);
    stream_ = std::move(stream);
    return kSuccessful;
}

void H264LGXDecoderContext::Close() { stream_.reset(); }

int H264LGXDecoderContext::Preset(ByteSpan sample, PresetGeometry& geometry) {
    return Record(stream_ ? stream_->randomAccess.Preset(sample, geometry) : kErrorNoInitialization);
}

int H264LGXDecoderContext::DecodeFrame(const FrameRequest& request, uint8_t* raster) {
    if (!stream_) return Record(kErrorNoInitialization);
    if (!raster) return Record(kErrorNullBuffer);
    Planes picture;
    if (int error = stream_->randomAccess.DecodeFrame(request, picture)) return Record(error);
    return Record(stream_->exporter.Export(picture, frameParams_, tentFilter_, raster));
}

int H264LGXDecoderContext::DecodeStream(ByteSpan input, uint8_t* raster, StreamStatus& status) {
    status.output = BD_BufferStatus_t::NoPicture;
    if (!stream_) return Record(kErrorNoInitialization);
    // Checked before playback runs, so that a call without a raster consumes no input.
    if (!raster) return Record(kErrorNullBuffer);
    if (int error = stream_->playback.DecodeStream(input, status.input)) return Record(error);

    const std::optional<Planes> picture = stream_->decoder.TakePicture();
    if (!picture) return kSuccessful;
    status.output = BD_BufferStatus_t::PictureReady;
    return Record(stream_->exporter.Export(*picture, frameParams_, tentFilter_, raster));
}

// The exporter stays open, so no new Open is needed, but playback then refuses slices until a
// sequence parameter set arrives.
void H264LGXDecoderContext::FlushDecoderBuffers() {
    if (!stream_) return;
    stream_->playback.Reset();
    stream_->decoder.Destroy();
}

}  // namespace codec
