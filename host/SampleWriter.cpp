/*
 * Writes and reads the descriptions that a codec gives of its samples. A sample is a count
 * followed by that many records of key, length and value, one 32-bit word each. The codec attaches
 * memory, then brackets the records of each sample with a start and an end call;
 * `ReadSampleDescriptions` walks the same words afterwards.
 */
#include "host/SampleWriter.h"

#include <cstring>

namespace host {

bool SampleWriter::Append(const void* bytes, size_t size) {
    if (size > free_.size()) return false;
    std::memcpy(free_.data(), bytes, size);
    free_ = free_.subspan(size);
    return true;
}

CMResult SampleWriter::AttachMemory(void* memory, uint32_t size) {
    if (Refuses()) return kCmRefusedByHost;
    // A sample still open in earlier memory is dropped, and its count is never filled in.
    free_ = {static_cast<uint8_t*>(memory), size};
    openSample_ = nullptr;
    return kCmOk;
}

CMResult SampleWriter::DetachMemory() {
    if (Refuses()) return kCmRefusedByHost;
    free_ = {};
    openSample_ = nullptr;
    return kCmOk;
}

CMResult SampleWriter::StartSampleDescriptor() {
    if (Refuses()) return kCmRefusedByHost;
    if (openSample_) return kCmInvalidOperation;
    // Taken before `Append` moves `free_` on, since the end call comes back to this place.
    uint8_t* start = free_.data();
    records_ = 0;
    // Holds the place of the count with a zero.
    if (!Append(&records_, sizeof records_)) return kCmSampleDescTooSmall;
    openSample_ = start;
    return kCmOk;
}

CMResult SampleWriter::WriteLKV(uint32_t key, uint32_t length, const void* value) {
    if (Refuses()) return kCmRefusedByHost;
    if (!openSample_) return kCmInvalidOperation;
    // The reader steps a fixed three words per record, which holds only for values of one word.
    if (length != sizeof(uint32_t)) return kCmBadArguments;
    if (!Append(&key, sizeof key) || !Append(&length, sizeof length) || !Append(value, length))
        return kCmSampleDescTooSmall;
    // Reached only by a complete record, so one cut off by the end of the memory is not counted.
    ++records_;
    return kCmOk;
}

CMResult SampleWriter::EndSampleDescriptor() {
    if (Refuses()) return kCmRefusedByHost;
    if (!openSample_) return kCmInvalidOperation;
    // Fills in the count and closes the sample in one step.
    std::memcpy(std::exchange(openSample_, nullptr), &records_, sizeof records_);
    return kCmOk;
}

std::vector<PictureDescription> ReadSampleDescriptions(std::span<const uint32_t> memory, uint32_t sampleCount) {
    std::vector<PictureDescription> pictures(sampleCount);
    size_t at = 0;
    for (PictureDescription& picture : pictures) {
        // With two records the count is at 0 and the records at 1 and 4, which leaves `at` on 7,
        // the next sample's count.
        for (uint32_t records = memory[at++]; records > 0; --records, at += 3) {
            const uint32_t value = memory[at + 2];
            // Unknown keys are passed over, and a picture keeps its defaults for keys that do not
            // occur.
            switch (memory[at]) {
                case kLkvPictureOffset: picture.offset = value; break;
                case kLkvPictureType: picture.type = SamplePictureType{value}; break;
                case kLkvHasParameterSets: picture.hasParameterSets = value != 0; break;
                case kLkvPicturesSinceIntra: picture.picturesSinceIntra = value; break;
                default: break;
            }
        }
    }
    return pictures;
}

}  // namespace host
