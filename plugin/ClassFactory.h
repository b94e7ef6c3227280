// The factory through which the host creates instances of one component class.
#pragma once

#include "plugin/TQSUnknown.h"

namespace plugin {

using InstanceCreator = TQSResult (*)(ITQSUnknown* host, ITQSUnknown* outer, const Guid& interfaceId, void** out);

class CTQSClassFactory final : public Exposes<ITQSClassFactory, CTQSUnknown> {
public:
    explicit CTQSClassFactory(InstanceCreator creator) : creator_(creator) {}

    TQSResult CreateInstance(ITQSUnknown* host, ITQSUnknown* outer, const Guid& interfaceId, void** out) override;

private:
    InstanceCreator creator_;
};

// Hands out an interface of a new factory.
TQSResult CreateClassFactory(InstanceCreator creator, const Guid& interfaceId, void** out);

}  // namespace plugin
