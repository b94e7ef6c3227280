// The bridge between the encoder object and one core encoder. It takes the scheduled pictures from the frame cache in
// coding order, has the core write their NAL units, and hands the results back to the cache.
//
// Operations return 0 or an error code, and may throw std::bad_alloc.
#pragma once

#include <optional>
#include <vector>

#include "H264VidEncode/src/core/Encoder.h"
#include "H264VidEncode/src/object/AccessUnit.h"
#include "H264VidEncode/src/object/FrameCache.h"
#include "H264VidEncode/src/object/GopState.h"

namespace encoder {

// EncodeAccessUnit: the next picture, or the one that it has to wait for, is not scheduled yet.
inline constexpr int kPictureNotReady = 10;

class CH264VidEncodeContext {
public:
    enum class Role {
        Stream,
        // Runs ahead of the stream's context, and leaves nothing but a record in each frame.
        FirstPassOnly,
    };

    CH264VidEncodeContext(const CH264VidEncParams& params, Role role) : params_(params), role_(role) {}

    // `pass_mode` is this context's own pass; a second pass reads through `first_pass_reader`.
    int Start(PassMode pass_mode, CMultipassDataAccessor* first_pass_reader, bool simple_headers);

    // Codes the next frame or field pair.
    int EncodeAccessUnit(CH264VidEncFrameCache& cache, const CH264VidEncGopState& gop);

    // The pictures below this input number are coded, and they were coded before all others.
    int GetCompleteCount() const { return complete_count_; }

    // A picture that fails leaves the core with references that no decoder will have, so its error is final. 0 until
    // then.
    int GetFailure() const { return failure_; }

    int SetReferenceMark(const ReferenceMark& mark);

    int WriteSequenceParameterSet(std::vector<uint8_t>& unit);
    int WritePictureParameterSet(std::vector<uint8_t>& unit);
    int BuildAvcConfigRecord(std::vector<uint8_t>& record);

private:
    bool PrepareRateInfo(CH264VidEncFrameCache& cache, CInputFrame& frame) const;
    PICTURE_REQUEST MakeRequest(const CInputFrame& frame, int64_t decode_time, int bframes) const;

    int EncodeFrameOrFields(const CInputFrame& frame, PICTURE_REQUEST request);
    int EncodePicture(const CInputFrame& frame, const PICTURE_REQUEST& request);
    int PutLeadingUnits(const CInputFrame& frame, const PICTURE_REQUEST& request);
    int PutTimingSei(const CInputFrame& frame, const PICTURE_REQUEST& request);
    int PutSlices();
    int PutUnit(UnitCode code, int slice_index = kNoSlice);
    int PutSei(UnitCode code, EncoderParameter parameter, const void* value);
    int WriteParameterSet(UnitCode code, bool start_code, std::vector<uint8_t>& bytes);
    int SetRate(const ENC_RATE_RECORD& rate);

    void HandOver(CH264VidEncFrameCache& cache, const CInputFrame& frame, const PICTURE_REQUEST& request) const;

    const CH264VidEncParams& params_;
    const Role role_;
    EncoderPtr core_;
    bool estimates_scenes_ = false;
    size_t output_reserve_ = 0;

    AccessUnit access_unit_;
    PICTURE_RESULT result_;

    int coding_number_ = 0;  // of the next picture
    int highest_input_number_ = -1;
    int complete_count_ = 0;
    int last_idr_input_number_ = 0;
    std::optional<int64_t> last_decode_time_;
    int failure_ = 0;
};

}  // namespace encoder
