/*
 * Paints a property-backed check box, either a ticked box or a two-square switch, with a caption
 * beside it that can be wrapped over several lines. Its flags are stored in the panel's property
 * set, so each write reports through OnChangeProps and repaints. Caption and wrap changes rebuild
 * the wrapped lines, which also sets the height, and then refresh the tool tip. Painting refreshes
 * the tool tip again. A left click inside an enabled box toggles the checked flag, firing OnChange
 * and then OnClick.
 */
#include "framework/controls/props_check_box.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "framework/controls/gdi_paint.h"

namespace plenvu {

namespace {

constexpr int kLineHeight = 15;
const QColor kGrey(0x80, 0x80, 0x80);

}  // namespace

QStringList WrapWords(const QString& text, const QFontMetrics& metrics, int width) {
  QStringList lines;
  // Each '\n' starts a new paragraph, and runs of blanks collapse because empty words are skipped.
  for (const QString& paragraph : text.split('\n')) {
    QString line;
    for (const QString& word : paragraph.split(' ', Qt::SkipEmptyParts)) {
      const QString joined = line.isEmpty() ? word : line + ' ' + word;
      // The non-empty test keeps a word wider than the line from leaving an empty line before it.
      // For example, "ab cd ef" where only "ab cd" fits gives "ab cd" and "ef".
      if (!line.isEmpty() && metrics.horizontalAdvance(joined) > width) {
        lines << line;
        line = word;
      } else {
        line = joined;
      }
    }
    // An empty paragraph still adds an empty line, so "a\n\nb" gives three lines and the result is
    // never empty.
    lines << line;
  }
  return lines;
}

TQelPropsCB::TQelPropsCB(QWidget* parent) : TQelPropsPanel(parent) {
  resize(width(), kLineHeight);
  SetProp("newStyle", false);
  SetProp("checked", false);
  SetProp("enabled", true);
  SetProp("bold", false);
  SetProp("WordWrap", false);
  SetHiglighterColor(QColor(254, 233, 169));
}

void TQelPropsCB::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (WordWrap()) Wrap();
  UpdateHint();
  update();
}

void TQelPropsCB::SetChecked(bool checked) {
  SetProp("checked", checked);
  Fire(OnChange, this);
}

void TQelPropsCB::SetWordWrap(bool on) {
  SetProp("WordWrap", on);
  if (on)
    Wrap();
  else
    lines_.clear();
  UpdateHint();
}

QColor TQelPropsCB::HiglighterColor() const {
  const Variant v = GetProp("HiglighterColor");
  if (auto* rgb = std::get_if<long long>(&v)) return QColor::fromRgb(QRgb(*rgb));
  return QColor(254, 233, 169);
}

// Only the 24 RGB bits are kept, so alpha is dropped. HiglighterColor reads back only a long long
// value and falls back to the default colour for any other type.
void TQelPropsCB::SetHiglighterColor(const QColor& c) { SetProp("HiglighterColor", (long long)(c.rgb() & 0xFFFFFF)); }

void TQelPropsCB::SetSchowCheckboxes(bool on) {
  schowCheckboxes_ = on;
  update();
}

QFont TQelPropsCB::CaptionFont() const {
  QFont f = font();
  f.setBold(Bold());
  return f;
}

void TQelPropsCB::Wrap() {
  // The space for text is the width minus the box area. For example, width 200 in classic style
  // leaves 181 pixels.
  lines_ = WrapWords(QString::fromStdString(caption_), QFontMetrics(CaptionFont()), width() - TextLeft());
  // The height follows the line count. Three lines make the control 45 pixels high.
  resize(width(), int(lines_.size()) * kLineHeight);
}

// A caption cut off by the right edge is offered whole as the tool tip; a tool
// tip of the owner's own is left alone.
void TQelPropsCB::UpdateHint() {
  if (!toolTip().isEmpty() && !hintIsCaption_) return;
  const QString caption = QString::fromStdString(caption_);
  // A wrapped caption is never counted as cut, so it never takes the tool tip.
  const bool cut = !WordWrap() && QFontMetrics(CaptionFont()).horizontalAdvance(caption) > width() - TextLeft();
  setToolTip(cut ? caption : QString());
  hintIsCaption_ = cut;
}

void TQelPropsCB::resizeEvent(QResizeEvent*) { UpdateHint(); }

void TQelPropsCB::PaintControl(QPainter& p) {
  // The hint is refreshed on every paint because a width or bold change can cut the caption
  // without SetCaption being called.
  UpdateHint();
  p.fillRect(rect(), palette().color(QPalette::Window));
  int y0 = TopOffset();
  const int x = TextLeft();
  p.setFont(CaptionFont());
  p.setPen(Enabled() ? palette().color(QPalette::WindowText) : kGrey);
  const QFontMetrics metrics(p.font());
  if (WordWrap()) {
    const int lineHeight = metrics.height();
    // Lines are centred with the font's own line height. When they overflow the control, they
    // start at row 1.
    int top = (height() - int(lines_.size()) * lineHeight) / 2;
    if (top < 0) top = 1;
    for (int i = 0; i < lines_.size(); ++i)
      p.drawText(QPoint(x, top + i * lineHeight + metrics.ascent()), lines_[i]);
  } else {
    // y0 centres the 15-pixel band in a taller control. Height 25 gives y0 = 5.
    p.drawText(QPoint(x, y0 + 1 + metrics.ascent()), QString::fromStdString(caption_));
  }
  if (schowCheckboxes_) {
    if (NewStyle()) {
      // A switch: two squares joined into one track, the knob right when on.
      GdiRectangle(p, 2, y0 + 2, 13, y0 + 13, Qt::black, Qt::white);
      GdiRectangle(p, 13, y0 + 2, 24, y0 + 13, Qt::black, Qt::white);
      // The white fill erases the border between the two squares, and the next two lines redraw
      // the track's top and bottom edges across the join.
      GdiFill(p, 9, y0 + 3, 20, y0 + 12, Qt::white);
      GdiLine(p, 9, y0 + 2, 20, y0 + 2, Qt::black);
      GdiLine(p, 9, y0 + 12, 20, y0 + 12, Qt::black);
      if (Checked()) {
        GdiFill(p, 3, y0 + 3, 23, y0 + 12, HiglighterColor());  // the whole inside of the track
        GdiFill(p, 15, y0 + 4, 22, y0 + 11, Qt::black);
      } else {
        GdiFill(p, 4, y0 + 4, 11, y0 + 11, kGrey);
      }
    } else {
      GdiRectangle(p, 3, y0 + 2, 14, y0 + 13, kGrey, Qt::white);
      if (Checked())
        for (int i = 0; i < 3; ++i) {
          GdiLine(p, 5, y0 + 6 + i, 7, y0 + 8 + i, Qt::black);
          GdiLine(p, 7, y0 + 8 + i, 12, y0 + 3 + i, Qt::black);
        }
    }
  }
  if (PropFlag("bottomLine")) GdiFill(p, 0, height() - 1, width(), height(), kGrey);
}

// The press is accepted so that the release comes to this control.
void TQelPropsCB::mousePressEvent(QMouseEvent* e) { e->accept(); }

// A click is a left press and release on the control.
void TQelPropsCB::mouseReleaseEvent(QMouseEvent* e) {
  e->accept();
  // Releasing outside the control cancels the click.
  if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint()) || !Enabled()) return;
  GuardEvent([&] {
    // The state is toggled before OnClick, so the click handler sees the new value.
    SetChecked(!Checked());
    Fire(OnClick, this);
  });
}

}  // namespace plenvu
