// The encoder object: planar 4:2:0 pictures in, an H.264 stream out. This header is all that a client needs.
//
//   CreateH264VidEncode, setters, Open, AttachInputPin(0), AttachOutputPin(0)
//   for each picture:  push it into the input pin, Process(1), pop the output pin until it is empty
//   at the end:        SetEndOfStream on the input pin, Process(0), pop
//
// An input element holds Y, Cb and Cr of the frame size without gaps. Output pin 0 carries the coded data in coding
// order; output pin 1, if there is one, the reconstructed pictures at the coded size in display order.
//
// One thread at a time uses an object, and no operation throws. Results are 0 or a code of common/ErrorCodes.h. A
// setter that fails changes nothing. Unless it says otherwise, a setter is refused once the object is open.
#pragma once

#include <cstdint>
#include <memory>

#include "H264VidEncode/src/object/EncParams.h"
#include "H264VidEncode/src/object/MultipassData.h"
#include "H264VidEncode/src/object/StreamPin.h"
#include "common/ErrorCodes.h"

namespace encoder {

inline constexpr unsigned kPinCount = 4;
inline constexpr unsigned kPicturePin = 0;  // input
inline constexpr unsigned kStreamPin = 0;
inline constexpr unsigned kReconstructionPin = 1;

// Process: the core could not produce a slice.
inline constexpr int kSliceUnitMissing = 1;
// The three header getters: the buffer received the data.
inline constexpr int kHeaderCopied = 1;

struct SampleAspectRatio {
    int width;
    int height;
};

class CH264VidEncodeIf {
public:
    virtual ~CH264VidEncodeIf() = default;

    // ---- The stream

    // `simple_headers` asks for the shortest parameter sets that still describe the stream.
    virtual int Open(bool simple_headers) = 0;
    bool IsOpen() const { return open_; }

    // After Open, each index once. A pin stays the client's and must live as long as Process is called.
    virtual int AttachInputPin(CInStrmPin2* pin, unsigned index) = 0;
    virtual int AttachOutputPin(COutStrmPin2* pin, unsigned index) = 0;
    virtual CInStrmPin2* GetInputPin(unsigned index) const = 0;
    virtual COutStrmPin2* GetOutputPin(unsigned index) const = 0;

    // Takes waiting pictures in and codes at most `more` of them, or all it can for 0; `count` says how many. Coded
    // data leaves once every picture displayed before it is coded too. A failure inside a picture ends the stream:
    // every later call repeats it.
    virtual int Process(int more, int& count) = 0;
    // Whether Process has reached the end of the stream.
    virtual bool IsFinished() const = 0;

    // After Open. `size` is the room in `buffer` on entry and the length of the data on return; the result is
    // kHeaderCopied, or 0 if there was no buffer or too little room. The record is an AVCDecoderConfigurationRecord of
    // ISO/IEC 14496-15; the two units have a start code if those of the stream do.
    virtual int GetAvcConfigRecord(uint8_t* buffer, uint32_t& size) = 0;
    virtual int GetSequenceParameterSet(uint8_t* buffer, uint32_t& size) = 0;
    virtual int GetPictureParameterSet(uint8_t* buffer, uint32_t& size) = 0;

    // After Open. Gives the reference picture with this decode time a selection mark; see the description's user byte.
    virtual int SetReferencePictureMark(int64_t decode_time, int8_t mark) = 0;

    // The last refusal of a setter, of Open or of a pin; errors of the coding itself are only returned.
    int GetLastError() const { return last_error_; }
    void ClearLastError() { last_error_ = kSuccessful; }

    // ---- The pictures

    int SetFrameSize(int width, int height);  // each even, 16..2048
    FrameSize GetFrameSize() const { return params_.frame_size; }
    int SetCropRectangle(const CropRectangle& crop);  // each even
    CropRectangle GetCropRectangle() const { return params_.crop; }
    int SetAspectRatioIdc(int idc);
    int GetAspectRatioIdc() const { return params_.core.vui.aspect_ratio_idc; }
    int SetSampleAspectRatio(int width, int height);  // also selects the extended aspect_ratio_idc
    SampleAspectRatio GetSampleAspectRatio() const { return {params_.core.vui.sar_width, params_.core.vui.sar_height}; }
    int SetVideoFormat(int format);  // H.264 Table E-2
    int GetVideoFormat() const { return params_.core.vui.video_format; }
    int SetPictureDuration(int ticks, bool fixed_frame_rate);  // of 90 kHz, at least 750
    int GetPictureDuration() const { return static_cast<int>(params_.core.vui.picture_duration); }

    // ---- The rate

    // At any time; a change starts with the next picture that is taken in. A rate of 0 means the constant quantiser. A
    // peak of 0 means the rate, a buffer of 0 two seconds at the peak, a fullness of 0 a full buffer. With `cbr`,
    // filler data keeps the stream at the peak rate.
    int SetBitRate(int rate, int peak, int buffer, int initial_fullness, bool cbr);
    // In bytes; 0 for no bound but the buffer's, and one beyond what a picture could reach is taken as that. The
    // quantiser coarsens as the access unit of a frame, or of a field pair, nears it, but a picture is not coded
    // again, so the bound is not certain.
    int SetLargestPicture(uint32_t bytes);
    ENC_RATE_RECORD GetBitRate() const { return params_.rate; }
    bool GetCbr() const { return params_.core.cbr; }
    int SetQuant(int qp);
    int GetQuant() const { return params_.unit.qp; }
    int SetChromaQpOffset(int offset);  // clipped to -12..12
    int GetChromaQpOffset() const { return params_.core.chroma_qp_offset; }
    // Read by Open. A first pass writes to `store`, a second reads it; both passes in one need none.
    int SetMultipassMode(PassMode mode, CH264VidEncodeMultipassDataIf* store);
    int SetSecondPassWindow(int pictures);
    int GetSecondPassWindow() const { return params_.core.second_pass_window; }

