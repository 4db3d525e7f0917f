#pragma once

#include <memory>
#include <string>

#include "framework/report/drk_canvas.h"

class QPainter;
class QPrinter;

namespace plenvu {

// Draws with a painter that is drawing now (a widget's paint event); the
// caller keeps it drawing while the canvas lives.
std::unique_ptr<TDrkCanvas> MakePainterCanvas(QPainter& painter);

// The screen-like resolution the PDF reports are laid out at.
constexpr int kPdfDpi = 96;

// An A4 PDF file. The layout counts 25 mm to the inch, so the drawing is
// scaled by 25/25.4 to make the page exactly A4 and its millimetres true.
// Throws std::runtime_error when the file cannot be created.
std::unique_ptr<TDrkCanvas> MakePdfCanvas(const std::string& path, bool landscape, int dpi = kPdfDpi);
// A printer set up by the caller, which keeps it alive while the canvas lives.
std::unique_ptr<TDrkCanvas> MakePrinterCanvas(QPrinter& printer);
// The system's default printer in its own orientation; throws when there is none.
std::unique_ptr<TDrkCanvas> MakeDefaultPrinterCanvas();

}  // namespace plenvu
