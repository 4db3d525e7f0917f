#include "framework/controls/list_box.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "framework/controls/hint_window.h"

namespace plenvu {
namespace {

constexpr int kGroupRole = Qt::UserRole + 1;

class ListBoxDelegate : public QStyledItemDelegate {
 public:
  explicit ListBoxDelegate(TQelListBox* box) : QStyledItemDelegate(box), box_(box) {}

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    QString text = o.text;
    o.text.clear();
    if (!box_->doubleWidthSelect) o.rect.setWidth(std::min(o.rect.width(), o.fontMetrics.horizontalAdvance(text) + 8));
    const bool group = box_->groupping && index.data(kGroupRole).toBool();
    if (group) o.state &= ~QStyle::State_Selected;
    QStyledItemDelegate::paint(p, o, index);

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
    if (box_->HTMLformatting) text = QString::fromStdString(StripMarkup(text.toStdString()));
    QRect r = option.rect.adjusted(2, 0, -2, 0);
    const int tab = text.indexOf('\t');
    if (box_->gidAsTwoColumn && tab >= 0) {
      p->drawText(r.adjusted(r.width() / 2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text.mid(tab + 1));
      text = text.left(tab);
      r.setWidth(r.width() / 2 - 4);
    }
    p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, text);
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
  if (e->key() == Qt::Key_Escape && !typed_.empty()) {
    typed_.clear();
  } else if (e->key() == Qt::Key_Backspace && !typed_.empty()) {
    QString q = QString::fromStdString(typed_);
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
    return QListWidget::keyPressEvent(e);
  }
  viewport()->update();
}

void TQelListBox::paintEvent(QPaintEvent* e) {
  QListWidget::paintEvent(e);
  if (typed_.empty()) return;
  QPainter p(viewport());
  const QString t = QString::fromStdString(typed_);
  const QRect r(viewport()->width() - fontMetrics().horizontalAdvance(t) - 6, 0,
                fontMetrics().horizontalAdvance(t) + 6, fontMetrics().height() + 2);
  p.fillRect(r, Qt::yellow);
  p.drawText(r, Qt::AlignCenter, t);
}

void TQelListBox::mouseMoveEvent(QMouseEvent* e) {
  QListWidget::mouseMoveEvent(e);
  if (!userHint) return;
  const QListWidgetItem* it = itemAt(e->position().toPoint());
  if (it) Hint().ShowAt(e->globalPosition().toPoint() + QPoint(12, 12), StripMarkup(it->text().toStdString()));
}

}  // namespace plenvu
