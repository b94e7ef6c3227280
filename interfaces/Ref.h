// An owned reference to a counted object.
#pragma once

#include <utility>

#include "interfaces/Framework.h"

template <typename Interface>
class Ref {
public:
    Ref() = default;
    Ref(const Ref& other) : object_(other.object_) {
        if (object_) object_->AddRef();
    }
    Ref(Ref&& other) noexcept : object_(other.Detach()) {}
    Ref& operator=(Ref other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~Ref() { Reset(); }

    // Takes over a reference that the caller holds.
    static Ref Adopt(Interface* object) {
        Ref ref;
        ref.object_ = object;
        return ref;
    }

    // Adds a reference of its own.
    static Ref Share(Interface* object) {
        if (object) object->AddRef();
        return Adopt(object);
    }

    explicit operator bool() const { return object_ != nullptr; }
    Interface* get() const { return object_; }
    Interface* operator->() const { return object_; }
    Interface& operator*() const { return *object_; }

    // Hands the reference to the caller.
    Interface* Detach() { return std::exchange(object_, nullptr); }

    void Reset() {
        if (object_) Detach()->Release();
    }

    // The out-parameter of a call that hands out a reference. What was held is released first.
    Interface** Receive() {
        Reset();
        return &object_;
    }

private:
    Interface* object_ = nullptr;
};

// Runs `call(void** out)` and keeps whatever it hands out.
template <typename Interface, typename Call>
TQSResult ReceiveFrom(Ref<Interface>& out, Call call) {
    out.Reset();
    void* object = nullptr;
    const TQSResult result = call(&object);
    out = Ref<Interface>::Adopt(static_cast<Interface*>(object));
    return result;
}

template <typename Interface>
TQSResult Query(ITQSUnknown& object, Ref<Interface>& out) {
    return ReceiveFrom(out, [&](void** raw) { return object.QueryInterface(Interface::kId, raw); });
}

template <typename Interface>
TQSResult Create(ITQSComponentFactory& factory, Ref<Interface>& out, const Guid& classId = Interface::kClassId) {
    return ReceiveFrom(out, [&](void** raw) { return factory.CreateInstance(classId, nullptr, Interface::kId, raw); });
}
