/*
 * Fills the second pass's window from the first pass's records and keeps its sums in step. Each
 * sample read enters the window's sums and budget, joins the scene's sums until the next cut, and
 * is moved into coding order. Dropping the front sample lowers the window's sums but not the
 * scene's.
 */
#include "H264VidEncode/src/ratecontrol/SampleWindow.h"

#include "H264VidEncode/src/ratecontrol/QpScale.h"

namespace encoder {
namespace {

void ratectrl_add_scene_sums(RC_SAMPLE_WINDOW& window, const RC_SCENE_SAMPLE& sample) {
    // A scene has no bound on its length, and only the ratios of its sums matter.
    constexpr int64_t kLargestSum = int64_t{1} << 40;
    for (RC_SAMPLE_SUMS* sums : {&window.scene, &window.scene_by_type[sample.type]}) {
        sums->Add(sample);
        // Halving all four sums together keeps their ratios while leaving room for further
        // samples.
        if (std::max({sums->bits, sums->qscale, sums->duration, sums->count}) > kLargestSum)
            *sums = {sums->bits / 2, sums->qscale / 2, sums->duration / 2, sums->count / 2};
    }
}

// Samples arrive in display order; an anchor is coded ahead of the B pictures before it.
void ratectrl_reorder_b(RC_SAMPLE_WINDOW& window) {
    if (window.samples.back().type == PictureType::B) {
        ++window.pending_b;
        return;
    }
    // Moves the anchor ahead of the B samples waiting for it: I B B P becomes I P B B.
    const auto anchor = window.samples.end() - 1;
    std::rotate(anchor - static_cast<ptrdiff_t>(window.pending_b), anchor, window.samples.end());
    window.pending_b = 0;
}

void AddSample(RC_SAMPLE_WINDOW& window, const RC_SCENE_SAMPLE& sample, int bit_rate) {
    window.samples.push_back(sample);
    window.sums.Add(sample);
    window.budget += BitsInDuration(bit_rate, sample.duration);
    // A cut on the only sample in the window opens the current scene; with another sample already
    // there, it ends that scene.
    if (sample.scene_cut && window.sums.count >= 2) window.scene_complete = true;
    if (!window.scene_complete) ratectrl_add_scene_sums(window, sample);
    ratectrl_reorder_b(window);
}

}  // namespace

void RC_SAMPLE_SUMS::Add(const RC_SCENE_SAMPLE& sample, int sign) {
    bits += sign * sample.bits;
    qscale += sign * int64_t{qp_to_scale(sample.qp)};
    duration += sign * sample.duration;
    count += sign;
}

void ratectrl_read_samples(RC_SAMPLE_WINDOW& window, int bit_rate) {
    constexpr int32_t kReadSize = 1024;
    std::array<uint8_t, kReadSize> buffer{};
    while (window.read && window.samples.size() < window.length) {
        int32_t size = kReadSize;
        window.read(window.read_context, &size, buffer.data());
        if (size < 0) window.read = nullptr;
        // An empty delivery means "not yet": the next picture asks again.
        if (size <= 0) return;
        // Nothing carries over to the next read, so each delivery must consist of whole records.
        std::span<const uint8_t> data(buffer.data(), std::min(size, kReadSize));
        while (const std::optional<RC_SCENE_SAMPLE> sample = ratectrl_read_sample(data))
            AddSample(window, *sample, bit_rate);
    }
}

void StartScene(RC_SAMPLE_WINDOW& window) {
    // The search skips the front sample, whose own cut opens this scene. The window must not be
    // empty.
    const auto next_cut =
        std::ranges::find(window.samples.begin() + 1, window.samples.end(), true, &RC_SCENE_SAMPLE::scene_cut);
    window.scene = {};
    window.scene_by_type = {};
    for (auto sample = window.samples.begin(); sample != next_cut; ++sample) ratectrl_add_scene_sums(window, *sample);
    window.scene_complete = next_cut != window.samples.end();
}

void DropFrontSample(RC_SAMPLE_WINDOW& window) {
    window.sums.Add(window.samples.front(), -1);
    window.samples.pop_front();
    // Dropping B samples whose anchor is still unread can leave the count too high, and the next
    // rotation would then start before the front.
    window.pending_b = std::min(window.pending_b, window.samples.size());
}

}  // namespace encoder
