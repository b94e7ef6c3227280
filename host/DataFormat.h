// The host's compressed and uncompressed data formats.
#pragma once

#include "host/HostObject.h"
#include "interfaces/HostObjects.h"

namespace host {

// Valid once an edit has been completed, and while no other is open.
class DataFormat final : public AttributeObject<IDataFormat, IAttributeEdit, ICDFCapability> {
public:
    // A new format is invalid, and its compressed attribute is unset, until the first EndEdit.
    DataFormat(Environment& environment, bool compressed);

    IDataFormat* Duplicate() override;
    TQSResult CopyTo(IDataFormat* target) override;
    _tqsBool IsValid() override { return valid_ && !Refuses() ? _tqsBool::True : _tqsBool::False; }
    void HostSlot85() override {}
    void HostSlot86() override {}

    // A flag and not a count: one EndEdit makes the format valid again, however many edits were
    // begun.
    void BeginEdit() override { valid_ = false; }
    void EndEdit() override;

    TQSResult SetNext(ICDFCapability* next) override;
    TQSResult GetNext(ICDFCapability** next) override;
    TQSResult SetEncoderCodecId(Guid id) override { return Assign(encoderId_, id); }
    TQSResult GetEncoderCodecId(Guid* id) override { return Assign(*id, encoderId_); }
    TQSResult SetDecoderCodecId(Guid id) override { return Assign(decoderId_, id); }
    TQSResult GetDecoderCodecId(Guid* id) override { return Assign(*id, decoderId_); }

private:
    // Serves setters and getters alike: a setter passes the member as the target, a getter the
    // caller's variable. It can be const because it writes only through the reference.
    TQSResult Assign(Guid& target, const Guid& value) const;
    void CopyFrom(const DataFormat& source);

    bool compressed_;
    bool valid_ = false;
    Guid encoderId_;
    Guid decoderId_;
    // Copies take over this link, so a duplicate leads on to the same next capability.
    Ref<ICDFCapability> next_;
};

}  // namespace host
