// Between the module's format records and the attributes of the host's data-format objects.
#pragma once

#include "common/FormatRecords.h"
#include "interfaces/Attributes.h"
#include "interfaces/HostObjects.h"
#include "interfaces/Ref.h"

namespace plugin {

// Lets `write` set the attributes of `format` inside an edit. False when the object cannot be edited.
template <typename Write>
bool EditAttributes(IDataFormat& format, Write write) {
    Ref<IAttributeEdit> edit;
    if (Failed(Query(format, edit)) || !edit) return false;
    edit->BeginEdit();
    write();
    edit->EndEdit();
    return true;
}

// Together, these two publish a row, except for its maximum frame size and picture-state size.
void WriteFormatIdentity(CDF& format, const CompInfo_t& row);
void WriteFormatDetails(CDF& format, const CompInfo_t& row);

// Passes on the code of the first read that fails.
CMResult ReadUncompressedFormat(UDF& format, UncompressedFormatParams_t& params);

// `row` gives the size of a raster that no signal standard fixes.
void WriteUncompressedFormat(UDF& format, const UncompressedFormatParams_t& params, const CompInfo_t& row);

}  // namespace plugin
