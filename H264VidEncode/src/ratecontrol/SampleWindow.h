// The first-pass samples that a second pass has read and not yet coded, in coding order, with the sums it plans from.
#pragma once

#include <deque>

#include "H264VidEncode/src/core/EncoderSettings.h"
#include "H264VidEncode/src/ratecontrol/RcPicture.h"
#include "H264VidEncode/src/ratecontrol/SceneSample.h"

namespace encoder {

struct RC_SAMPLE_SUMS {
    int64_t bits = 0;
    int64_t qscale = 0;
    int64_t duration = 0;
    int64_t count = 0;

    // `sign` -1 takes a sample out again.
    void Add(const RC_SCENE_SAMPLE& sample, int sign = 1);
    bool IsUsable() const { return bits > 0 && qscale > 0 && duration > 0 && count > 0; }
    int64_t MeanQscale() const { return qscale / count; }
};

struct RC_SAMPLE_WINDOW {
    static constexpr size_t kDefaultLength = 1 << 20;

    FirstPassRead read = nullptr;  // null once the data has ended
    void* read_context = nullptr;
    size_t length = kDefaultLength;

    std::deque<RC_SCENE_SAMPLE> samples;  // the front one is the picture being coded
    size_t pending_b = 0;                 // B samples at the back whose anchor has not been read yet

    RC_SAMPLE_SUMS sums;  // of `samples`
    int64_t budget = 0;   // the bit rate's worth of every sample read, less what coding has spent

    // The current scene, as far as it has been read; what has been coded of it stays in.
    RC_SAMPLE_SUMS scene;
    PerPictureType<RC_SAMPLE_SUMS> scene_by_type;
    bool scene_complete = false;
};

// Reads until the window is full or the source has nothing more to give.
void ratectrl_read_samples(RC_SAMPLE_WINDOW& window, int bit_rate);

// Makes the scene that the front sample opens the current one.
void StartScene(RC_SAMPLE_WINDOW& window);

void DropFrontSample(RC_SAMPLE_WINDOW& window);

}  // namespace encoder
