/*
 * A tooltip-style hint window and an information balloon, each a single instance made on first
 * use. ShowAt splits the text into lines, sizes and places the window, records the cursor position
 * and starts a one-second timer. Each tick hides the hint once the cursor has moved. StripMarkup
 * gives the plain text of marked-up strings.
 */
#include "framework/controls/hint_window.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTextEdit>
#include <QToolTip>

#include <algorithm>

namespace plenvu {

std::string StripMarkup(std::string_view text) {
  std::string out;
  bool in_tag = false;
  for (char c : text) {
    // "a<b>c</b>" gives "ac". A ">" outside a tag is kept as text.
    if (c == '<') in_tag = true;
    else if (c == '>' && in_tag) in_tag = false;
    else if (!in_tag) out += c;
  }
  return out;
}

TMyHint::TMyHint() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint) {
  setObjectName("MyHint");
  // The background is filled from the Window role and the text drawn with WindowText; a hint takes the
  // palette's hint colours for them, not a window's grey.
  QPalette palette = QToolTip::palette();
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Window, palette.color(group, QPalette::ToolTipBase));
    palette.setColor(group, QPalette::WindowText, palette.color(group, QPalette::ToolTipText));
  }
  setPalette(palette);
  setAutoFillBackground(true);
  timer_.setInterval(1000);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { hintTimerTimer(); });
}

QSize TMyHint::TextSize() const {
  const QFontMetrics fm(font());
  int width = 0;
  for (const QString& line : lines_) width = std::max(width, fm.horizontalAdvance(line));
  // The width is the widest line plus 4. The height is one 'X' height per line, plus 4, plus the
  // descent so the last line's descenders fit.
  return {width + 4, int(lines_.size()) * fm.boundingRect('X').height() + 4 + fm.descent()};
}

void TMyHint::ShowAt(const QPoint& global, const std::string& text) {
  lines_ = QString::fromStdString(text).split('\n');
  // Removing '\r' lets CRLF text measure and draw without stray characters.
  for (QString& line : lines_) line.remove('\r');
  resize(TextSize());
  // Kept on the screen.
  const QScreen* s = QGuiApplication::screenAt(global);
  if (!s) s = QGuiApplication::primaryScreen();
  const QRect r = s ? s->geometry() : QRect(0, 0, 1024, 768);
  // The std::max keeps clamp's upper bound at or above its lower bound, so a hint wider or taller
  // than the screen is pinned to the left or top edge.
  move(std::clamp(global.x(), r.left(), std::max(r.left(), r.right() - width())),
       std::clamp(global.y(), r.top(), std::max(r.top(), r.bottom() - height())));
  // The cursor position is recorded rather than `global`, because the timer compares against the
  // cursor.
  shown_at_ = QCursor::pos();
  show();
  raise();
  timer_.start();
}

void TMyHint::hintTimerTimer() {
  // While the cursor stays still the timer keeps running, and the hint stays up.
  if (QCursor::pos() == shown_at_) return;
  timer_.stop();
  hide();
}

void TMyHint::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QFontMetrics fm(font());
  // Uses the same line step as TextSize, so the painted lines fit the size chosen for them.
  const int step = fm.boundingRect('X').height();
  int y = 2;
  for (const QString& line : lines_) {
    p.drawText(2, y + fm.ascent(), line);
    y += step;
  }
}

TMyHint& Hint() {
  static TMyHint* hint = new TMyHint;  // lives for the run, like the application's windows
  return *hint;
}

TMyBaloon::TMyBaloon() : form_(std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint)) {
  form_->setObjectName("MyBaloon");
  form_->resize(300, 200);
  QFont f("Arial");
  f.setPointSize(12);
  form_->setFont(f);
  QPalette p = form_->palette();
  p.setColor(QPalette::Window, p.color(QPalette::Light));
  form_->setPalette(p);
  form_->setAutoFillBackground(true);
  // Placed its own height above the top of the screen, out of view.
  form_->move(0, -form_->height());
  text_ = new QTextEdit(form_.get());
  text_->setReadOnly(true);
  text_->setGeometry(16, 16, 268, 168);
}

TMyBaloon& Balloon() {
  static TMyBaloon* balloon = new TMyBaloon;
  return *balloon;
}

}  // namespace plenvu
