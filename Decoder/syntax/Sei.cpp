/*
 * Walks the messages of an SEI unit and decodes the picture timing ones, skipping the others by
 * their size. ReadSEIMessage hands ReadPicTiming a copy of the reader, so the walk advances by the
 * declared size whatever the parser consumes. The VUI decides which timing fields are present, so
 * it must be the one that the stream's pictures use.
 */
#include "Decoder/syntax/Sei.h"

#include "common/ErrorCodes.h"

namespace decoder {
namespace {

constexpr size_t kPicTimingPayload = 1;

// By pic_struct (Table D-1).
constexpr std::array<int, 16> kNumClockTS = {1, 1, 1, 2, 2, 3, 3, 2, 3, 3};

// payloadType and payloadSize are sums of bytes, of which all but the last are 255.
size_t ReadByteSum(BITSTREAM_READER& bits) {
    // The bytes FF FF 05 give 255 + 255 + 5 = 515.
    size_t sum = 0;
    uint32_t byte = 0;
    do {
        byte = bits.ReadBits(8);
        sum += byte;
    } while (byte == 0xFF);
    return sum;
}

void ReadTimeOfDay(BITSTREAM_READER& bits, ClockTimestamp& stamp) {
    // A full timestamp codes no flags and carries all three values. Otherwise a flag precedes each
    // value and the first 0 ends the time, so hours need minutes and minutes need seconds.
    const auto follows = [&] { return stamp.full_timestamp_flag || bits.ReadFlag(); };
    if (!follows()) return;
    stamp.seconds_value = bits.ReadBits(6);
    if (!follows()) return;
    stamp.minutes_value = bits.ReadBits(6);
    if (!follows()) return;
    stamp.hours_value = bits.ReadBits(5);
}

ClockTimestamp ReadClockTimestamp(BITSTREAM_READER& bits, int time_offset_length) {
    ClockTimestamp stamp;
    stamp.clock_timestamp_flag = bits.ReadFlag();
    if (!stamp.clock_timestamp_flag) return stamp;
    stamp.ct_type = bits.ReadBits(2);
    stamp.nuit_field_based_flag = bits.ReadFlag();
    stamp.counting_type = bits.ReadBits(5);
    stamp.full_timestamp_flag = bits.ReadFlag();
    stamp.discontinuity_flag = bits.ReadFlag();
    stamp.cnt_dropped_flag = bits.ReadFlag();
    stamp.n_frames = bits.ReadBits(8);
    ReadTimeOfDay(bits, stamp);
    stamp.time_offset = bits.ReadBits(time_offset_length);
    return stamp;
}

DECODER_PIC_TIMING_STRUCTURE ReadPicTiming(BITSTREAM_READER bits, const DECODER_VUI_STRUCTURE& vui) {
    DECODER_PIC_TIMING_STRUCTURE timing;
    timing.seen = true;
    timing.CpbDpbDelaysPresentFlag = vui.HasHrd();
    if (timing.CpbDpbDelaysPresentFlag) {
        timing.cpb_removal_delay = bits.ReadBits(vui.hrd.cpb_removal_delay_length);
        timing.dpb_output_delay = bits.ReadBits(vui.hrd.dpb_output_delay_length);
    }
    timing.pic_struct_valid = vui.parameters.pic_struct_present_flag != 0;
    if (timing.pic_struct_valid) {
        timing.pic_struct = bits.ReadBits(4);
        // Four bits index at most 15. Entries 10 to 15 are zero, so such a value reads no
        // timestamps, and the largest count, 3, matches `timestamps`.
        timing.NumClockTS = kNumClockTS[timing.pic_struct];
        for (int i = 0; i < timing.NumClockTS; ++i)
            timing.timestamps[i] = ReadClockTimestamp(bits, vui.hrd.time_offset_length);
    }
    return timing;
}

}  // namespace

int ReadSEIMessage(BITSTREAM_READER bits, const DECODER_VUI_STRUCTURE& vui, DECODER_PIC_TIMING_STRUCTURE& timing) {
    while (bits.MoreRBSPData()) {
        const size_t payloadType = ReadByteSum(bits);
        const size_t payloadSize = ReadByteSum(bits);
        const BITSTREAM_READER payload = bits;
        bits.SkipBits(8 * payloadSize);
        // Checked before parsing, so a truncated message leaves `timing` alone, though earlier
        // messages may have replaced it already.
        if (bits.Overran()) return kErrorInBitstream;
        if (payloadType == kPicTimingPayload) timing = ReadPicTiming(payload, vui);
    }
    return kSuccessful;
}

}  // namespace decoder
