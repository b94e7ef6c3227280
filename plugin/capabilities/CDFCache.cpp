#include "plugin/capabilities/CDFCache.h"

#include "interfaces/Attributes.h"
#include "plugin/TQSUnknown.h"

namespace plugin {
namespace {

Ref<ICDFCapability> CapabilityOf(CDF& format) {
    Ref<ICDFCapability> capability;
    Query(format, capability);
    Required(capability);
    return capability;
}

Ref<CDF> DuplicateOf(CDF& format) {
    Ref<CDF> duplicate = Ref<CDF>::Adopt(format.Duplicate());
    Required(duplicate);
    return duplicate;
}

Guid CodecFor(ICDFCapability& capability, CodecOperation_t operation) {
    using enum CodecOperation_t;
    Guid id;
    if (operation == Encode || operation == EncodeAlternate) capability.GetEncoderCodecId(&id);
    if (operation == Decode || operation == DecodeAlternate) capability.GetDecoderCodecId(&id);
    return id;
}

void MergeCodecIds(ICDFCapability& entry, CDF& format) {
    using enum CodecOperation_t;
    if (CodecFor(entry, Decode) == kNullGuid) entry.SetDecoderCodecId(CodecFor(*CapabilityOf(format), Decode));
    if (CodecFor(entry, Encode) == kNullGuid) entry.SetEncoderCodecId(CodecFor(*CapabilityOf(format), Encode));
}

TQSResult Deliver(ICDFCapability& entry, CDF** io) {
    Ref<CDF> format;
    const TQSResult result = Query(entry, format);
    if (Failed(result)) return result;
    if (!*io) {
        *io = DuplicateOf(Required(format)).Detach();
        return result;
    }
    // An object that keeps its old content would be delivered for ever.
    const TQSResult copied = Required(format).CopyTo(*io);
    return Failed(copied) ? copied : result;
}

}  // namespace

CDFCache::Key CDFCache::FormatKey(uint32_t compressionId, DF_SignalStandard_t standard) {
    return {false, MakeFormatKey(compressionId, standard), 0};
}

CDFCache::Key CDFCache::RasterKey(uint32_t compressionId, uint32_t codedWidth, uint32_t codedHeight) {
    return {true, compressionId, codedWidth << 16 | (codedHeight & 0xFFFF)};
}

std::optional<CDFCache::Key> CDFCache::KeyOf(CDF& format) {
    const uint32_t compressionId = GetOr(format, DFA_CompressionId);
    const DF_SignalStandard_t standard = GetOr(format, DFA_SignalStandard);
    if (standard != DF_SignalStandard_t::Custom) return FormatKey(compressionId, standard);

    uint32_t width = 0, height = 0;
    if (Get(format, DFA_CodedWidth, width) || Get(format, DFA_CodedHeight, height)) return std::nullopt;
    return RasterKey(compressionId, width, height);
}

TQSResult CDFCache::Add(CDF* format) {
    if (!format) return kTqsNullPointer;
    if (format->IsValid() != _tqsBool::True) return kTqsInvalidArgument;
    const std::optional<Key> key = KeyOf(*format);
    if (!key) return kTqsMissingAttribute;

    if (const auto found = entries_.find(*key); found != entries_.end()) {
        MergeCodecIds(*found->second, *format);
    } else {
        Append(*key, *format);
    }
    return kTqsOk;
}

void CDFCache::Append(const Key& key, CDF& format) {
    const Ref<ICDFCapability> entry = CapabilityOf(*DuplicateOf(format));
    entries_.emplace(key, entry);
    if (tail_) {
        tail_->SetNext(entry.get());
    } else {
        head_ = entry;
    }
    tail_ = entry;
    tail_->SetNext(nullptr);
}

TQSResult CDFCache::Enumerate(CDF** io) const {
    if (!io) return kTqsOk;
    if (entries_.empty()) return kTqsNoEntry;
    if (!*io || (*io)->IsValid() != _tqsBool::True) return Deliver(*head_, io);

    Ref<ICDFCapability> current, next;
    if (const TQSResult result = Query(**io, current); Failed(result)) return result;
    if (TQSResult result = Required(current).GetNext(next.Receive())) return result;
    // The last entry's successor was set to null, and a host may hand that back as a success.
    return next ? Deliver(*next, io) : kTqsNoEntry;
}

TQSResult CDFCache::DeliverEntry(const Key& key, CDF** io) const {
    const auto found = entries_.find(key);
    return found == entries_.end() ? kTqsNoEntry : Deliver(*found->second, io);
}

TQSResult CDFCache::Find(uint32_t compressionId, DF_SignalStandard_t standard, CDF** io) const {
    if (!io) return kTqsNullPointer;
    if (compressionId == 0 || standard == DF_SignalStandard_t::None || standard == DF_SignalStandard_t::Custom)
        return kTqsInvalidArgument;
    return DeliverEntry(FormatKey(compressionId, standard), io);
}

TQSResult CDFCache::FindByRaster(uint32_t compressionId, uint32_t codedWidth, uint32_t codedHeight, CDF** io) const {
    if (!io) return kTqsNullPointer;
    if (compressionId == 0) return kTqsInvalidArgument;
    return DeliverEntry(RasterKey(compressionId, codedWidth, codedHeight), io);
}

Guid CDFCache::CodecIdOf(const Key& key, CodecOperation_t operation) const {
    const auto found = entries_.find(key);
    return found == entries_.end() ? kNullGuid : CodecFor(*found->second, operation);
}

Guid CDFCache::GetCodecId(uint32_t compressionId, DF_SignalStandard_t standard, CodecOperation_t operation) const {
    return CodecIdOf(FormatKey(compressionId, standard), operation);
}

Guid CDFCache::GetCodecIdByRaster(uint32_t compressionId, uint32_t codedWidth, uint32_t codedHeight,
                                  CodecOperation_t operation) const {
    return CodecIdOf(RasterKey(compressionId, codedWidth, codedHeight), operation);
}

Guid CDFCache::GetCodecIdForFormat(CDF& format, CodecOperation_t operation) const {
    if (GetOr(format, DFA_SignalStandard) == DF_SignalStandard_t::None) return kNullGuid;
    const std::optional<Key> key = KeyOf(format);
    return key ? CodecIdOf(*key, operation) : kNullGuid;
}

CMResult NextCapability(const CDFCache& cache, CDF** io) {
    switch (cache.Enumerate(io)) {
        case kTqsOk: return kCmOk;
        case kTqsNoEntry: return kCmNoMoreCapabilities;
        default: return kCmBadArguments;
    }
}

TQSResult AddCapability(CDFCache& cache, CDF& format, const Guid& decoderId, const Guid& encoderId) {
    const Ref<ICDFCapability> capability = CapabilityOf(format);
    capability->SetDecoderCodecId(decoderId);
    capability->SetEncoderCodecId(encoderId);
    return cache.Add(&format);
}

}  // namespace plugin
