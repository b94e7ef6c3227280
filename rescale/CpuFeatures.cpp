/*
 * Reads the processor's feature bits once, keeps them in a process-wide atomic and answers later
 * questions from that copy. The mask is applied on reading, not on storing, so a wider mask brings
 * features back without a new detection. HasCpuFeature does not detect by itself: it answers false
 * until DetectCpuFeatures or GetCpuFeatures has run.
 */
#include "rescale/CpuFeatures.h"

#include <atomic>
#include <initializer_list>

#include "platform/Platform.h"
#include "rescale/ResizeTypes.h"

namespace rescale {
namespace {

using platform::CpuidResult;

constexpr uint32_t kFeatureLeaf = 1;

std::atomic<CpuFeatureBits> CpuFeaturesDetected = 0;  // never 0 once detected: every x86-64 processor has SSE2
std::atomic<CpuFeatureBits> CpuFeatureMaskEnabled = kAllFeatures;
std::atomic<bool> CpuTypeAllowed = false;

struct FeatureSource {
    CpuFeatureBits feature;
    uint32_t CpuidResult::*word;
    int bit;
};

constexpr FeatureSource kFeatureSources[] = {
    {kMmx, &CpuidResult::edx, 23},   {kSse, &CpuidResult::edx, 25},      {kSse2, &CpuidResult::edx, 26},
    {kSse3, &CpuidResult::ecx, 0},   {kSsse3, &CpuidResult::ecx, 9},     {kMovbe, &CpuidResult::ecx, 22},
    {kSse41, &CpuidResult::ecx, 19}, {kSse42, &CpuidResult::ecx, 20},    {kVex256, &CpuidResult::ecx, 28},
    {kAes, &CpuidResult::ecx, 25},   {kPclmulqdq, &CpuidResult::ecx, 1},
};

CpuFeatureBits ReadFeatures() {
    constexpr uint64_t kSseAndVexRegisters = 0b110;
    const CpuidResult leaf = platform::Cpuid(kFeatureLeaf);
    CpuFeatureBits features = 0;
    for (const FeatureSource& source : kFeatureSources)
        if (leaf.*source.word >> source.bit & 1) features |= source.feature;
    // Both register sets must be enabled, hence the comparison with the whole mask: 0b111 passes,
    // while 0b011 leaves 0b010 and fails.
    if ((features & kVex256) && (platform::EnabledRegisterSets() & kSseAndVexRegisters) == kSseAndVexRegisters)
        features |= kVex256Registers;
    return features;
}

void CpuidQuery(uint32_t* words, uint32_t leaf, uint32_t subleaf) {
    const CpuidResult result = platform::Cpuid(leaf, subleaf);
    for (uint32_t word : {result.eax, result.ebx, result.ecx, result.edx}) *words++ = word;
}

}  // namespace

CpuFeatureBits DetectCpuFeatures() {
    // Threads that find 0 here together each detect and store the same bits, so no lock is needed.
    if (CpuFeaturesDetected == 0) CpuFeaturesDetected = ReadFeatures();
    return CpuFeaturesDetected & CpuFeatureMaskEnabled;
}

int GetCpuFeatures(CpuFeatureBits* features, uint32_t* info) {
    const CpuFeatureBits detected = DetectCpuFeatures();
    if (!features) return kErrorNullPointer;
    // The tag must be read before the result overwrites it.
    const bool chosenLeaf = *features == kCpuQueryTag;
    *features = detected;
    // The leaf and sub-leaf are passed by value, so they are read before CpuidQuery overwrites the
    // same words.
    if (info) CpuidQuery(info, chosenLeaf ? info[0] : kFeatureLeaf, chosenLeaf ? info[2] : 0);
    return kOk;
}

bool HasCpuFeature(CpuFeatureBits bits) { return (CpuFeaturesDetected & CpuFeatureMaskEnabled & bits) != 0; }

void SetCpuFeatureMask(CpuFeatureBits mask) { CpuFeatureMaskEnabled = mask; }

void AllowCpuType(int type) {
    if (type == kVex256CpuType) CpuTypeAllowed = true;
}

bool IsCpuTypeAllowed(int type) { return type != kVex256CpuType || CpuTypeAllowed; }

}  // namespace rescale
