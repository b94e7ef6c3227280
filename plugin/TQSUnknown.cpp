/*
 * Implements counting, identity and first initialisation for host-visible objects. An object
 * without an outer one uses its private identity as its outer, so exposed interfaces delegate the
 * same way in both cases.
 */
#include "plugin/TQSUnknown.h"

namespace plugin {
namespace {

std::atomic<uint32_t> liveObjects = 0;

}  // namespace

uint32_t GetLiveObjectCount() { return liveObjects; }

CTQSUnknown::CTQSUnknown(ITQSUnknown* outer) : outer_(outer ? *outer : privateUnknown_) { ++liveObjects; }

CTQSUnknown::~CTQSUnknown() { --liveObjects; }

TQSResult CTQSUnknown::NondelegatingQueryInterface(const Guid& interfaceId, void** out) {
    if (!out) return kTqsInvalidArgument;
    *out = nullptr;
    if (interfaceId != ITQSUnknown::kId) return kTqsNoInterface;
    *out = &privateUnknown_;
    NondelegatingAddRef();
    return kTqsOk;
}

uint32_t CTQSUnknown::NondelegatingRelease() {
    const uint32_t remaining = --references_;
    if (remaining == 0) {
        FinalRelease();
        DeleteThis();
    }
    return remaining;
}

TQSResult CTQSUnknown::InitializeAndQuery(ITQSUnknown* host, const Guid& interfaceId, void** out) {
    // Raises the count from 0 to 1, so that references taken and dropped during initialisation
    // cannot delete the object. Its release on return destroys the object unless the query added a
    // reference.
    const auto keepAlive = Ref<ITQSUnknown>::Share(&privateUnknown_);
    const TQSResult result = CatchAll([&] { return InitializeInstance(host); });
    return Failed(result) ? result : NondelegatingQueryInterface(interfaceId, out);
}

}  // namespace plugin
