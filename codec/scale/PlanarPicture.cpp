/*
 * Turns a planar 4:2:0 picture into a luma plane followed by Cb and Cr pairs, once the pointers
 * and the destination's size have been checked.
 */
#include "codec/scale/PlanarPicture.h"

#include <algorithm>

#include "common/ErrorCodes.h"

namespace codec {

int InterleaveChromaPlanes(const Planes& planes, PictureSize size, std::span<uint8_t> destination) {
    const auto [luma, cb, cr] = planes;
    if (!luma || !cb || !cr || !destination.data()) return kErrorNullBuffer;
    if (destination.size() < size.PictureBytes()) return kErrorInvalidParameter;

    // copy_n returns the end of the luma, which is where the pairs begin.
    uint8_t* pairs = std::copy_n(luma, size.Area(), destination.data());
    for (size_t i = 0; i < size.OfPlane(1).Area(); ++i) {
        pairs[2 * i] = cb[i];
        pairs[2 * i + 1] = cr[i];
    }
    return kSuccessful;
}

}  // namespace codec
