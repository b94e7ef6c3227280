// The working half of the encoder object. A picture travels through it like this:
//
//   input pin -> frame cache -> scheduler (look-ahead, GOP state) -> context (core encoder) -> frame cache -> output
//   pins
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "H264VidEncode/src/object/H264VidEncode.h"

namespace encoder {

class CH264VidEncodeContext;

class CH264VidEncodeImpl : public CH264VidEncodeIf {
public:
    CH264VidEncodeImpl();
    ~CH264VidEncodeImpl() override;

    int Open(bool simple_headers) override;
    int AttachInputPin(CInStrmPin2* pin, unsigned index) override;
    int AttachOutputPin(COutStrmPin2* pin, unsigned index) override;
    CInStrmPin2* GetInputPin(unsigned index) const override;
    COutStrmPin2* GetOutputPin(unsigned index) const override;
    int Process(int more, int& count) override;
    bool IsFinished() const override { return finished_; }
    int GetAvcConfigRecord(uint8_t* buffer, uint32_t& size) override;
    int GetSequenceParameterSet(uint8_t* buffer, uint32_t& size) override;
    int GetPictureParameterSet(uint8_t* buffer, uint32_t& size) override;
    int SetReferencePictureMark(int64_t decode_time, int8_t mark) override;

private:
    struct Pipeline;
    using HeaderWriter = int (CH264VidEncodeContext::*)(std::vector<uint8_t>&);

    int OpenPipeline(bool simple_headers);
    int CodePictures(int more, int& count);
    int CopyHeader(HeaderWriter write, uint8_t* buffer, uint32_t& size);

    template <typename Pin>
    int Attach(std::array<Pin*, kPinCount>& pins, Pin* pin, unsigned index);

    std::unique_ptr<Pipeline> pipeline_;  // exists while the object is open
    std::array<CInStrmPin2*, kPinCount> input_pins_{};
    std::array<COutStrmPin2*, kPinCount> output_pins_{};
    bool finished_ = false;
};

}  // namespace encoder
