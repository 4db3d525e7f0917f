/*
 * Turns a histogram readout into two white images, the level histogram and the cumulative curve,
 * which two bordered panels paint when asked, and moves two black markers that show mean
 * brightness and saturation. The constructor builds the panels and markers and hooks their
 * painting to the stored images. Draw remakes both images at the panels' current sizes and asks
 * for a repaint, so the paint hooks only copy pixels and must be preceded by a Draw to show
 * anything.
 */
#include "editor/tools/histogram_panel.h"

#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "framework/controls/border_panel.h"
#include "framework/controls/gdi_paint.h"

namespace plenvu {

namespace {

// With the default rounding mode, nearbyint rounds halves to even, so 2.5 gives 2.
int Round(double v) { return int(std::nearbyint(v)); }

QImage WhiteImage(int width, int height) {
  // Sizes below 1 are raised to 1, so a zero-sized panel still gets a usable image.
  QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// A white track with a black marker whose left edge shows a percentage / 2.
QWidget* Marker(QWidget* parent, const char* label, const char* name, const char* track, int left, int top) {
  auto* caption = new QLabel(label, parent);
  caption->setGeometry(left, top - 3, 10, 14);
  auto* outer = new QWidget(parent);
  outer->setObjectName(track);
  outer->setGeometry(left + 12, top, 52, 8);
  outer->setAutoFillBackground(true);
  QPalette pal = outer->palette();
  pal.setColor(QPalette::Window, Qt::white);
  outer->setPalette(pal);
  auto* marker = new QWidget(outer);
  marker->setObjectName(name);
  marker->setGeometry(-1, 0, 3, 8);
  marker->setAutoFillBackground(true);
  pal.setColor(QPalette::Window, Qt::black);
  marker->setPalette(pal);
  return outer;
}

}  // namespace

QImage HistogramImage(const HistogramReadout& r, int width, int height) {
  QImage image = WhiteImage(width, height);
  const int peak = *std::max_element(r.bins.begin(), r.bins.end());
  if (peak <= 0) return image;  // nothing measured: an empty white panel
  // The peak bin reaches the top and bin 255 lands on the right edge: with height 110 and a peak
  // of 2200, ys is 0.05, so a bin of 1100 is drawn at y 55.
  const double ys = double(height) / peak, xs = double(width) / 255;
  QPainter p(&image);
  QPoint from(0, height - Round(r.bins[0] * ys));
  for (int i = 1; i < 256; ++i) {
    const QPoint to(Round(i * xs), height - Round(r.bins[i] * ys));
    GdiLine(p, from.x(), from.y(), to.x(), to.y(), Qt::black);
    from = to;
  }
  return image;
}

QImage CumulativeImage(const HistogramReadout& r, int width, int height) {
  QImage image = WhiteImage(width, height);
  // Both axes map 0..255 to the image, so the curve is read as a level-to-level mapping.
  const double xs = double(width) / 255, ys = double(height) / 255;
  QPainter p(&image);
  // The grey diagonal marks where the cumulative value equals its level; segments drawn below it
  // are red, the rest blue.
  GdiLine(p, 0, height, width, 0, QColor(192, 192, 192));
  QPoint from(0, height);
  for (int i = 1; i < 256; ++i) {
    const QPoint to(Round(i * xs), height - Round(r.cumulative[i] * ys));
    GdiLine(p, from.x(), from.y(), to.x(), to.y(), r.cumulative[i] < i ? Qt::red : Qt::blue);
    from = to;
  }
  return image;
}

QString MeanHint(const QString& prefix, double percent) {
  return prefix + QString::number(Round(percent)) + "%";
}

HistogramPanel::HistogramPanel(QWidget* page, QWidget* markers, int markersTop) {
  const auto border = [page](const char* name, int l, int t, int w, int h) {
    auto* panel = new TQelBorderPanel(page);
    panel->setObjectName(name);
    panel->setGeometry(l, t, w, h);
    return panel;
  };
  panelHist = border("panelHist", 6, 2, 130, 110);
  PanelLUT = border("PanelLUT", 140, 2, 64, 64);
  // The hooks capture this, so the panels draw whatever the last Draw stored.
  panelHist->OnQelBorderPaint = [this](QObject*, QPainter& p) { p.drawImage(0, 0, imHist_); };
  PanelLUT->OnQelBorderPaint = [this](QObject*, QPainter& p) { p.drawImage(0, 0, imLut_); };
  PanelpV = Marker(markers, "V", "PanelV", "PanelpV", 6, markersTop);
  PanelpS = Marker(markers, "S", "PanelS", "PanelpS", 110, markersTop);
  // The markers are found by the names Marker gave them inside each track.
  PanelV = PanelpV->findChild<QWidget*>("PanelV");
  PanelS = PanelpS->findChild<QWidget*>("PanelS");
}

void HistogramPanel::Draw(const HistogramReadout& readout) {
  imHist_ = HistogramImage(readout, panelHist->width(), panelHist->height());
  imLut_ = CumulativeImage(readout, PanelLUT->width(), PanelLUT->height());
  panelHist->update();
  PanelLUT->update();
}

void HistogramPanel::ShowMeanIndicators(double meanBrightness, double meanSaturation) {
  // Only the horizontal place changes; the marker stays at the top of its track.
  PanelV->move(MeanMarkerLeft(meanBrightness), 0);
  PanelpV->setToolTip(MeanHint(QString::fromUtf8("średnia jasność obrazu: "), meanBrightness));
  PanelS->move(MeanMarkerLeft(meanSaturation), 0);
  PanelpS->setToolTip(MeanHint(QString::fromUtf8("średnie nasycenie obrazu: "), meanSaturation));
}

}  // namespace plenvu
