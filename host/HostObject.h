// What all objects of the stand-in host share: strict reference counting and strictly typed attributes.
#pragma once

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "interfaces/ICMUnknown.h"
#include "interfaces/Ref.h"

namespace host {

// What a call answers that the environment refuses.
inline constexpr CMResult kCmRefusedByHost = 999;

// One per host.
struct Environment {
    std::atomic<int> liveObjects = 0;

    // Asked before every host call that can fail, so that a plug-in's error paths can be driven.
    std::function<bool()> refusesCall;

    bool Refuses() const { return refusesCall && refusesCall(); }

    // Some hosts answer success, and hand out nothing, when asked for the entry after the last one.
    bool endsListsWithNothing = false;
};

// Implements `ITQSUnknown` for an object with the given interfaces; `Primary` also serves as its identity.
template <typename Primary, typename... Others>
class HostObject : public Primary, public Others... {
public:
    explicit HostObject(Environment& environment) : environment_(environment) { ++environment_.liveObjects; }
    virtual ~HostObject() { --environment_.liveObjects; }

    TQSResult QueryInterface(const Guid& interfaceId, void** out) final {
        *out = nullptr;
        if (Refuses()) return kTqsFailure;
        if (interfaceId == ITQSUnknown::kId || interfaceId == Primary::kId) *out = static_cast<Primary*>(this);
        ((interfaceId == Others::kId ? void(*out = static_cast<Others*>(this)) : void()), ...);
        if (!*out) return kTqsNoInterface;
        AddRef();
        return kTqsOk;
    }

    uint32_t AddRef() final { return ++references_; }

    [[gnu::noinline]] uint32_t Release() final {
        const uint32_t remaining = --references_;
        if (remaining == 0) delete this;
        return remaining;
    }

    uint32_t References() const { return references_; }

protected:
    bool Refuses() const { return environment_.Refuses(); }
    Environment& GetEnvironment() const { return environment_; }

private:
    Environment& environment_;
    std::atomic<uint32_t> references_ = 1;
};

template <typename Object, typename... Args>
Ref<Object> Make(Args&&... args) {
    return Ref<Object>::Adopt(new Object(std::forward<Args>(args)...));
}

// A host object with attributes. An attribute keeps the type of its first value, and reading a missing one is an error.
template <typename Interface, typename... Others>
class AttributeObject : public HostObject<TypedSlots<AttributeObject<Interface, Others...>, Interface>, Others...> {
public:
    using AttributeObject::HostObject::HostObject;

    template <typename T>
    CMResult SetValue(const Guid& id, T value) {
        if (this->Refuses()) return kCmRefusedByHost;
        const auto [slot, isNew] = attributes_.try_emplace(id, value);
        return isNew ? kCmOk : Access<T>(slot->second, [&](T& stored) { stored = std::move(value); });
    }

    template <typename T>
    CMResult GetValue(const Guid& id, T* value) {
        if (this->Refuses()) return kCmRefusedByHost;
        const auto slot = attributes_.find(id);
        if (slot == attributes_.end()) return kCmParameterNotRegistered;
        return Access<T>(slot->second, [&](const T& stored) { *value = stored; });
    }

    CMResult SetText(const Guid& id, const char* text, uint32_t size) final {
        const std::string whole(text, size);
        return SetValue(id, whole.substr(0, whole.find('\0')));
    }

    CMResult GetText(const Guid& id, char* text, uint32_t* size) final {
        std::string value;
        if (CMResult result = GetValue(id, &value)) return result;
        if (value.size() >= *size) return kCmTextDoesNotFit;
        *size = static_cast<uint32_t>(value.copy(text, value.size()));
        text[*size] = '\0';
        return kCmOk;
    }

    size_t AttributeCount() const { return attributes_.size(); }

protected:
    void CopyAttributesFrom(const AttributeObject& source) { attributes_ = source.attributes_; }

private:
    template <typename T, typename Use>
    static CMResult Access(std::any& slot, Use use) {
        T* stored = std::any_cast<T>(&slot);
        if (!stored) return kCmParameterTypeMismatch;
        use(*stored);
        return kCmOk;
    }

    std::map<Guid, std::any> attributes_;
};

}  // namespace host
