/*
 * Keeps a ring of the newest coded fields and the mean distance between scene changes.
 * AddToHistory enters a finished picture and then updates the scene rhythm in the same RC_HISTORY.
 * The lookups walk from the newest field back and stop at `count`, beyond which nothing has been
 * entered.
 */
#include "H264VidEncode/src/ratecontrol/History.h"

#include "H264VidEncode/src/ratecontrol/FixedPoint.h"

namespace encoder {
namespace {

void TrackScenes(RC_HISTORY& history, const RC_PICTURE& picture, bool scene_changed) {
    int& distance = history.scene_distance;
    int& average = history.average_scene_distance;
    if (scene_changed) {
        // The first distance sets the average outright and later ones weigh a quarter: an average
        // of 100 and a scene of 40 fields give 340 / 4 = 85.
        average = average < 1 ? distance : std::max(Saturate((3 * int64_t{average} + distance) / 4), 2);
        distance = 0;
    } else if (distance > 0 || picture.type != PictureType::B) {
        // The B pictures coded right after a change are displayed before it.
        distance = Saturate(int64_t{distance} + picture.Fields());
    }
}

}  // namespace

void AddToHistory(RC_HISTORY& history, const RC_PICTURE& picture, const RC_OUTCOME& outcome) {
    const int fields = picture.Fields();
    for (int field = 0; field < fields; ++field) {
        // Both halves of a frame round down, so a frame of 1001 bits is entered as 500 and 500.
        history.fields[history.next] = {picture.type, outcome.bits / fields, picture.cost / fields};
        history.next = (history.next + 1) % RC_HISTORY::kLength;
    }
    history.count = std::min(history.count + fields, RC_HISTORY::kLength);
    TrackScenes(history, picture, outcome.intra_dominated);
}

int ratectrl_avg_bits_of_type(const RC_HISTORY& history, int limit, PictureType type) {
    int64_t bits = 0;
    int matches = 0;
    for (int age = 0; age < std::min(history.count, limit); ++age) {
        if (history.Newest(age).type != type) continue;
        bits += history.Newest(age).bits;
        ++matches;
    }
    return matches == 0 ? 0 : static_cast<int>(bits / matches);
}

int ratectrl_last_cost_of_type(const RC_HISTORY& history, PictureType type) {
    for (int age = 0; age < history.count; ++age)
        if (history.Newest(age).type == type) return history.Newest(age).cost;
    return 0;
}

PictureType ratectrl_last_type(const RC_HISTORY& history) {
    return history.count == 0 ? PictureType::I : history.Newest(0).type;
}

}  // namespace encoder
