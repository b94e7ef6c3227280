// Stands between the pins and the coding. It holds input pictures until they are coded, and what coding produces until
// it can leave in the right order.
//
// A picture has two numbers: its input number, which is its place in display order, and its coding number. The cache is
// also the store through which two passes inside one encoder object talk. Operations may throw std::bad_alloc.
#pragma once

#include <deque>
#include <list>
#include <optional>

#include "H264VidEncode/src/object/InputFrame.h"
#include "H264VidEncode/src/object/MultipassData.h"
#include "H264VidEncode/src/object/StreamPin.h"

namespace encoder {

// What a picture produced besides its coded data.
struct COutputFrame {
    int input_number = 0;
    BufferElemPtr reconstruction;  // null unless it was asked for
    std::vector<uint8_t> pass_data;
};

class CH264VidEncFrameCache final : public CH264VidEncodeMultipassDataIf {
public:
    // `lookahead_size` is the number of macroblock records in a look-ahead result.
    CH264VidEncFrameCache(const CH264VidEncParams& params, size_t lookahead_size);

    // What has no pin to go to is dropped.
    void SetInputPin(CInStrmPin2* pin) { input_pin_ = pin; }
    void SetResultsPin(COutStrmPin2* pin) { results_pin_ = pin; }
    void SetPictureOutputPin(COutStrmPin2* pin) { picture_pin_ = pin; }
    // Receives each picture's first-pass record as the picture is delivered.
    void SetMultipassWriter(CMultipassDataAccessor* writer) { pass_writer_ = writer; }
    // Goes with the next picture that is fetched.
    void SetPendingRateChange(const ENC_RATE_RECORD& rate) { pending_rate_ = rate; }

    // Takes one picture from the input pin, if there is one and the queue has room. An element that is too short for a
    // picture is dropped, with kErrorInvalidInputBufferSize.
    int FetchInputFrame();

    // Null unless the picture is in the queue.
    CInputFrame* FindInputFrame(int input_number);
    CInputFrame* FindInputFrameByCodingNumber(int coding_number);

    // One past the input number of the newest picture.
    int GetInputEnd() const { return input_end_; }
    // Pictures in the queue or still in the pin.
    int GetAvailableFrameCount() const;
    // A fetch has found the pin drained. This stays so, even if more pictures come.
    bool IsEndOfStream() const { return end_of_stream_; }

    void AddBitstreamResults(BufferElemPtr coded_data, int coding_number);
    void AddOutputFrame(COutputFrame output);

    // To be called when exactly the pictures below `limit` have been coded.
    void ReleaseInputFrames(int limit);
    void DeliverOutputs(int limit);

    // The record of a picture lives in its frame, as long as that is in the queue.
    int Open(MultipassAccess access) override;
    int Write(int number, std::span<const uint8_t> record) override;
    int Read(int number, int32_t& size, uint8_t* buffer) override;
    int Close() override;

private:
    struct CBitstreamResults {
        BufferElemPtr element;
        int coding_number;
    };

    void TakePicture(CBufferElem& element, CInputFrame& frame);
    void StampTime(CInputFrame& frame);

    const CH264VidEncParams& params_;
    const size_t lookahead_size_;
    const size_t queue_limit_;

    CInStrmPin2* input_pin_ = nullptr;
    COutStrmPin2* results_pin_ = nullptr;
    COutStrmPin2* picture_pin_ = nullptr;
    CMultipassDataAccessor* pass_writer_ = nullptr;

    // Frames are spliced between the two lists, so that no picture memory is allocated once the queue has filled.
    std::list<CInputFrame> input_queue_;
    std::list<CInputFrame> free_frames_;
    int input_end_ = 0;
    bool end_of_stream_ = false;
    std::optional<int64_t> previous_time_;
    std::optional<ENC_RATE_RECORD> pending_rate_;

    std::deque<CBitstreamResults> results_;  // in coding order
    std::deque<COutputFrame> outputs_;       // in display order
};

}  // namespace encoder
