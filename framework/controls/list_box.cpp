/*
 * A list box with its own item delegate. Items may carry markup, be group captions marked with
 * kGroupRole, or split at a tab into two columns. The flags doubleWidthSelect, HTMLformatting,
 * groupping, gidAsTwoColumn and userHint are read each time a row is painted or the mouse moves.
 * Typed characters collect in typed_ for a prefix search, shown in a yellow box at the top right.
 * Hovering shows the item's plain text in the shared hint.
 */
#include "framework/controls/list_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "framework/controls/hint_window.h"
#include "framework/report/drk_markup.h"
#include "framework/report/drk_qt_canvas.h"

namespace plenvu {
namespace {

constexpr int kGroupRole = Qt::UserRole + 1;

// The painter's font and pen as the markup drawer's starting font.
TDrkFont MarkupFont(const QPainter& p) {
  const QFont& f = p.font();
  // A pixel-sized font is converted to points: 16 px at 96 dpi gives 12 points, with at least 1.
  const int points = f.pointSize() > 0 ? f.pointSize() : std::max(1, f.pixelSize() * 72 / p.device()->logicalDpiY());
  const QColor c = p.pen().color();
  return {f.family().toStdString(), points,
          std::uint8_t((f.bold() ? fsBold : 0) | (f.italic() ? fsItalic : 0) | (f.underline() ? fsUnderline : 0) |
                       (f.strikeOut() ? fsStrikeOut : 0)),
          std::uint32_t(c.red() << 16 | c.green() << 8 | c.blue())};
}

// One line of an item, its markup drawn (bold, italic, underline, colours) or
// its text as it stands, vertically centred in `r`.
void DrawItemText(QPainter& p, const QRect& r, const QString& text, bool markup) {
  if (!markup) {
    p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, text);
    return;
  }
  p.save();
  p.setClipRect(r, Qt::IntersectClip);
  // The markup drawer takes a top coordinate, so the line is centred using the font height.
  const int top = r.top() + (r.height() - p.fontMetrics().height()) / 2;
  DrawMarkupText(*MakePainterCanvas(p), MarkupFont(p), r.left(), top, text.toStdString());
  p.restore();
}

class ListBoxDelegate : public QStyledItemDelegate {
 public:
  explicit ListBoxDelegate(TQelListBox* box) : QStyledItemDelegate(box), box_(box) {}

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    QString text = o.text;
    // The text is cleared so that the style draws only the frame and the selection.
    o.text.clear();
    if (!box_->doubleWidthSelect) {
      // Drawn markup shows no tags, so they take no room.
      const QString shown = box_->HTMLformatting ? QString::fromStdString(StripMarkup(text.toStdString())) : text;
      // The selection is trimmed to the shown text plus 8 pixels, never wider than the row.
      o.rect.setWidth(std::min(o.rect.width(), o.fontMetrics.horizontalAdvance(shown) + 8));
    }
    const bool group = box_->groupping && index.data(kGroupRole).toBool();
    // Group captions never look selected.
    if (group) o.state &= ~QStyle::State_Selected;
    // The frame and selection only: the text is drawn below, once.
    const QWidget* w = option.widget;
    (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &o, p, w);

    p->save();
    if (o.state & QStyle::State_Selected) p->setPen(o.palette.color(QPalette::HighlightedText));
    QFont f = option.font;
    if (group) {
      f.setBold(true);
      f.setUnderline(true);
      p->setPen(QColor(0xC0, 0xC0, 0xC0));
      p->drawLine(option.rect.topLeft(), option.rect.topRight());
      p->setPen(option.palette.color(QPalette::Text));
    }
    p->setFont(f);
    QRect r = option.rect.adjusted(2, 0, -2, 0);
    const int tab = text.indexOf('\t');
    // The right half gets the text after the tab, and the left half the text before it, narrowed
    // by 4 pixels for a gap. A 200-pixel row puts the right column at 100 and leaves the left one
    // 96 wide.
    if (box_->gidAsTwoColumn && tab >= 0) {
      DrawItemText(*p, r.adjusted(r.width() / 2, 0, 0, 0), text.mid(tab + 1), box_->HTMLformatting);
      text = text.left(tab);
      r.setWidth(r.width() / 2 - 4);
    }
    DrawItemText(*p, r, text, box_->HTMLformatting);
    p->restore();
  }

 private:
  TQelListBox* box_;
};

}  // namespace

TQelListBox::TQelListBox(QWidget* parent) : QListWidget(parent) {
  setUniformItemSizes(true);  // fixed item height
  setItemDelegate(new ListBoxDelegate(this));
  setMouseTracking(true);
}

void TQelListBox::AddItem(const std::string& text) { addItem(QString::fromStdString(text)); }

void TQelListBox::AddGroup(const std::string& caption) {
  auto* it = new QListWidgetItem(QString::fromStdString(caption), this);
  // Passing `this` to the item's constructor adds it to the end of the list.
  it->setData(kGroupRole, true);
}

StringList TQelListBox::Items() const {
  StringList out;
  for (int i = 0; i < count(); ++i) out.push_back(ItemText(i));
  return out;
}

std::string TQelListBox::ItemText(int index) const { return item(index)->text().toStdString(); }

bool TQelListBox::IsGroup(int index) const { return item(index)->data(kGroupRole).toBool(); }

void TQelListBox::keyPressEvent(QKeyEvent* e) {
  const QString t = e->text();
  // Escape and Backspace edit the typed prefix. A printable key without Ctrl extends it and
  // selects the first item starting with it, ignoring case; when nothing matches, the current row
  // stays. Any other key clears the prefix and goes to QListWidget.
  if (e->key() == Qt::Key_Escape && !typed_.empty()) {
    typed_.clear();
  } else if (e->key() == Qt::Key_Backspace && !typed_.empty()) {
    QString q = QString::fromStdString(typed_);
    // The chop works on the QString, so a character encoded as several UTF-8 bytes is removed
    // whole.
    q.chop(1);
    typed_ = q.toStdString();
  } else if (!t.isEmpty() && t[0].isPrint() && !(e->modifiers() & Qt::ControlModifier)) {
    typed_ += t.toStdString();
    const QString wanted = QString::fromStdString(typed_);
    for (int i = 0; i < count(); ++i)
      if (item(i)->text().startsWith(wanted, Qt::CaseInsensitive)) {
        setCurrentRow(i);
        break;
      }
  } else {
    typed_.clear();
    viewport()->update();
    // The viewport is updated before the key is passed on, so the cleared prefix box disappears.
    return QListWidget::keyPressEvent(e);
  }
  viewport()->update();
}

void TQelListBox::paintEvent(QPaintEvent* e) {
  QListWidget::paintEvent(e);
  if (typed_.empty()) return;
  QPainter p(viewport());
  const QString t = QString::fromStdString(typed_);
  // The box sits at the top right of the viewport, 6 pixels wider than the text.
  const QRect r(viewport()->width() - fontMetrics().horizontalAdvance(t) - 6, 0,
                fontMetrics().horizontalAdvance(t) + 6, fontMetrics().height() + 2);
  p.fillRect(r, Qt::yellow);
  p.drawText(r, Qt::AlignCenter, t);
}

void TQelListBox::mouseMoveEvent(QMouseEvent* e) {
  QListWidget::mouseMoveEvent(e);
  if (!userHint) return;
  const QListWidgetItem* it = itemAt(e->position().toPoint());
  // The hint appears 12 pixels below and to the right of the cursor, with the markup removed.
  if (it) Hint().ShowAt(e->globalPosition().toPoint() + QPoint(12, 12), StripMarkup(it->text().toStdString()));
}

}  // namespace plenvu
