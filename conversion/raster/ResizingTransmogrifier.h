// The transmogrifier of standard-definition rasters, whose coded picture is one field of narrower 8-bit lines.
// Encoding takes one field of the host's raster; decoding writes the picture into both.
#pragma once

#include "conversion/raster/FieldPlans.h"
#include "conversion/raster/LMTransmogrifier.h"
#include "conversion/raster/LineResizer.h"

namespace conversion {

// Both transforms return `kCmNoTransmogrifier` without formats, and for a coded size that has no plan.
class CResizingTransmogrifier final : public CLMTransmogrifier {
public:
    CMResult TransformToCodec(BufferDescriptor& host, BufferDescriptor& internal) override;
    CMResult TransformFromCodec(BufferDescriptor& internal, BufferDescriptor& host) override;

private:
    CMResult ChoosePlacement(const LinePlanPair& linePlans) override;
    CMResult ChooseFieldPlans(const FieldPlanPair& plans);

    CMResult PrepareCodecBuffer();
    CMResult FieldToCodec();
    CMResult FieldsFromCodec() const;

    int HostFieldCount() const;
    LineRun HostField(int field) const;

    const FieldPlanPair* plans_ = nullptr;
    RasterLayout pictureLayout_;
    LineResizer resizer_;
};

}  // namespace conversion
