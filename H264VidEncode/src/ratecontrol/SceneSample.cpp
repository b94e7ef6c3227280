/*
 * Packs a scene sample into a fixed array of bytes and reads it back from a stream of such
 * records. Every record starts with its own length and kind, which lets the reader step over those
 * it does not know.
 */
#include "H264VidEncode/src/ratecontrol/SceneSample.h"

#include <algorithm>

namespace encoder {
namespace {

enum Offset { kLength, kKind, kType, kSceneCut, kQp, kBits, kDuration = kBits + 4 };

constexpr size_t kHeaderSize = kType;
constexpr size_t kSampleSize = std::tuple_size_v<SceneSampleRecord>;
constexpr uint8_t kSceneSampleKind = 1;
// The position is the stored code, so reordering the entries would change the meaning of existing
// records.
constexpr std::array kTypeOfCode{PictureType::I, PictureType::P, PictureType::B};

void PutU32(uint8_t* bytes, int64_t value) {
    // The low byte goes first: 300 is stored as 44, 1, 0, 0.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

int64_t GetU32(const uint8_t* bytes) {
    int64_t value = 0;
    for (int i = 0; i < 4; ++i) value |= int64_t{bytes[i]} << (8 * i);
    return value;
}

}  // namespace

SceneSampleRecord PackSceneSample(const RC_SCENE_SAMPLE& sample) {
    SceneSampleRecord record{};
    record[kLength] = kSampleSize;
    record[kKind] = kSceneSampleKind;
    record[kType] = static_cast<uint8_t>(std::ranges::find(kTypeOfCode, sample.type) - kTypeOfCode.begin());
    record[kSceneCut] = sample.scene_cut;
    record[kQp] = static_cast<uint8_t>(sample.qp);
    PutU32(&record[kBits], sample.bits);
    PutU32(&record[kDuration], sample.duration);
    return record;
}

std::optional<RC_SCENE_SAMPLE> ratectrl_read_sample(std::span<const uint8_t>& data) {
    // A length below the header's would stall the loop, and one beyond the data would overrun it;
    // either ends the reading and empties `data`. Longer records of the known kind are accepted
    // and their extra bytes ignored.
    while (!data.empty() && data[kLength] >= kHeaderSize && data[kLength] <= data.size()) {
        const std::span<const uint8_t> record = data.first(data[kLength]);
        data = data.subspan(record.size());
        if (record[kKind] == kSceneSampleKind && record.size() >= kSampleSize && record[kType] < kTypeOfCode.size())
            return RC_SCENE_SAMPLE{kTypeOfCode[record[kType]], record[kSceneCut] != 0, record[kQp],
                                   GetU32(&record[kBits]), GetU32(&record[kDuration])};
    }
    data = {};
    return std::nullopt;
}

}  // namespace encoder
