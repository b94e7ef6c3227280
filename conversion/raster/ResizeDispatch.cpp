/*
 * Holds one processor level for the whole process and forwards each resize call to that level's
 * row of the operation table. The level comes either from the processor's features or from a
 * processor type code, and is SSE2 until one of the two selectors has run. Forwarded calls read it
 * afresh, so a new selection takes effect with the next call.
 */
#include "conversion/raster/ResizeDispatch.h"

#include <atomic>
#include <cstring>

#include "platform/Platform.h"
#include "rescale/CpuFeatures.h"
#include "rescale/ResizeOps.h"

namespace conversion {
namespace {

using namespace rescale;

// The values index `ResizeOpTable`, so their order has to match its rows.
enum Level { kLevelSse2, kLevelSse3, kLevelSsse3, kLevelSse41, kLevelVex256 };

// Atomic, because a selector may store it while other threads are resizing.
std::atomic<Level> currentLevel = kLevelSse2;

struct CpuType {
    int code;
    Level level;
    // Features to hide along with choosing the level; 0 leaves the feature mask as it is.
    CpuFeatureBits lacks = 0;
};

constexpr CpuFeatureBits kCryptography = kAes | kPclmulqdq;

// clang-format off
constexpr CpuType kCpuTypes[] = {
    {-1, kLevelSse2}, {0, kLevelSse2}, {96, kLevelSse2},
    {32, kLevelSse3}, {66, kLevelSse3},
    {33, kLevelSsse3}, {34, kLevelSsse3}, {36, kLevelSsse3}, {67, kLevelSsse3},
    {35, kLevelSse41, kSse42 | kCryptography}, {68, kLevelSse41, kSse42 | kCryptography},
    {37, kLevelSse41, kCryptography}, {69, kLevelSse41, kCryptography},
    {38, kLevelSse41}, {71, kLevelSse41},
    {kVex256CpuType, kLevelVex256},
};
// clang-format on

Level LevelFor(CpuFeatureBits features) {
    // Tested from the highest level down, as a newer processor also reports the older extensions.
    // The 256-bit level needs both feature bits and a permitted processor type.
    if ((features & kVex256) && (features & kVex256Registers) && IsCpuTypeAllowed(kVex256CpuType)) return kLevelVex256;
    if (features & kSse41) return kLevelSse41;
    if (features & kSsse3) return kLevelSsse3;
    return features & kSse3 ? kLevelSse3 : kLevelSse2;
}

bool IsOtherVendor() {
    const platform::CpuidResult leaf = platform::Cpuid(0);
    // CPUID leaf 0 spreads the vendor's twelve characters over EBX, EDX and ECX in that order, so
    // the array can be compared as text.
    const uint32_t vendor[] = {leaf.ebx, leaf.edx, leaf.ecx};
    return std::memcmp(vendor, "GenuineIntel", sizeof(vendor)) != 0;
}

const ResizeOperations& Operations() { return ResizeOpTable[ResizeCpuLevel()]; }

}  // namespace

int SelectResizeCpuLevel() {
    CpuFeatureBits features = 0;
    // When detection fails, `features` is ignored and the lowest level is used.
    currentLevel = GetCpuFeatures(&features, nullptr) == kOk ? LevelFor(features) : kLevelSse2;
    return IsOtherVendor() ? kWarningOtherVendor : kOk;
}

int SetResizeCpuLevel(int cpuType) {
    for (const CpuType& type : kCpuTypes) {
        if (type.code != cpuType) continue;
        // The mask names the features to keep, hence the complement. Type 35 selects SSE4.1 and
        // hides SSE4.2, AES and PCLMULQDQ; type 38 selects the same level and hides nothing.
        if (type.lacks != 0) SetCpuFeatureMask(~type.lacks);
        currentLevel = type.level;
        return kOk;
    }
    return kWarningUnknownCpuType;
}

int ResizeCpuLevel() { return currentLevel; }

void CallResizeFree(void* image) { Operations().free(image); }

int CallResizeGetBufferSize(const RESIZE_RECT* srcRect, const RESIZE_RECT* dstRect, int channels,
                            ResizeInterpolation interpolation, int* size) {
    return Operations().getBufferSize(srcRect, dstRect, channels, interpolation, size);
}

uint8_t* CallResizeAllocImage(int width, int height, int* stride) {
    return Operations().allocImage(width, height, stride);
}

int CallResizePlane8(const uint8_t* src, RESIZE_SIZE srcSize, int srcStep, const RESIZE_RECT* srcRect, uint8_t* dst,
                     int dstStep, const RESIZE_RECT* dstRect, double xFactor, double yFactor, double xShift,
                     double yShift, ResizeInterpolation interpolation, uint8_t* buffer) {
    return Operations().plane8(src, srcSize, srcStep, srcRect, dst, dstStep, dstRect, xFactor, yFactor, xShift, yShift,
                               interpolation, buffer);
}

}  // namespace conversion
