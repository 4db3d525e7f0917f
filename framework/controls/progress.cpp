/*
 * Builds a small frameless window that stays above the others, holding one gauge, and shows it at
 * once through ShowPainted. Position changes repaint the gauge on the spot, so a pass that never
 * returns to the event loop still shows them. ProgressRunner keeps at most one such window: Start
 * destroys any previous one and opens a fresh one, Step forwards only while a window exists, and
 * End destroys it.
 */
#include "framework/controls/progress.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include "framework/controls/gauge.h"
#include "framework/show_painted.h"

namespace plenvu {

TProgress::TProgress(QWidget* owner)
    : form_(std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)) {
  form_->setFixedSize(kWidth, kHeight);
  QPoint centre;
  // With no owner and no primary screen, centre stays at the default point (0, 0).
  if (owner) {
    centre = owner->mapToGlobal(QPoint(owner->width() / 2, owner->height() / 2));
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect s = screen->geometry();
    centre = QPoint(s.left() + s.width() / 2, s.top() + s.height() / 2);
  }
  // 72 and 11 are about half of kWidth 145 and kHeight 22, so the window's middle lands on the
  // centre point.
  form_->move(centre.x() - 72, centre.y() - 11);
  gauge_ = new TQelGauge(form_.get());
  auto* layout = new QVBoxLayout(form_.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(gauge_);
  gauge_->SetShowAsValue(true);
  ShowPainted(*form_);
}

TProgress::~TProgress() = default;

void TProgress::StepIt() { SetProgress(gauge_->Progress() + 1); }

void TProgress::SetProgress(int position) {
  gauge_->SetProgress(position);
  // repaint draws at once; update would only schedule a paint that a busy pass never lets run.
  gauge_->repaint();
}

int TProgress::Progress() const { return gauge_->Progress(); }

void TProgress::SetMaximum(int maximum) { gauge_->SetMaxValue(maximum); }

void TProgress::SetAddText(const std::string& text) { gauge_->SetAddText(text); }

void ProgressRunner::Start(const std::string& caption, int maximum) {
  // The old window goes before the new one is made, so the two never stand together on screen.
  progress_.reset();
  progress_ = std::make_unique<TProgress>(owner_);
  progress_->SetAddText(caption);
  progress_->SetMaximum(maximum);
  progress_->SetProgress(0);
}

void ProgressRunner::Step(int position) {
  if (progress_) progress_->SetProgress(position);
}

void ProgressRunner::End() { progress_.reset(); }

}  // namespace plenvu
