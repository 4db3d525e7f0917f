/*
 * Implements TDrkCanvas with Qt painting. PainterCanvas draws with a painter it borrows, on a
 * single page. QtPaintCanvas owns its painter through the OwnedPainter base, begins it on a paged
 * device and adds page breaks and the final end, throwing its failure message when Qt reports
 * failure. PdfCanvas and PrinterCanvas choose resolution, page size, scale and message, and the
 * factories at the end set up the devices.
 */
#include "framework/report/drk_qt_canvas.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <stdexcept>

#include "framework/report/drk.h"

namespace plenvu {
namespace {

// Converts UTF-8 with an explicit length, so the view needs no terminating null.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
// Splits 0xRRGGBB into its three channels.
QColor Rgb(std::uint32_t c) { return QColor(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)); }

// Draws with a painter that is already drawing on its device: one page.
class PainterCanvas : public TDrkCanvas {
 public:
  PainterCanvas(QPainter& painter, QPaintDevice& device, int dpiX, int dpiY, int pageWidth, int pageHeight)
      : painter_(painter), device_(device), dpiX_(dpiX), dpiY_(dpiY), pageWidth_(pageWidth), pageHeight_(pageHeight) {}

  int DpiX() const override { return dpiX_; }
  int DpiY() const override { return dpiY_; }
  int PageWidth() const override { return pageWidth_; }
  int PageHeight() const override { return pageHeight_; }

  // Point sizes below 1 become 1; the colour becomes the pen, which is what text is drawn with.
  void SetFont(const TDrkFont& f) override {
    QFont font(Q(f.name));
    font.setPointSize(std::max(1, f.size));
    font.setBold(f.style & fsBold);
    font.setItalic(f.style & fsItalic);
    font.setUnderline(f.style & fsUnderline);
    font.setStrikeOut(f.style & fsStrikeOut);
    painter_.setFont(font);
    painter_.setPen(Rgb(f.color));
  }
  int TextWidth(std::string_view text) override {
    return QFontMetrics(painter_.font(), &device_).horizontalAdvance(Q(text));
  }
  // Every text gets the font's full line height, whatever its content.
  int TextHeight(std::string_view) override { return QFontMetrics(painter_.font(), &device_).height(); }
  int TextAscent() override { return QFontMetrics(painter_.font(), &device_).ascent(); }
  // Qt places text by its baseline, so the ascent is added to make y the top of the line.
  void Text(int x, int y, std::string_view text) override {
    painter_.drawText(QPoint(x, y + QFontMetrics(painter_.font(), &device_).ascent()), Q(text));
  }
  void FillRect(const TDrkRect& r, std::uint32_t color) override {
    painter_.fillRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), Rgb(color));
  }
  // The frame pen is black with square caps; the text pen is put back afterwards so the font
  // colour survives.
  void Line(int x1, int y1, int x2, int y2, int penWidth) override {
    const QPen text = painter_.pen();
    painter_.setPen(QPen(Qt::black, penWidth, Qt::SolidLine, Qt::SquareCap));
    painter_.drawLine(x1, y1, x2, y2);
    painter_.setPen(text);
  }
  // A borrowed painter on one page has no pages to add and nothing to end.
  void NewPage() override {}
  void Finish() override {}

 protected:
  QPainter& painter_;
  QPaintDevice& device_;

 private:
  int dpiX_, dpiY_, pageWidth_, pageHeight_;
};

// Listed as the first base so the painter exists before PainterCanvas stores a reference to it.
struct OwnedPainter {
  QPainter painter;
};

// A document of pages that the canvas begins and ends itself.
class QtPaintCanvas : private OwnedPainter, public PainterCanvas {
 public:
  // `owned` is the device when the canvas owns it (PDF, default printer).
  QtPaintCanvas(QPagedPaintDevice& device, std::unique_ptr<QPagedPaintDevice> owned, int dpiX, int dpiY,
                int pageWidth, int pageHeight, double scale, std::string failure)
      : PainterCanvas(OwnedPainter::painter, device, dpiX, dpiY, pageWidth, pageHeight),
        pages_(device),
        owned_(std::move(owned)),
        failure_(std::move(failure)) {
    // The scale applies to everything drawn afterwards, so the layout keeps its own pixel numbers.
    if (!painter_.begin(&device)) throw std::runtime_error(failure_);
    painter_.scale(scale, scale);
  }
  // The body ends the painter before owned_ is destroyed, so the device outlives its painter.
  ~QtPaintCanvas() override {
    if (painter_.isActive()) painter_.end();
  }

