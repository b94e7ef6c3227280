// The base of every object that the module hands to the host: reference counting, aggregation, and the count of live
// objects that decides whether the module may be unloaded.
#pragma once

#include <atomic>
#include <cstdint>

#include "interfaces/Ref.h"

namespace plugin {

uint32_t GetLiveObjectCount();

// Born with a count of 0. References may be added and dropped on any thread.
class CTQSUnknown {
public:
    // With an `outer` object, the identity and lifetime seen through the exposed interfaces are that object's.
    explicit CTQSUnknown(ITQSUnknown* outer = nullptr);
    virtual ~CTQSUnknown();
    CTQSUnknown(const CTQSUnknown&) = delete;
    CTQSUnknown& operator=(const CTQSUnknown&) = delete;

    virtual TQSResult InitializeInstance(ITQSUnknown* /*host*/) { return kTqsOk; }
    virtual TQSResult NondelegatingQueryInterface(const Guid& interfaceId, void** out);
    uint32_t NondelegatingAddRef() { return ++references_; }
    uint32_t NondelegatingRelease();

    // Initialises a new object and hands out one of its interfaces. The object destroys itself when either fails.
    TQSResult InitializeAndQuery(ITQSUnknown* host, const Guid& interfaceId, void** out);

protected:
    // The last call before destruction, while the object is still whole.
    virtual void FinalRelease() {}
    virtual void DeleteThis() { delete this; }

    ITQSUnknown& Outer() const { return outer_; }

private:
    // The object's own identity, which an aggregating object holds.
    class PrivateUnknown final : public ITQSUnknown {
    public:
        explicit PrivateUnknown(CTQSUnknown& owner) : owner_(owner) {}

        TQSResult QueryInterface(const Guid& interfaceId, void** out) override {
            return owner_.NondelegatingQueryInterface(interfaceId, out);
        }
        uint32_t AddRef() override { return owner_.NondelegatingAddRef(); }
        uint32_t Release() override { return owner_.NondelegatingRelease(); }

    private:
        CTQSUnknown& owner_;
    };

    std::atomic<uint32_t> references_ = 0;
    PrivateUnknown privateUnknown_{*this};
    ITQSUnknown& outer_;
};

// Adds `Interface` to those that the framework object `Base` answers for.
template <typename Interface, typename Base>
class Exposes : public Interface, public Base {
public:
    using Base::Base;

    TQSResult QueryInterface(const Guid& interfaceId, void** out) override {
        return Base::Outer().QueryInterface(interfaceId, out);
    }
    uint32_t AddRef() override { return Base::Outer().AddRef(); }
    uint32_t Release() override { return Base::Outer().Release(); }

    TQSResult NondelegatingQueryInterface(const Guid& interfaceId, void** out) override {
        if (!out || interfaceId != Interface::kId) return Base::NondelegatingQueryInterface(interfaceId, out);
        *out = static_cast<Interface*>(this);
        AddRef();
        return kTqsOk;
    }
};

// A failed host call, on its way to the entry point that turns it back into a code.
struct FrameworkError {
    TQSResult result;
};

inline void ThrowIfFailed(TQSResult result) {
    if (Failed(result)) throw FrameworkError{result};
}

// The object behind a reference that the host claims to have handed out.
template <typename Interface>
Interface& Required(const Ref<Interface>& reference) {
    if (!reference) throw FrameworkError{kTqsNullPointer};
    return *reference;
}

// Runs `body`, which returns a framework result, so that no exception reaches the host.
template <typename Body>
TQSResult CatchAll(Body body) noexcept {
    try {
        return body();
    } catch (const FrameworkError& error) {
        return error.result;
    } catch (...) {
        return kTqsUnexpected;
    }
}

}  // namespace plugin
