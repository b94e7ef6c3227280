// The line-matched transmogrifier, for coded lines as wide as the host's: it moves the picture up or down to where the
// line numbers of the two formats put it, and paints black what that leaves uncovered.
#pragma once

#include "conversion/raster/LinePlans.h"
#include "conversion/raster/Transmogrifier.h"

namespace conversion {

class CLMTransmogrifier : public CTransmogrifier {
protected:
    // Follows `plan`, through a window into the host's memory where the picture fits and else through the work buffer.
    CMResult ChooseLinePlan(const LinePlan& plan);

private:
    CMResult ChooseRoutines() final;

    // For a raster of the signal standard whose geometry, resolution and field order have been accepted.
    virtual CMResult ChoosePlacement(const LinePlanPair& plans);

    bool FitsAsWindow() const;
    CMResult WindowToCodec();
    CMResult WindowFromCodec() const;
    CMResult PaddedToCodec();
    CMResult PaddedFromCodec() const;

    // The host's lines of a region that take part in the picture, and the place of codec line 0 among them.
    struct Placement {
        LineRun lines;
        int top;
        LineRun unused;
    };
    Placement Place(const LineRun& hostLines, int region) const;

    LinePlan plan_{};
    RasterLayout codecLayout_;
};

}  // namespace conversion
