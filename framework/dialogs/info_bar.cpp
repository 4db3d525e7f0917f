/*
 * Builds the yellow on-top bar with a blue label that wraps at 517 pixels, and fits the bar's
 * height to each new text. The bar is centred only at its first show. ShowInfoBar creates one and
 * gives it to the caller, and releasing it closes the bar.
 */
#include "framework/dialogs/info_bar.h"

#include <QLabel>

#include "framework/dialogs/window_place.h"
#include "framework/show_painted.h"

namespace plenvu {

TFormInfoNB::TFormInfoNB()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
  setObjectName("FormInfoNB");
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::yellow);
  setPalette(p);
  setAutoFillBackground(true);
  resize(557, 40);

  l = new QLabel(this);
  l->setObjectName("l");
  l->setTextFormat(Qt::PlainText);
  l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  l->setWordWrap(true);
  QFont f = l->font();
  f.setPixelSize(16);
  l->setFont(f);
  QPalette lp = l->palette();
  lp.setColor(QPalette::WindowText, Qt::blue);
  l->setPalette(lp);
  l->setGeometry(20, 20, 517, 16);
}

void TFormInfoNB::ShowText(const std::string& text) {
  l->setText(QString::fromStdString(text));
  // The label takes the wrapped text's height, never less than one line. The bar adds 40 pixels:
  // 20 above the label and 20 below.
  l->resize(517, std::max(l->heightForWidth(517), l->fontMetrics().height()));
  resize(width(), l->height() + 40);
  ShowPainted(*this);
}

void TFormInfoNB::showEvent(QShowEvent* e) {
  // Centred once, for the size it has when it first appears; later texts grow it downward.
  if (!shown_) CentreOnScreen(*this);
  shown_ = true;
  QWidget::showEvent(e);
}

std::unique_ptr<TFormInfoNB> ShowInfoBar(const std::string& text) {
  auto bar = std::make_unique<TFormInfoNB>();
  // The empty text shows and centres the bar at its one-line size first, so a long text then grows
  // it downward from there.
  bar->ShowText("");
  bar->ShowText(text);
  return bar;
}

}  // namespace plenvu
