#include "plugin/ClassFactory.h"

#include <new>

namespace plugin {

TQSResult CTQSClassFactory::CreateInstance(ITQSUnknown* host, ITQSUnknown* outer, const Guid& interfaceId, void** out) {
    if (!creator_) return kTqsUnexpected;
    if (!host || !out) return kTqsInvalidArgument;
    *out = nullptr;
    // Every other interface delegates to the outer object, which could then never release the inner one.
    if (outer && interfaceId != ITQSUnknown::kId) return kTqsNoAggregation;
    return creator_(host, outer, interfaceId, out);
}

TQSResult CreateClassFactory(InstanceCreator creator, const Guid& interfaceId, void** out) {
    if (!creator || !out) return kTqsInvalidArgument;
    *out = nullptr;
    auto* factory = new (std::nothrow) CTQSClassFactory(creator);
    return factory ? factory->InitializeAndQuery(nullptr, interfaceId, out) : kTqsOutOfMemory;
}

}  // namespace plugin
