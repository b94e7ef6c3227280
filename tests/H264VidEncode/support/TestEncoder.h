// An encoder object with its pins, driven the way a client drives it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "H264VidEncode/src/object/H264VidEncodeImpl.h"

namespace support {

// The three classes of settings among the plug-in's formats.
enum class FormatClass { Baseline, LowRate, BPictures };

// Starts as an Annex B stream with parameter sets, at QP 26 and with two bands whatever the machine. Apply setters,
// then Start, Encode each picture and Finish. Each returns the encoder's code.
class TestEncoder : public encoder::CH264VidEncodeImpl {
public:
    TestEncoder(int width, int height) {
        SetFrameSize(width, height);
        SetOutputFormat(encoder::OutputFormat::Custom);
        SetStartCodes(true);
        SetRepeatHeaders(true);
        SetQuant(26);
        SetWorkerCount(2);
    }

    // For settings that have no setter.
    encoder::CH264VidEncParams& params() { return params_; }

    void UsePluginSettings(FormatClass format, int bit_rate, int gop_length) {
        simple_headers = format == FormatClass::LowRate;
        SetAspectRatioIdc(1);
        SetBitRate(bit_rate, bit_rate, 0, 0, false);
        SetKeyFramePeriod(gop_length);
        SetIdrFramePeriod(gop_length);
        SetBFrameCount(format == FormatClass::BPictures ? 2 : 0);
        SetDeblocking(false);
        SetKeyFrameOnSceneCut(!simple_headers);
        SetPictureDuration(3600, true);
    }

    int Start() {
        if (const int error = Open(simple_headers)) return error;
        if (keeps_reconstruction) AttachOutputPin(&reconstruction_pin_, encoder::kReconstructionPin);
        AttachOutputPin(&stream_pin_, encoder::kStreamPin);
        return AttachInputPin(&input_pin_, encoder::kPicturePin);
    }

    // Queues a packed 4:2:0 picture without coding anything.
    void Push(std::span<const uint8_t> picture, const encoder::CH264VidEncDescImpl* description = nullptr) {
        encoder::BufferElemPtr element = input_pin_.AllocBuffer(picture.size());
        std::ranges::copy(picture, element->GetData().begin());
        if (description) element->Attach(std::make_unique<encoder::CH264VidEncDescImpl>(*description));
        input_pin_.Push(std::move(element));
    }

    int Encode(std::span<const uint8_t> picture, const encoder::CH264VidEncDescImpl* description = nullptr) {
        Push(picture, description);
        return Run(1);
    }

    int Finish() {
        input_pin_.SetEndOfStream();
        return Run(0);
    }

    // Calls Process and collects what it delivers.
    int Run(int more) {
        int count = 0;
        const int result = Process(more, count);
        pictures_coded += count;
        while (encoder::BufferElemPtr element = stream_pin_.Pop()) coded.push_back(std::move(element));
        while (encoder::BufferElemPtr element = reconstruction_pin_.Pop()) reconstructed.push_back(std::move(element));
        return result;
    }

    // Starts, encodes `picture(0)` to `picture(count - 1)` and finishes; stops at the first error.
    template <typename PictureSource>
    int EncodeClip(int count, const PictureSource& picture) {
        if (const int error = Start()) return error;
        for (int i = 0; i < count; ++i)
            if (const int error = Encode(picture(i))) return error;
        return Finish();
    }

    std::vector<uint8_t> Stream() const {
        std::vector<uint8_t> stream;
        for (const encoder::BufferElemPtr& element : coded)
            stream.insert(stream.end(), element->GetData().begin(), element->GetData().end());
        return stream;
    }

    // The reconstruction of a picture, by its number in display order: packed 4:2:0, cropped.
    std::vector<uint8_t> Reconstruction(size_t picture) const {
        const encoder::PictureGeometry& area = params_.core.geometry;
        const uint8_t* plane = reconstructed.at(picture)->GetData().data();
        std::vector<uint8_t> cropped;
        for (const int scale : {1, 2, 2}) {
            const ptrdiff_t stride = area.coded_width / scale;
            for (int y = 0; y < area.crop_height / scale; ++y) {
                const uint8_t* row = plane + (area.crop_top / scale + y) * stride + area.crop_left / scale;
                cropped.insert(cropped.end(), row, row + area.crop_width / scale);
            }
            plane += stride * (area.coded_height / scale);
        }
        return cropped;
    }

    bool simple_headers = false;
    bool keeps_reconstruction = true;

    int pictures_coded = 0;
    std::vector<encoder::BufferElemPtr> coded;          // in coding order
    std::vector<encoder::BufferElemPtr> reconstructed;  // in display order, each with a description

private:
    encoder::CInStrmPin2 input_pin_;
    encoder::COutStrmPin2 stream_pin_;
    encoder::COutStrmPin2 reconstruction_pin_;
};

}  // namespace support
