#include "codec/encode/EncoderContext.h"

#include <utility>

#include "codec/CompressionInfoTable.h"
#include "codec/encode/EncoderSettings.h"
#include "codec/encode/OverflowStore.h"
#include "codec/encode/PictureImporter.h"

namespace codec {
namespace {

constexpr uint64_t kOverflowPictures = 6;
constexpr int kOnePicture = 1;
constexpr int kEveryPicture = 0;

}  // namespace

// Everything that lives from one open to the next.
class H264LGXEncoderContext::Stream {
public:
    explicit Stream(const CompInfo_t& row) : store_(kOverflowPictures * row.maxFrameSize) {}

    int Open(const UncompressedFormatParams_t& host, const CompInfo_t& row, uint32_t idrPicIdBase) {
        if (row.chromaSubSampling != DF_ChromaSubSampling_t::Chroma420) return kErrorInvalidChromaFormat;
        if (int error = importer_.Open(host, row)) return error;
        encoder_ = encoder::CreateH264VidEncode();
        if (!encoder_) return kErrorInMemoryAllocation;
        if (int error = encoder_->SetIdrPicIdBase(idrPicIdBase)) return error;
        if (int error = OpenEncoderFor(row, *encoder_)) return error;
        if (int error = encoder_->AttachInputPin(&inputPin_, encoder::kPicturePin)) return error;
        if (int error = encoder_->AttachOutputPin(&outputPin_, encoder::kStreamPin)) return error;
        return encoder_->GetLastError() == kSuccessful ? kSuccessful : kErrorInInitialization;
    }

    int Encode(const uint8_t* raster, const FrameParams& params, bool tentFilter) {
        encoder::BufferElemPtr element = inputPin_.AllocBuffer(importer_.CodedSize().PictureBytes());
        if (!element) return kErrorInMemoryAllocation;
        if (int error = importer_.Import(raster, params, tentFilter, element->GetData().data())) return error;
        inputPin_.Push(std::move(element));
        const int error = Process(kOnePicture);
        // A picture that the encoder did not take must not pile up, nor be coded behind the host's back.
        if (error != kSuccessful) inputPin_.FreeBuffer(inputPin_.Pop());
        return error;
    }

    int EndStream() {
        const bool failureKnown = failed_;
        inputPin_.SetEndOfStream();
        const int error = Process(kEveryPicture);
        // A failure is always reported; once it has been, it no longer stands in the way of what was finished before
        // it.
        return failureKnown && store_.HasPictures() ? kSuccessful : error;
    }

    int Deliver(std::span<uint8_t> output, bool atEnd, size_t& produced) {
        if (int error = store_.Deliver(output, atEnd, produced)) return error;
        return frameInfo_.BuildFrameInfo(output.first(produced));
    }

    void Commit(size_t bytes) {
        store_.Commit(bytes);
        frameInfo_.Commit(bytes);
    }

    std::span<const FrameInfo_t> FrameInfo() const { return frameInfo_.Records(); }
    bool HasPictures() const { return store_.HasPictures(); }

private:
    int Process(int pictures) {
        int count = 0;
        const int error = encoder_->Process(pictures, count);
        failed_ = error != kSuccessful;
        // The unit stays in `unit_` until it is stored, so that running out of memory leaves no hole in the stream.
        for (; unit_ || (unit_ = outputPin_.Pop()); outputPin_.FreeBuffer(std::move(unit_)))
            store_.AddUnit(unit_->GetData());
        return error;
    }

    PictureImporter importer_;
    encoder::CInStrmPin2 inputPin_;
    encoder::COutStrmPin2 outputPin_;
    encoder::VidEncodePtr encoder_;
    encoder::BufferElemPtr unit_;
    OverflowStore store_;
    FrameInfoBuilder frameInfo_;
    bool failed_ = false;
};

H264LGXEncoderContext::H264LGXEncoderContext() = default;
H264LGXEncoderContext::~H264LGXEncoderContext() = default;

int H264LGXEncoderContext::Open(const UncompressedFormatParams_t& host, const CompInfo_t& row) {
    PublishOpen(row, CodecOperation_t::Encode);
    return OpenStream(host, row, 0);
}

int H264LGXEncoderContext::OpenStream(const UncompressedFormatParams_t& host, const CompInfo_t& row,
                                      uint32_t idrPicIdBase) {
    Close();
    picturesTaken_ = 0;
    idrPicIdBase_ = idrPicIdBase;
    auto stream = std::make_unique<Stream>(row);
    if (int error = stream->Open(host, WithFullHeightRaster(row), idrPicIdBase_)) return Record(error);
    stream_ = std::move(stream);
    host_ = host;
    row_ = row;
    return kSuccessful;
}

// A stream's first IDR picture has idr_pic_id base + 1, and its last picture, were it an IDR picture, base + pictures
// modulo 65536. So the next stream counts from 1 where that is 1: after a stream of one picture, or of 65537. A stream
// that took no picture left the last IDR picture to the one before it, whose successor it stood for.
uint32_t H264LGXEncoderContext::NextIdrPicIdBase() const {
    if (picturesTaken_ == 0) return idrPicIdBase_;
    return ((idrPicIdBase_ + picturesTaken_) & 0xFFFF) == 1 ? 1 : 0;
}

void H264LGXEncoderContext::Close() {
    stream_.reset();
    ending_ = false;
}

int H264LGXEncoderContext::EncodeFrame(const uint8_t* picture, std::span<uint8_t> output, bool deliver,
                                       size_t& produced) {
    produced = 0;
    const bool atEnd = picture == nullptr;
    if (!output.data() || (atEnd && output.empty())) return Record(kErrorInvalidParameter);
    output = output.first(output.size() / kSampleAlignment * kSampleAlignment);
    std::fill(output.begin(), output.end(), 0);
    // Pictures after the end of a stream would continue it without an IDR picture. Two IDR access units in a row
    // differ in idr_pic_id (H.264 7.4.3), whichever stream each begins or ends.
    if (Ended() && !atEnd)
        if (int error = OpenStream(host_, row_, NextIdrPicIdBase())) return error;
    if (!stream_) return atEnd ? kSuccessful : Record(kErrorNoInitialization);

    if (int error = atEnd ? stream_->EndStream() : stream_->Encode(picture, frameParams_, tentFilter_))
        return Record(error);
    // Only a picture that the encoder took is one of the stream's.
    picturesTaken_ += atEnd ? 0 : 1;
    if (deliver)
        if (int error = stream_->Deliver(output, atEnd, produced)) return Record(error);
    ending_ = atEnd;
    return kSuccessful;
}

void H264LGXEncoderContext::CommitDelivery(size_t bytes) {
    if (stream_) stream_->Commit(bytes);
}

bool H264LGXEncoderContext::HasWaitingOutput() const { return stream_ && stream_->HasPictures(); }

std::span<const FrameInfo_t> H264LGXEncoderContext::GetFrameInfo() const {
    return stream_ ? stream_->FrameInfo() : std::span<const FrameInfo_t>();
}

}  // namespace codec
