// The request for one NAL unit, and the buffer that receives it.
#pragma once

#include <cstdint>
#include <vector>

namespace encoder {

enum class UnitCode : uint8_t {
    Slice = 0,
    PictureParameterSet = 10,
    SequenceParameterSet = 11,
    PictureTimingSei = 12,
    BufferingPeriodSei = 13,
    AccessUnitDelimiter = 14,
    FillerData = 15,
    UserDataSei = 20,
};

// The slice index of the units that take the three-byte start code although they are no slice.
inline constexpr int kNoSlice = -1;

struct NAL_UNIT_REQUEST {
    UnitCode code = UnitCode::Slice;
    int slice_index = 0;  // the slices of a picture are requested in order, from 0
    int qp = 0;           // 0..51; used while rate control is off
    bool start_code = false;
};

// The QP values cover the macroblocks that are not skipped. They are -1 in a unit that is no slice.
struct SLICE_STATISTICS {
    int inter_mbs = 0;  // neither skipped nor B_Direct_16x16
    int intra_mbs = 0;
    int skipped_mbs = 0;
    int direct_mbs = 0;
    int field_mbs = 0;
    int highest_qp = -1;
    int lowest_qp = -1;
    int average_qp = -1;  // also -1 when every macroblock is skipped
    bool ends_picture = false;
};

struct NAL_UNIT_BUFFER {
    std::vector<uint8_t> data;  // start code, header byte and escaped payload; its memory serves unit after unit
    SLICE_STATISTICS statistics;
};

}  // namespace encoder