    // ---- The order of picture types

    int SetKeyFramePeriod(int period);
    int GetKeyFramePeriod() const { return params_.gop.key_frame_period; }
    int SetIdrFramePeriod(int period);  // a multiple of the key-frame period
    int GetIdrFramePeriod() const { return params_.gop.idr_frame_period; }
    int SetBFrameCount(int count);  // 0..3
    int GetBFrameCount() const { return params_.gop.bframe_count; }
    int SetAdaptiveBFrames(bool on);  // read by Open; it limits runs of B pictures to one
    bool GetAdaptiveBFrames() const { return params_.gop.adaptive_bframes; }
    int SetKeyFrameOnSceneCut(bool on);  // at any time
    bool GetKeyFrameOnSceneCut() const { return params_.gop.key_frame_on_scene_cut; }
    int SetIntraRefreshPeriod(int period);
    int GetIntraRefreshPeriod() const { return params_.core.intra_refresh_period; }
    int SetRefFrameCount(int count);         // 1..16
    int GetRefFrameCount(int& count) const;  // after Open

    // ---- The coding tools

    int SetProfile(Profile profile);
    Profile GetProfile() const { return params_.profile; }  // after Open, the one that it chose
    int SetLevel(int level);
    int GetLevel() const { return params_.level; }  // likewise
    int SetEntropyMode(EntropyMode mode);
    EntropyMode GetEntropyMode() const { return params_.core.entropy_mode; }
    int SetTransform8x8(bool on);
    bool GetTransform8x8() const { return params_.core.transform_8x8; }
    int SetDeblocking(bool on);
    bool GetDeblocking() const { return params_.picture.deblocking == DeblockingMode::Filter; }
    int SetBiPredictionMode(WeightedBipred mode);  // not Explicit
    WeightedBipred GetBiPredictionMode() const { return params_.core.weighted_bipred_idc; }
    int SetMbaff(bool on);
    bool GetMbaff() const { return params_.core.mbaff; }
    int SetFieldCoding(FieldCodingMode mode);         // an unknown mode is ignored
    int GetFieldCoding(FieldCodingMode& mode) const;  // before Open
    int SetFieldParity(bool top_field_first);
    bool GetFieldParity() const { return params_.top_field_first; }
    int SetSliceCount(int count);  // 1..64
    int GetSliceCount() const { return params_.picture.slice_count; }
    int SetSliceSize(int bytes);  // 0 for no limit; a limit needs a slice count of 1
    int GetSliceSize() const { return params_.core.slice_size; }
    int SetComplexityMode(int mode);  // at any time; 0..4, and replaces the tool mask
    int GetComplexityMode() const { return params_.complexity_mode; }
    int SetToolMask(uint32_t mask);  // at any time
    uint32_t GetToolMask() const { return params_.picture.tool_mask; }

    // ---- The output

    int SetOutputFormat(OutputFormat format);
    int SetStartCodes(bool on);
    int SetHeaderRepeatMode(HeaderRepeatMode mode);
    int SetRepeatHeaders(bool on);  // before every I picture, or never
    bool GetRepeatHeaders() const { return params_.header_repeat_mode != HeaderRepeatMode::Never; }
    int SetAccessUnitDelimiters(bool on);
    bool GetAccessUnitDelimiters() const { return params_.access_unit_delimiters; }
    int SetIdrPicIdBase(uint32_t base);
    int SetPicStructPresent(bool on);  // with it come the buffering-period and picture-timing SEI messages
    bool GetPicStructPresent() const { return params_.core.vui.pic_struct_present; }
    int SetUserDataSei(bool on);
    bool GetUserDataSei() const { return params_.user_data_sei; }
    int SetQualityReport(bool on);  // the descriptions of the output carry the distortion
    bool GetQualityReport() const { return params_.picture.measure_quality; }
    int SetOutputReserve(uint32_t bytes);  // read by Open; zeros at the front of every element of coded data
    uint32_t GetOutputReserve() const { return params_.core.output_reserve; }

    // ---- The machine

    int SetUseCpuExtensions(bool on);
    bool GetUseCpuExtensions() const { return params_.core.cpu_mask != 0; }
    int SetMultiThreading(bool on);  // needs a slice size
    bool GetMultiThreading() const { return params_.core.multi_threading; }
    // 0 for the number of processors. The look-ahead works in as many bands, up to 8, with or without threads, so the
    // stream depends on it.
    int SetWorkerCount(int count);

protected:
    // Remembers `error` as the last one.
    int Fail(int error) { return last_error_ = error; }

    CH264VidEncParams params_;
    CH264VidEncodeMultipassDataIf* multipass_store_ = nullptr;
    bool rate_change_pending_ = false;
    bool open_ = false;

private:
    // What a setter answers once the object is open.
    enum class AfterOpen {
        NoChange,     // kErrorNoChangeAfterInitialization
        Initialized,  // kErrorAlreadyInitialized, which does not become the last error
        Accepted,
    };

    // Stores `value` unless the object's state or `objection`, the error of a value out of range, forbids it.
    template <typename T>
    int Set(T& setting, const T& value, int objection = kSuccessful, AfterOpen after_open = AfterOpen::NoChange);

    template <typename Change>
    int ChangeVui(int objection, const Change& change);

    int last_error_ = kSuccessful;
};

using VidEncodePtr = std::unique_ptr<CH264VidEncodeIf>;

// Null when memory runs out.
VidEncodePtr CreateH264VidEncode();

}  // namespace encoder
