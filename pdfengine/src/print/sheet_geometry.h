#pragma once
// A printer's sheet in PDF points: its size and the printable area within it.

namespace papyrion::pdf {

struct SheetGeometry {
    double width = 612;
    double height = 792;
    double left = 0;  // margins
    double bottom = 0;
    double right = 0;
    double top = 0;
    double PrintableWidth() const { return width - left - right; }
    double PrintableHeight() const { return height - bottom - top; }
};

}  // namespace papyrion::pdf
