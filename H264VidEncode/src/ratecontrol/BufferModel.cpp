/*
 * Tracks how full the decoder's buffer is, in bits, as pictures are taken out and new bits arrive.
 * For each picture, ratectrl_vbv_begin fixes the arrival that ratectrl_vbv_end adds after removing
 * the picture. What does not fit becomes the excess, which ratectrl_vbv_stuff can use up with
 * filler data.
 */
#include "H264VidEncode/src/ratecontrol/BufferModel.h"

#include "H264VidEncode/src/ratecontrol/FixedPoint.h"
#include "H264VidEncode/src/ratecontrol/RcPicture.h"
#include "H264VidEncode/src/ratecontrol/Trace.h"

namespace encoder {

// Sets the occupancy anew but leaves arrival and excess alone. With a given size of 1000 and an
// initial fullness of -1, it starts at 800.
void ratectrl_vbv_set(RC_BUFFER_MODEL& vbv, const ENC_RATE_RECORD& rate) {
    vbv.bit_rate = rate.bit_rate;
    vbv.peak_rate = rate.peak_bit_rate;
    vbv.largest_picture = std::max(rate.largest_picture, 0);
    vbv.size = rate.vbv_size > 0 ? rate.vbv_size : Saturate(2 * int64_t{rate.bit_rate});
    const bool fullness_fits = rate.initial_fullness >= 0 && rate.initial_fullness <= rate.vbv_size;
    vbv.occupancy = fullness_fits ? rate.initial_fullness : Saturate(int64_t{rate.vbv_size} * 8 / 10);
}

void ratectrl_vbv_begin(RC_BUFFER_MODEL& vbv, int duration) {
    vbv.arrival = Saturate(BitsInDuration(vbv.peak_rate, duration));
    ratectrl_trace("BUFFER BEGIN -> VBV %d %%\n", vbv.occupancy * 100LL / vbv.size);
}

// An underflow is reported but still charged, so the occupancy can go negative and later arrivals
// must make up for it.
bool ratectrl_vbv_end(RC_BUFFER_MODEL& vbv, int bits) {
    const int64_t left = int64_t{vbv.occupancy} - bits;
    ratectrl_trace("BUFFER END -> VBV %d %%\n", left * 100 / vbv.size);
    const int64_t refilled = left + vbv.arrival;
    // A new overflow replaces the old excess; without one the old value stays. With size 1000,
    // occupancy 900, arrival 300 and 100 bits taken, 1100 leaves an excess of 100 and a full
    // buffer.
    if (refilled > vbv.size) vbv.excess = Saturate(refilled - vbv.size);
    vbv.occupancy = std::min(Saturate(refilled), vbv.size);
    return left >= 0;
}

void ratectrl_vbv_stuff(RC_BUFFER_MODEL& vbv, int bits) {
    // A negative result is what the excess could not cover: 150 bits against an excess of 100 take
    // 50 from the occupancy.
    const int left = vbv.excess - bits;
    ratectrl_trace("new num stuffing bits %d, new vbv occupancy %d ( from %d )\n", std::max(left, 0),
                   vbv.occupancy + std::min(left, 0), vbv.occupancy);
    vbv.excess = std::max(left, 0);
    vbv.occupancy += std::min(left, 0);
}

}  // namespace encoder
