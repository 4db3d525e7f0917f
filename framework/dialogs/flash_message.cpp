/*
 * Shows a borderless message window sized to its text, then waits a scaled time in a local event
 * loop before the window is destroyed. CrLines splits the text at carriage returns.
 * FlashWindowSize measures those lines. FlashMessage builds its label from the same split, so size
 * and content agree. FlashWaitScale is a shared multiplier on every wait.
 */
#include "framework/dialogs/flash_message.h"

#include <QEventLoop>
#include <QFontMetrics>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/dialogs/window_place.h"

namespace plenvu {
namespace {

std::vector<QString> CrLines(std::string_view text) {
  std::vector<QString> lines;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t cr = text.find('\r', begin);
    // With no further carriage return, substr takes the rest of the text as the last line.
    std::string_view piece = text.substr(begin, cr == std::string_view::npos ? cr : cr - begin);
    // A line feed right after a carriage return is dropped, so "a\r\nb" gives "a" and "b" rather
    // than a second line starting with a line feed.
    if (!piece.empty() && piece.front() == '\n') piece.remove_prefix(1);
    lines.push_back(QString::fromUtf8(piece.data(), qsizetype(piece.size())));
    if (cr == std::string_view::npos) return lines;
    begin = cr + 1;
  }
}

}  // namespace

double& FlashWaitScale() {
  static double scale = 1.0;
  return scale;
}

QSize FlashWindowSize(std::string_view text, const QFontMetrics& fm) {
  const std::vector<QString> lines = CrLines(text);
  int width = 0;
  // The widest line sets the width only when there are several lines.
  if (lines.size() > 1)
    for (const QString& line : lines) width = std::max(width, fm.horizontalAdvance(line));
  // A single line, or lines that all measure zero, are measured as the whole text.
  if (width == 0) width = fm.horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size())));
  // Adds 15 pixels of width and 5 of height to the text; three lines in a 16-pixel font give a
  // height of 16 * 3 + 5 = 53.
  return {width + 15, fm.height() * int(lines.size()) + 5};
}

void FlashMessage(const std::string& text, double seconds) {
  QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                              Qt::WindowDoesNotAcceptFocus);
  window.setObjectName("FlashMessage");
  QFont bold = window.font();
  bold.setBold(true);
  window.setFont(bold);
  // Measured in the bold it is drawn in: a size taken from the regular font
  // wraps a long text, and the centred label then loses its first and last lines.
  const QSize size = FlashWindowSize(text, QFontMetrics(bold));
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, Qt::blue);
  palette.setColor(QPalette::WindowText, Qt::yellow);
  window.setPalette(palette);
  window.setAutoFillBackground(true);

  QStringList shown;
  for (const QString& line : CrLines(text)) shown << line;
  auto* label = new QLabel(shown.join('\n'), &window);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  window.resize(size);
  label->setGeometry(window.rect());
  CentreOnScreen(window);
  window.show();
  window.raise();
  window.repaint();

  // Negative times count as zero.
  const double ms = std::max(0.0, seconds * 1000.0 * FlashWaitScale());
  QEventLoop wait;
  // The wait is capped at one day in milliseconds, which keeps the int conversion in range.
  QTimer::singleShot(int(std::min(ms, 86400000.0)), &wait, &QEventLoop::quit);
  // A local loop keeps other handlers running during the wait; the window closes when it goes out
  // of scope on return.
  wait.exec();
}

void FlashDone() { FlashMessage("Wykonano", 0.5); }

}  // namespace plenvu