  void NewPage() override {
    if (!pages_.newPage()) throw std::runtime_error(failure_);
  }
  void Finish() override {
    if (!painter_.end()) Fail();
  }

 protected:
  // Virtual so a printer can abort its job before the throw.
  virtual void Fail() { throw std::runtime_error(failure_); }

 private:
  QPagedPaintDevice& pages_;
  std::unique_ptr<QPagedPaintDevice> owned_;
  std::string failure_;
};

class PdfCanvas : public QtPaintCanvas {
 public:
  // At 96 dpi the layout is 806 pixels wide; scaled by 25/25.4 it covers about 793 pixels, the
  // width of 21 cm at that resolution.
  PdfCanvas(QPdfWriter& device, std::unique_ptr<QPdfWriter> writer, const std::string& path, int dpi,
            TPagePixels page)
      : QtPaintCanvas(device, std::move(writer), dpi, dpi, page.width, page.height, 25.0 / 25.4,
                      "Nie mogę zapisać pliku PDF \"" + path + "\""),
        path_(path) {}
  void Finish() override {
    QtPaintCanvas::Finish();
    // A file that is missing or empty after ending counts as a failure even when the painter ended
    // well.
    if (!QFile::exists(Q(path_)) || QFile(Q(path_)).size() == 0) Fail();
  }

 private:
  std::string path_;
};

class PrinterCanvas : public QtPaintCanvas {
 public:
  // Resolution and page size come from the printer as set up, drawn at scale 1.
  PrinterCanvas(QPrinter& printer, std::unique_ptr<QPrinter> owned)
      : QtPaintCanvas(printer, std::move(owned), printer.resolution(), printer.resolution(), printer.width(),
                      printer.height(), 1.0, "Drukowanie raportu nie powiodło się"),
        printer_(printer) {}

 protected:
  // Aborts the print job before throwing the failure message.
  void Fail() override {
    printer_.abort();
    QtPaintCanvas::Fail();
  }

 private:
  QPrinter& printer_;
};

}  // namespace

// Uses the logical resolution and the size of the painter's own device.
std::unique_ptr<TDrkCanvas> MakePainterCanvas(QPainter& painter) {
  QPaintDevice& device = *painter.device();
  return std::make_unique<PainterCanvas>(painter, device, device.logicalDpiX(), device.logicalDpiY(), device.width(),
                                         device.height());
}

std::unique_ptr<TDrkCanvas> MakePdfCanvas(const std::string& path, bool landscape, int dpi) {
  auto writer = std::make_unique<QPdfWriter>(Q(path));
  writer->setPageSize(QPageSize(QPageSize::A4));
  writer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  // Zero margins let the page pixels cover the whole sheet.
  writer->setPageMargins(QMarginsF(0, 0, 0, 0));
  writer->setResolution(dpi);
  writer->setCreator(QStringLiteral("Plenvu"));
  // The reference is taken before the writer moves into the canvas that owns it.
  QPdfWriter& device = *writer;
  return std::make_unique<PdfCanvas>(device, std::move(writer), path, dpi, PdfPagePixels(dpi, dpi, landscape));
}

std::unique_ptr<TDrkCanvas> MakePrinterCanvas(QPrinter& printer) {
  // No owned device: the caller keeps the printer.
  return std::make_unique<PrinterCanvas>(printer, nullptr);
}

std::unique_ptr<TDrkCanvas> MakeDefaultPrinterCanvas() {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) throw std::runtime_error("Brak drukarki domyślnej");
  auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  QPrinter& ref = *printer;
  return std::make_unique<PrinterCanvas>(ref, std::move(printer));
}

}  // namespace plenvu
