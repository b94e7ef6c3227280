/*
 * Holds a format's attributes, codec identifiers and link to the next capability, and copies them
 * as one. The public calls that return a result or a new object ask Refuses() first and change
 * nothing if it says so. Duplicate and CopyTo both rely on CopyFrom, so a new field has to be
 * added there.
 */
#include "host/DataFormat.h"

#include "interfaces/Attributes.h"

namespace host {

DataFormat::DataFormat(Environment& environment, bool compressed)
    : AttributeObject(environment), compressed_(compressed) {}

void DataFormat::EndEdit() {
    SetValue(DFA_Compressed.id, compressed_ ? _tqsBool::True : _tqsBool::False);
    valid_ = true;
}

void DataFormat::CopyFrom(const DataFormat& source) {
    CopyAttributesFrom(source);
    compressed_ = source.compressed_;
    valid_ = source.valid_;
    encoderId_ = source.encoderId_;
    decoderId_ = source.decoderId_;
    next_ = source.next_;
}

IDataFormat* DataFormat::Duplicate() {
    if (Refuses()) return nullptr;
    Ref<DataFormat> duplicate = Make<DataFormat>(GetEnvironment(), compressed_);
    duplicate->CopyFrom(*this);
    return duplicate.Detach();
}

TQSResult DataFormat::CopyTo(IDataFormat* target) {
    if (Refuses()) return kTqsFailure;
    // The cast is unchecked: the target must be a DataFormat of this host.
    static_cast<DataFormat*>(target)->CopyFrom(*this);
    return kTqsOk;
}

TQSResult DataFormat::SetNext(ICDFCapability* next) {
    if (Refuses()) return kTqsFailure;
    next_ = Ref<ICDFCapability>::Share(next);
    return kTqsOk;
}

TQSResult DataFormat::GetNext(ICDFCapability** next) {
    if (Refuses()) return kTqsFailure;
    *next = Ref<ICDFCapability>(next_).Detach();
    // At the end of the list `*next` is null, and the environment decides whether that counts as
    // success.
    return *next || GetEnvironment().endsListsWithNothing ? kTqsOk : kTqsNoEntry;
}

TQSResult DataFormat::Assign(Guid& target, const Guid& value) const {
    if (Refuses()) return kTqsFailure;
    target = value;
    return kTqsOk;
}

}  // namespace host
