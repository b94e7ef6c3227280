/*
 * Writes the payloads of the units that accompany the coded slices: the access unit delimiter and
 * three kinds of SEI message. The SEI functions pass a payload writer to write_sei_message(),
 * which adds type, size and alignment. Each function that writes a unit completes it with trailing
 * bits, so an SEI unit holds one message.
 */
#include "H264VidEncode/src/core/SupplementalUnits.h"

#include <array>

namespace encoder {
namespace {

enum class SeiType : uint8_t { BufferingPeriod = 0, PictureTiming = 1, UserDataUnregistered = 5 };

// H.264 Table D-1.
enum PicStruct : uint8_t { kPicFrame, kPicTopField, kPicBottomField, kPicTopThenBottom };

constexpr std::array<uint8_t, 16> kUserDataUuid = {0x02, 0x7B, 0x92, 0x80, 0x8E, 0x7D, 0x11, 0xDA,
                                                   0xA7, 0x2B, 0x08, 0x00, 0x20, 0x0C, 0x9A, 0x66};
// The UUID, a length byte, the user data and a closing byte. User data must not exceed
// kMaxUserDataBytes, and its length has to fit in 8 bits.
constexpr size_t kMaxPayloadBytes = kUserDataUuid.size() + 1 + kMaxUserDataBytes + 1;

// The size precedes the payload, so the payload is written aside first.
template <typename WritePayload>
void write_sei_message(SeiType type, BIT_WRITER& bs, const WritePayload& write_payload) {
    std::array<uint8_t, kMaxPayloadBytes> bytes;
    BIT_WRITER payload;
    bs_init(payload, bytes);
    write_payload(payload);
    // A payload that ends inside a byte is closed with a one and then zeros. The single bit of the
    // buffering period payload becomes 0xC0; an aligned payload gains nothing.
    if (bs_bits_to_byte_boundary(payload) != 0) bs_write_flag(payload, true);
    bs_align_zero(payload);

    bs_write(bs, static_cast<uint32_t>(type), 8);
    size_t size = bs_bytes_written(payload);
    // Each 0xFF adds 255 and a smaller byte ends the size: 300 is written as 0xFF, 45, and 255 as
    // 0xFF, 0.
    for (; size >= 0xFF; size -= 0xFF) bs_write(bs, 0xFF, 8);
    bs_write(bs, static_cast<uint32_t>(size), 8);
    bs_write_bytes(bs, std::span(bytes).first(bs_bytes_written(payload)));
    bs_write_trailing_bits(bs);
}

// Without HRD parameters only seq_parameter_set_id is left.
void write_buffering_period_payload(BIT_WRITER& bs) { bs_write_ue(bs, 0); }

void write_pic_timing_payload(const SEQUENCE_PARAMETER_SET& sps, PictureStructure structure, BIT_WRITER& bs) {
    // The message is still sent, with a size of 0.
    if (!sps.vui.pic_struct_present) return;
    PicStruct pic_struct = sps.mb_adaptive_frame_field_flag ? kPicTopThenBottom : kPicFrame;
    // A field overrides the choice for frames, even when the sequence allows MBAFF.
    if (is_field(structure)) pic_struct = structure == PictureStructure::TopField ? kPicTopField : kPicBottomField;
    bs_write(bs, pic_struct, 4);
    bs_write(bs, 0, pic_struct == kPicTopThenBottom ? 2 : 1);  // a clock_timestamp_flag for each timestamp
}

}  // namespace

void write_access_unit_delimiter(PictureType type, BIT_WRITER& bs) {
    bs_write(bs, type == PictureType::I ? 0 : type == PictureType::P ? 1 : 2, 3);  // primary_pic_type
    bs_write_trailing_bits(bs);
}

void write_buffering_period_sei(const SEQUENCE_PARAMETER_SET& sps, BIT_WRITER& bs) {
    // Without VUI parameters nothing is written and the writer stays as it was.
    if (sps.vui.present) write_sei_message(SeiType::BufferingPeriod, bs, write_buffering_period_payload);
}

void write_picture_timing_sei(const SEQUENCE_PARAMETER_SET& sps, PictureStructure structure, BIT_WRITER& bs) {
    if (!sps.vui.present) return;
    write_sei_message(SeiType::PictureTiming, bs,
                      [&](BIT_WRITER& payload) { write_pic_timing_payload(sps, structure, payload); });
}

void write_user_data_sei(std::span<const uint8_t> user_data, const PICTURE_PARAMETER_SET& pps, BIT_WRITER& bs) {
    constexpr uint32_t kCabacInUse = 8;
    write_sei_message(SeiType::UserDataUnregistered, bs, [&](BIT_WRITER& payload) {
        bs_write_bytes(payload, kUserDataUuid);
        bs_write(payload, static_cast<uint32_t>(user_data.size()), 8);
        bs_write_bytes(payload, user_data);
        // The closing byte tells which entropy coder the picture uses. With 10 bytes of user data
        // the payload is 16 + 1 + 10 + 1 = 28 bytes.
        bs_write(payload, pps.entropy_coding_mode_flag ? kCabacInUse : 0, 8);
    });
}

}  // namespace encoder
