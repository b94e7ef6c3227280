// The compressed formats on offer, one host object each, linked into the list that the host walks.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "interfaces/HostObjects.h"
#include "interfaces/Ref.h"

namespace plugin {

// Signal-standard codes stay below 2048, so the two parts do not overlap.
constexpr uint32_t MakeFormatKey(uint32_t compressionId, DF_SignalStandard_t standard) {
    return compressionId << 11 | CodeOf(standard);
}

// An operation that delivers an entry duplicates it into a null `*io`, and otherwise copies it into the caller's
// object. A host call that claims success without handing out an object throws `FrameworkError`.
class CDFCache {
public:
    // Files a duplicate of `format`. A format that is already there only gains the codec ids that it lacks.
    TQSResult Add(CDF* format);

    // Delivers the entry after `*io`, or the first one when `*io` is null or holds no format yet. After the last entry
    // it answers what the host answers for its successor, and kTqsNoEntry when the host hands out none.
    TQSResult Enumerate(CDF** io) const;

    // A format of a custom signal standard is known by its coded size instead.
    TQSResult Find(uint32_t compressionId, DF_SignalStandard_t standard, CDF** io) const;
    TQSResult FindByRaster(uint32_t compressionId, uint32_t codedWidth, uint32_t codedHeight, CDF** io) const;

    // The codec that performs `operation` on a format, or the null GUID.
    Guid GetCodecId(uint32_t compressionId, DF_SignalStandard_t standard, CodecOperation_t operation) const;
    Guid GetCodecIdByRaster(uint32_t compressionId, uint32_t codedWidth, uint32_t codedHeight,
                            CodecOperation_t operation) const;
    Guid GetCodecIdForFormat(CDF& format, CodecOperation_t operation) const;

    uint32_t GetEntryCount() const { return static_cast<uint32_t>(entries_.size()); }

private:
    struct Key {
        bool byRaster;
        uint32_t format;
        uint32_t size;

        auto operator<=>(const Key&) const = default;  // NOLINT(modernize-use-nullptr): a false alarm
    };

    static Key FormatKey(uint32_t compressionId, DF_SignalStandard_t standard);
    static Key RasterKey(uint32_t compressionId, uint32_t codedWidth, uint32_t codedHeight);
    static std::optional<Key> KeyOf(CDF& format);

    void Append(const Key& key, CDF& format);
    TQSResult DeliverEntry(const Key& key, CDF** io) const;
    Guid CodecIdOf(const Key& key, CodecOperation_t operation) const;

    std::map<Key, Ref<ICDFCapability>> entries_;
    Ref<ICDFCapability> head_;
    Ref<ICDFCapability> tail_;
};

// One step of the host's walk, answered as `ICodec::GetCapabilities` does.
CMResult NextCapability(const CDFCache& cache, CDF** io);

// Marks `format` with the codecs that handle it and files it.
TQSResult AddCapability(CDFCache& cache, CDF& format, const Guid& decoderId, const Guid& encoderId);

}  // namespace plugin
