#pragma once

#include <QImage>
#include <QString>

#include "engine/tone/display_readouts.h"

class QWidget;

namespace plenvu {

class TQelBorderPanel;

// The value histogram: white, with the black polyline of the bins scaled to
// the highest bin.
QImage HistogramImage(const HistogramReadout& readout, int width, int height);
// The cumulative curve over a silver diagonal, red where the picture is darker
// than an even distribution (cum[i] < i), blue elsewhere.
QImage CumulativeImage(const HistogramReadout& readout, int width, int height);
// "średnia jasność obrazu: 57%" and the like.
QString MeanHint(const QString& prefix, double percent);

// The histogram and cumulative panels of the histogram page, and the two mean
// markers of the column.
class HistogramPanel {
 public:
  // Builds panelHist and PanelLUT on `page`, and the markers PanelpV/PanelV
  // and PanelpS/PanelS on `markers` at the given top.
  HistogramPanel(QWidget* page, QWidget* markers, int markersTop);

  void Draw(const HistogramReadout& readout);
  void ShowMeanIndicators(double meanBrightness, double meanSaturation);

  const QImage& imHist() const { return imHist_; }
  const QImage& imLut() const { return imLut_; }

  TQelBorderPanel* panelHist;
  TQelBorderPanel* PanelLUT;
  QWidget* PanelpV;
  QWidget* PanelV;
  QWidget* PanelpS;
  QWidget* PanelS;

 private:
  QImage imHist_, imLut_;
};

}  // namespace plenvu
