// The record that a first pass writes about each frame and a second pass reads back.
//
// Records follow each other without gaps. Each starts with its own length and a kind, so that a reader can skip kinds
// that it does not know. A scene sample is, little-endian:
//
//   u8 length (13)   u8 kind (1)   u8 type (0 I, 1 P, 2 B)   u8 scene cut   u8 QP   u32 bits   u32 duration
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "H264VidEncode/src/core/PictureTypes.h"

namespace encoder {

struct RC_SCENE_SAMPLE {
    PictureType type = PictureType::I;
    bool scene_cut = false;
    int qp = 0;
    int64_t bits = 0;
    int64_t duration = 0;  // in 90 kHz ticks
};

using SceneSampleRecord = std::array<uint8_t, 13>;

SceneSampleRecord PackSceneSample(const RC_SCENE_SAMPLE& sample);

// Takes records off the front of `data` up to and including the next scene sample. The bytes are not trusted: a record
// that is cut short ends the data, and one with an impossible type is passed over.
std::optional<RC_SCENE_SAMPLE> ratectrl_read_sample(std::span<const uint8_t>& data);

}  // namespace encoder
