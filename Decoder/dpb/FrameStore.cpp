/*
 * Allocates the sample and motion buffers of the frame stores, fills them with a grey intra
 * picture, and describes a finished frame to the caller. A store is added with its buffers
 * unwritten, and FillBlank does the filling when the store is first needed; AddAuxFrame does both
 * at once. The contents chosen for the whole set decide which buffers exist, so a store may lack
 * samples or motion.
 */
#include "Decoder/dpb/FrameStore.h"

#include <utility>

namespace decoder {

DECODER_FRAME_STORE& FrameStores::AddAuxFrame() {
    DECODER_FRAME_STORE& store = AddBlankFrame();
    FillBlank(store);
    return store;
}

DECODER_FRAME_STORE& FrameStores::AddBlankFrame() {
    DECODER_FRAME_STORE store;
    store.index = count_;
    store.blank = true;
    if (contents_ != Contents::MotionOnly)
        store.samples = allocator_.NewArrayForOverwrite<uint8_t>(geometry_.FrameBytes(), {"AddAuxFrame", FRAME_MEMORY});
    if (contents_ != Contents::SamplesOnly)
        store.motion = allocator_.NewArrayForOverwrite<DECODER_MB_MOTION_STRUCTURE>(geometry_.FrameSizeInMbs(),
                                                                                    "AddAuxFrame.TempDirect");
    // The count grows only here, after the allocations, so one that throws leaves the set as it
    // was.
    return stores_[count_++] = std::move(store);
}

void FrameStores::FillBlank(DECODER_FRAME_STORE& store) const {
    // The flag is cleared as it is read, so decoded data is left alone until the store is marked
    // blank again.
    if (!std::exchange(store.blank, false)) return;
    std::fill(store.samples.begin(), store.samples.end(), kMidGrey);
    std::fill(store.motion.begin(), store.motion.end(), kIntraMotion);
}

void FrameStores::ClearField(DECODER_FRAME_STORE& store, MbStructure field) const {
    if (!store.samples) return;
    const PlanesOf<uint8_t> planes = geometry_.Planes(store.samples.data(), field);
    for (size_t plane = 0; plane < planes.size(); ++plane) {
        const int width = plane == 0 ? geometry_.LumaWidth() : geometry_.ChromaWidth();
        const int height = plane == 0 ? geometry_.LumaHeight() : geometry_.ChromaHeight();
        for (int y = 0; y < height; y += 2) std::fill_n(planes[plane] + y * width, width, kMidGrey);
    }
}

void FrameStores::GetCroppedFramePlanes(const DECODER_FRAME_STORE& store, H264_OUTPUT_PICTURE_INFO& info) const {
    info.picture_available = true;
    info.frame_num = store.FrameNum;
    info.PicOrderCnt = store.order.PicOrderCnt();
    if (!store.samples) return;

    const CropWindow& crop = store.crop;
    const PlanesOf<uint8_t> planes = geometry_.Planes(store.samples.data());
    info.width = geometry_.LumaWidth() - crop.left - crop.right;
    info.height = geometry_.LumaHeight() - crop.top - crop.bottom;
    // The pointer leads into the store's own samples. With lines of 64 samples, a crop of 2 lines
    // and 4 columns starts at 2 * 64 + 4 = 132.
    info.planes = {planes[0] + crop.top * geometry_.LumaWidth() + crop.left, nullptr, nullptr};
    if (!geometry_.has_chroma) return;

    info.chroma_width = info.width / 2;
    info.chroma_height = info.height / 2;
    for (int plane : {1, 2})
        info.planes[plane] = planes[plane] + crop.top / 2 * geometry_.ChromaWidth() + crop.left / 2;
}

void DescribeGeometry(const FrameGeometry& geometry, H264_OUTPUT_PICTURE_INFO& info) {
    info.width = info.luma_pitch = geometry.LumaWidth();
    info.height = geometry.LumaHeight();
    info.chroma_width = info.chroma_pitch = geometry.ChromaWidth();
    info.chroma_height = geometry.ChromaHeight();
}

}  // namespace decoder
