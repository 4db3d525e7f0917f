/*
 * Shows a list of rows with columns through Qt's item views. ListViewModel presents TQelListView's
 * items and columns as a table; a QTreeView shows the report style and a QListView the icon,
 * small-icon and list styles, stacked so only View() is visible. Both views share one
 * ListSelectionModel that asks OnChanging before a row's selection changes. ListViewDelegate
 * paints each cell between the custom-draw events and lends its QPainter to handlers through
 * canvas_. Rows are either owned by TQelListItems or, in owner-data mode, filled one at a time
 * through OnData into one reused item. Item setters ask the view through Changing and report
 * through Changed, and BeginUpdate/EndUpdate pairs hold back sorting and auto-sized columns.
 */
#include "framework/report/list_view.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <iterator>
#include <numeric>
#include <set>
#include <type_traits>
#include <stdexcept>

#include "framework/notify_event.h"

namespace plenvu {

// Negative widths pass through unchanged (ApplyColumnWidth sizes those to contents), and a maximum
// below 1 means no maximum. For example, (50, 60, 0) gives 60, (300, 60, 200) gives 200 and (-1,
// 60, 200) gives -1.
int ClampColumnWidth(int value, int min_width, int max_width) {
  if (value < 0) return value;
  if (value < min_width) return min_width;
  if (max_width >= 1 && value > max_width) return max_width;
  return value;
}

// The rows and columns as Qt's item views read them.
class ListViewModel : public QAbstractTableModel {
 public:
  explicit ListViewModel(TQelListView* view) : QAbstractTableModel(view), view_(view) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : view_->Items().Count();
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    // The model keeps at least one column, so captions still show when no columns are defined.
    return parent.isValid() ? 0 : std::max(1, view_->Columns().Count());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    // The row is checked against the current count, because an index can outlive a shrink in the
    // owner-data count.
    if (!index.isValid() || index.row() >= view_->Items().Count()) return {};
    const TQelListItem* item = view_->Items()[index.row()];
    const int c = index.column();
    switch (role) {
      case Qt::DisplayRole:
      case Qt::EditRole: {
        if (c == 0) return QString::fromStdString(item->Caption());
        const StringList& subs = item->SubItems();
        // Columns beyond the row's sub-items show empty text instead of failing.
        return c - 1 < int(subs.size()) ? QString::fromStdString(subs[std::size_t(c - 1)]) : QString();
      }
      case Qt::DecorationRole: return Image(index.row(), c);
      case Qt::ToolTipRole: return InfoTip(index.row());
      case Qt::CheckStateRole:
        // Only the caption column carries the check box, and only while the view has Checkboxes
        // on.
        if (c == 0 && view_->Checkboxes()) return item->Checked() ? Qt::Checked : Qt::Unchecked;
        return {};
      case Qt::TextAlignmentRole:
        return AlignmentOf(c);
      default: return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || section >= view_->Columns().Count()) return {};
    if (role == Qt::DisplayRole) return QString::fromStdString(view_->Columns()[section]->Caption());
    if (role == Qt::TextAlignmentRole) return AlignmentOf(section);
    return {};
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == 0 && view_->Checkboxes()) f |= Qt::ItemIsUserCheckable;
    if (index.column() == 0 && !view_->ReadOnly()) f |= Qt::ItemIsEditable;
    // Icons the user may move about (the icon views without AutoArrange).
    if (index.column() == 0) f |= Qt::ItemIsDragEnabled;
    return f;
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid() || index.column() != 0) return false;
    TQelListItem* item = view_->Items()[index.row()];
    bool done = false;
    // Handlers run inside GuardEvent. A refused SetChecked or SetCaption leaves the item
    // unchanged.
    GuardEvent([&] {
      if (role == Qt::CheckStateRole) {
        item->SetChecked(value.toInt() == Qt::Checked);
        done = true;
      } else if (role == Qt::EditRole) {
        std::string text = value.toString().toStdString();
        // OnEdited sees the new text before the caption takes it.
        if (view_->OnEdited) view_->OnEdited(item, text);
        item->SetCaption(text);
        done = true;
      }
    });
    return done;
  }

  // The view's keyboard search: an owner-data view asks its owner.
  QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                        Qt::MatchFlags flags) const override {
    if (!view_->OwnerData() || role != Qt::DisplayRole) return QAbstractTableModel::match(start, role, value, hits, flags);
    // Only Qt::MatchStartsWith counts as a partial search; every other match type asks for an
    // exact caption.
    const bool partial = (flags & Qt::MatchTypeMask) == Qt::MatchStartsWith;
    // The start row is clamped to 0, because an invalid start index has row -1.
    const int found = view_->FindOwnerData(partial ? TItemFind::ifPartialString : TItemFind::ifExactString,
                                           value.toString().toStdString(), std::max(0, start.row()),
                                           flags.testFlag(Qt::MatchWrap));
    // A row number outside the current rows counts as not found.
    if (found < 0 || found >= rowCount()) return {};
    return {index(found, 0)};
  }

  void Reset() {
    beginResetModel();
    endResetModel();
  }
  // The whole row is reported changed, because any column may show the changed text.
  void RowChanged(int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); }
  // Every row's images read again; the rows and their selection stay.
  void ImagesChanged() {
    // Only DecorationRole is named, so the views refetch images but not text.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DecorationRole});
  }
  // The rows put in `order` (new row i is old row order[i]) by `move`; the
  // selection and the current row go with their rows, and no selection
  // signal comes of it.
  template <class F>
  void Reorder(const std::vector<std::size_t>& order, F&& move) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> new_row(order.size());
    // new_row is the inverse of order. For example, order {2,0,1} gives new_row {1,2,0}, so old
    // row 2 becomes row 0.
    for (std::size_t i = 0; i < order.size(); ++i) new_row[order[i]] = int(i);
    // Persistent indexes carry the selection and the current index. They are read before the move
    // and then re-pointed to the rows' new places.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex& i : before) after.push_back(index(new_row[std::size_t(i.row())], i.column()));
    move();
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
  }
  void BeginInsert(int row) { beginInsertRows({}, row, row); }
  void EndInsert() { endInsertRows(); }
  void BeginRemove(int row) { beginRemoveRows({}, row, row); }
  void EndRemove() { endRemoveRows(); }

 private:
  // Cells and headers use the same alignment. A column beyond the defined ones gets none, and Qt
  // then uses its default.
  QVariant AlignmentOf(int column) const {
    if (column >= view_->Columns().Count()) return {};
    switch (view_->Columns()[column]->Alignment) {
      case TAlignment::taRightJustify: return int(Qt::AlignRight | Qt::AlignVCenter);
      case TAlignment::taCenter: return int(Qt::AlignCenter);
      case TAlignment::taLeftJustify: break;
    }
    return int(Qt::AlignLeft | Qt::AlignVCenter);
  }

  // The caption's image from the large list in the icon view, from the small
  // one elsewhere; a sub-item's from the small list.
  QVariant Image(int row, int column) const {
    // The caption in icon style uses LargeImages. Every other cell uses SmallImages, and no list
    // means no image.
    const TImageList* list = column == 0 && view_->ViewStyle() == TViewStyle::vsIcon ? view_->LargeImages()
                                                                                      : view_->SmallImages();
    if (!list) return {};
    // ShownImageIndex may run OnGetImageIndex or OnGetSubItemImage. An index outside the list
    // gives a null pixmap, so no decoration is shown.
    const QPixmap image = list->Image(view_->ShownImageIndex(view_->Items()[row], column));
    return image.isNull() ? QVariant() : QVariant(image);
  }
  QVariant InfoTip(int row) const {
    if (!view_->OnInfoTip) return {};
    TQelListItem* item = view_->Items()[row];
    std::string tip;
    // The handler writes the tip into `tip`. An empty tip means no tooltip.
    GuardEvent([&] { view_->OnInfoTip(item, tip); });
    return tip.empty() ? QVariant() : QVariant(QString::fromStdString(tip));
  }

  TQelListView* view_;
};

// Asks OnChanging before the selection of a row changes.
class ListSelectionModel : public QItemSelectionModel {
 public:
  ListSelectionModel(QAbstractItemModel* model, TQelListView* view) : QItemSelectionModel(model, view), view_(view) {}

  // Qt selects one index through the range overload, so this one asks for both.
  using QItemSelectionModel::select;
  void select(const QItemSelection& selection, SelectionFlags command) override {
    if (view_->OnChanging && !Allowed(selection, command)) return;
    QItemSelectionModel::select(selection, command);
  }

 private:
  bool Allowed(const QItemSelection& selection, SelectionFlags command) {
    // Before and after are sets of rows. The rows whose state would change are their symmetric
    // difference. For example, rows {1,2} under ClearAndSelect of {3} give after {3} and changed
    // {1,2,3}.
    std::set<int> before, named;
    for (const QItemSelectionRange& r : QItemSelectionModel::selection())
      for (int row = r.top(); row <= r.bottom(); ++row) before.insert(row);
    for (const QItemSelectionRange& r : selection)
      for (int row = r.top(); row <= r.bottom(); ++row) named.insert(row);
    std::set<int> after = command.testFlag(Clear) ? std::set<int>() : before;
    for (int row : named) {
      if (command.testFlag(Select)) after.insert(row);
      else if (command.testFlag(Deselect)) after.erase(row);
      else if (command.testFlag(Toggle) && !after.erase(row)) after.insert(row);
    }
    std::vector<int> changed;
    std::set_symmetric_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(changed));
    // An owner-data view hears of ranges through OnDataStateChange, as from the platform.
    if (view_->OwnerData() && changed.size() > 1) return true;
    // Each changed row is asked in turn, and one refusal drops the whole command. Rows beyond the
    // current count are not asked.
    for (int row : changed)
      if (row < view_->Items().Count() && !view_->AllowChange(view_->Items()[row], TItemChange::ctState)) return false;
    return true;
  }

  TQelListView* view_;
};

// Draws the rows with the custom-draw events around the default drawing, and
// asks OnEditing before an editor opens.
class ListViewDelegate : public QStyledItemDelegate {
 public:
  explicit ListViewDelegate(TQelListView* view) : QStyledItemDelegate(view), view_(view) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The default is false, so a handler that abandons the command refuses the editor.
    bool allow = false;
    GuardEvent([&] {
      bool a = true;
      if (view_->OnEditing) view_->OnEditing(view_->Items()[index.row()], a);
      allow = a;
    });
    return allow ? QStyledItemDelegate::createEditor(parent, option, index) : nullptr;
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    TQelListView& v = *view_;
    const int row = index.row(), column = index.column();
    // skipped_row_ is set when column 0's pre-paint handlers refused drawing. The row's other
    // cells are then skipped too. paintEvent clears it on every paint.
    if (column > 0 && v.skipped_row_ == row) return;
    const bool report = v.ViewStyle() == TViewStyle::vsReport;
    // In owner-draw report style the whole row is handed to OnDrawItem once, from its first
    // column. The other columns draw nothing.
    if (report && v.OwnerDraw() && v.OnDrawItem) {
      if (column == 0) DrawOwnRow(p, option, index);
      return;
    }
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    // DrawStateImage also moves o.rect's left edge, so the default drawing starts right of the
    // state image.
    if (column == 0) DrawStateImage(p, o, *v.Items()[row]);
    // Without RowSelect only the caption shows the selection.
    if (report && column > 0 && !v.RowSelect()) o.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    // SelectionHidden is true whenever the focus is outside the shown view.
    if ((o.state & QStyle::State_Selected) && v.SelectionHidden()) {
      if (v.HideSelection()) {
        o.state &= ~QStyle::State_Selected;
      } else {  // the desktop's inactive selection: the face colour of buttons
        o.palette.setColor(QPalette::Highlight, o.palette.color(QPalette::Button));
        o.palette.setColor(QPalette::HighlightedText, o.palette.color(QPalette::ButtonText));
      }
    }
    const bool hot = row == v.hot_row_;
    if (v.HotTrackStyles() & (hot ? htUnderlineHot : htUnderlineCold)) o.font.setUnderline(true);
    TQelListItem* item = v.Items()[row];
    // The state is taken after the selection adjustments, so handlers see the state as it will be
    // drawn.
    const TCustomDrawState state = StateOf(o, *item);
    const bool itemEvents = column == 0 && (v.OnCustomDrawItem || v.OnAdvancedCustomDrawItem);
    const bool subItemEvents = column > 0 && (v.OnCustomDrawSubItem || v.OnAdvancedCustomDrawSubItem);
    if (itemEvents || subItemEvents) {
      bool draw = true;
      // The painter is primed with the cell's font and text colour, so a handler reads the
      // defaults from the canvas and changes only what it needs.
      p->save();
      p->setFont(o.font);
      p->setPen(o.palette.color(QPalette::Text));
      p->setBrush(Qt::NoBrush);
      WithCanvas(p, [&] {
        if (column == 0) {
          if (v.OnAdvancedCustomDrawItem) v.OnAdvancedCustomDrawItem(&v, item, state, TCustomDrawStage::cdPrePaint, draw);
          if (draw && v.OnCustomDrawItem) v.OnCustomDrawItem(&v, item, state, draw);
        } else {
          if (v.OnAdvancedCustomDrawSubItem)
            v.OnAdvancedCustomDrawSubItem(&v, item, column, state, TCustomDrawStage::cdPrePaint, draw);
          if (draw && v.OnCustomDrawSubItem) v.OnCustomDrawSubItem(&v, item, column, state, draw);
        }
      });
      // What the handler left on the canvas is what the default drawing uses.
      o.font = p->font();
      o.palette.setColor(QPalette::Text, p->pen().color());
      if (p->brush().style() != Qt::NoBrush) o.backgroundBrush = p->brush();
      p->restore();
      // Only the caption's decision is remembered for the row's other cells. A later cell of the
      // same row checks it at the top of paint.
      if (column == 0) v.skipped_row_ = draw ? -1 : row;
      if (!draw) return;
    }
    const QWidget* w = option.widget;
    (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &o, p, w);
    if (report && v.GridLines()) {
      p->save();
      // Each cell draws its right and bottom edge, so together the cells form the grid.
      p->setPen(QColor(0xC0, 0xC0, 0xC0));
      p->drawLine(o.rect.topRight(), o.rect.bottomRight());
      p->drawLine(o.rect.bottomLeft(), o.rect.bottomRight());
      p->restore();
    }
    bool unused = true;
    // The draw flag of post-paint handlers is ignored, because the cell is already drawn.
    if (column > 0 && v.OnAdvancedCustomDrawSubItem)
      WithCanvas(p, [&] {
        v.OnAdvancedCustomDrawSubItem(&v, item, column, state, TCustomDrawStage::cdPostPaint, unused);
      });
    // The item's post-paint runs after the row's last cell: column 0 in the icon styles, the
    // model's last column in report style.
    const int lastColumn = report ? index.model()->columnCount() - 1 : 0;
    if (column == lastColumn && v.OnAdvancedCustomDrawItem)
      WithCanvas(p, [&] { v.OnAdvancedCustomDrawItem(&v, item, state, TCustomDrawStage::cdPostPaint, unused); });
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The width grows by the state image, matching the space DrawStateImage takes from the cell.
    if (index.column() == 0 && view_->StateImages()) size.rwidth() += view_->StateImages()->Size().width();
    return size;
  }

 private:
  // The state image stands left of the row's image; the rest of the cell is
  // left to the default drawing.
  void DrawStateImage(QPainter* p, QStyleOptionViewItem& o, TQelListItem& item) const {
    const TImageList* states = view_->StateImages();
    if (!states) return;
    const QSize size = states->Size();
    const QPixmap image = states->Image(item.StateIndex);
    // The state image is centred vertically in the cell. The space is taken even when StateIndex
    // has no image, so captions stay aligned.
    if (!image.isNull())
      p->drawPixmap(o.rect.left(), o.rect.top() + (o.rect.height() - size.height()) / 2, image);
    o.rect.setLeft(o.rect.left() + size.width());
  }

  void DrawOwnRow(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    TQelListView& v = *view_;
    const QAbstractItemView* view = v.View();
    QRect rect;
    // The union of every column's cell gives the whole row's rectangle for OnDrawItem.
    for (int c = 0; c < index.model()->columnCount(); ++c) rect |= view->visualRect(index.siblingAtColumn(c));
    TQelListItem* item = v.Items()[index.row()];
    TOwnerDrawState state = 0;
    if (option.state & QStyle::State_Selected) state |= odSelected;
    if (option.state & QStyle::State_HasFocus) state |= odFocused;
    if (!(option.state & QStyle::State_Enabled)) state |= odDisabled;
    if (option.state & QStyle::State_MouseOver) state |= odHotLight;
    if (!(option.state & QStyle::State_Active)) state |= odInactive;
    if (item->Checked()) state |= odChecked;
    p->save();
    p->setFont(option.font);
    p->setPen(option.palette.color(QPalette::Text));
    WithCanvas(p, [&] { v.OnDrawItem(&v, item, rect, state); });
    p->restore();
  }

  static TCustomDrawState StateOf(const QStyleOptionViewItem& o, const TQelListItem& item) {
    TCustomDrawState s = 0;
    if (o.state & QStyle::State_Selected) s |= cdsSelected;
    if (o.state & QStyle::State_HasFocus) s |= cdsFocused;
    if (!(o.state & QStyle::State_Enabled)) s |= cdsDisabled;
    if (o.state & QStyle::State_MouseOver) s |= cdsHot;
    if (item.Checked()) s |= cdsChecked;
    return s;
  }
  template <class F>
  void WithCanvas(QPainter* p, F&& handlers) const {
    // canvas_ points at the painter only while the handlers run; at every other time it is null.
    view_->canvas_ = p;
    GuardEvent(handlers);
    view_->canvas_ = nullptr;
  }

  TQelListView* view_;
};

// Qt's item view with the whole view's custom-draw events around its
// painting, and the owner-data hint of the rows it is about to paint.
template <class View>
class CustomDrawnView : public View {
 public:
  explicit CustomDrawnView(TQelListView* owner) : View(owner), owner_(owner) {}

  void doItemsLayout() override {
    View::doItemsLayout();
    // Only the icon view re-places user-moved icons after Qt lays the items out again, which would
    // otherwise put them back in the grid.
    if constexpr (std::is_same_v<View, QListView>) owner_->PlaceMovedIcons();
  }
  // The icon views' own places of their icons, in contents coordinates.
  QPoint IconPlace(const QModelIndex& index) const { return this->rectForIndex(index).topLeft(); }
  void PutIcon(const QModelIndex& index, QPoint at) { this->setPositionForIndex(at, index); }

 protected:
  // F2 renames the row whichever of its cells is current, as the platform's
  // list view does: only the caption is ever edited.
  bool edit(const QModelIndex& index, QAbstractItemView::EditTrigger trigger, QEvent* event) override {
    // A rename started from a sub-item cell is redirected to column 0 of the same row.
    if (trigger == QAbstractItemView::EditKeyPressed && index.column() > 0)
      return View::edit(index.siblingAtColumn(0), trigger, event);
    return View::edit(index, trigger, event);
  }

  void paintEvent(QPaintEvent* e) override {
    QWidget& viewport = *this->viewport();
    // skipped_row_ is cleared, so a row refused in the last paint is asked again.
    owner_->skipped_row_ = -1;
    const int count = owner_->Items().Count();
    if (owner_->OwnerData() && owner_->OnDataHint && count > 0) {
      // The first visible row comes from the viewport's top-left corner. No row there gives -1,
      // which is clamped to 0.
      const int first = std::max(0, this->indexAt(QPoint(1, 1)).row());
      int last = -1;
      // The last visible row is the larger of the rows under the bottom-left and bottom-right
      // corners; in the icon styles the right corner can hold the later row.
      for (const QPoint corner : {QPoint(1, viewport.height() - 2), QPoint(viewport.width() - 2, viewport.height() - 2)})
        last = std::max(last, this->indexAt(corner).row());
      // When no row lies under either corner, the rows end inside the viewport, and the hint runs
      // to the last row.
      if (last < 0) last = count - 1;
      GuardEvent([&] { owner_->OnDataHint(first, last); });
    }
    // A pre-paint handler that clears draw skips all of Qt's painting and the post-paint stage.
    if (!owner_->CustomDrawView(viewport, viewport.rect(), TCustomDrawStage::cdPrePaint)) return;
    View::paintEvent(e);
    owner_->CustomDrawView(viewport, viewport.rect(), TCustomDrawStage::cdPostPaint);
  }

 private:
  TQelListView* owner_;
};

// --- Columns ---------------------------------------------------------------

void TQelListColumn::SetCaption(const std::string& caption) {
  // ColumnsChanged renumbers and resets the rows, so the header picks up the new caption.
  caption_ = caption;
  if (owner_) owner_->ColumnsChanged();
}

int TQelListColumn::Width() const {
  // A stored width of 0 reports the width the header shows instead.
  if (width_ == 0 && owner_) return owner_->ShownColumnWidth(index_);
  return width_;
}

void TQelListColumn::SetWidth(int width) {
  // The width is clamped before it is stored; the clamped value is what ApplyColumnWidth applies.
  width_ = ClampColumnWidth(width, MinWidth, MaxWidth);
  if (owner_) owner_->ApplyColumnWidth(index_);
}

TQelListColumn* TQelListColumns::Add() {
  auto column = std::make_unique<TQelListColumn>();
  column->owner_ = owner_;
  // The new column's index is its position; ColumnsChanged keeps the indexes up to date.
  column->index_ = Count();
  columns_.push_back(std::move(column));
  owner_->ColumnsChanged();
  return columns_.back().get();
}

void TQelListColumns::Clear() {
  columns_.clear();
  owner_->ColumnsChanged();
}

// --- Rows ------------------------------------------------------------------

bool TQelListItem::Changing(TItemChange change) { return !owner_ || owner_->AllowChange(this, change); }

// While filling_ is set (OnData or an Asking handler), changes are not reported, so filling a row
// neither repaints nor re-sorts.
void TQelListItem::Changed(TItemChange change) {
  if (owner_ && !owner_->filling_) owner_->RowChanged(this, change);
}

void TQelListItem::SetCaption(const std::string& caption) {
  // A refused change leaves the caption untouched and reports nothing.
  if (!Changing(TItemChange::ctText)) return;
  caption_ = caption;
  Changed(TItemChange::ctText);
}

void TQelListItem::AddSubItem(const std::string& text, int image_index) {
  if (!Changing(TItemChange::ctText)) return;
  sub_items_.push_back(text);
  sub_images_.push_back(image_index);
  Changed(TItemChange::ctText);
}

void TQelListItem::SetSubItem(int i, const std::string& text) {
  if (!Changing(TItemChange::ctText)) return;
  // An index outside the sub-items throws std::out_of_range; OnChanging has already been asked at
  // that point.
  sub_items_.at(std::size_t(i)) = text;
  Changed(TItemChange::ctText);
}

void TQelListItem::ClearSubItems() {
  if (!Changing(TItemChange::ctText)) return;
  sub_items_.clear();
  sub_images_.clear();
  Changed(TItemChange::ctText);
}

void TQelListItem::SetImageIndex(int image_index) {
  if (!Changing(TItemChange::ctImage)) return;
  image_index_ = image_index;
  Changed(TItemChange::ctImage);
}

void TQelListItem::SetSubItemImage(int i, int image_index) {
  if (!Changing(TItemChange::ctImage)) return;
  sub_images_.at(std::size_t(i)) = image_index;
  Changed(TItemChange::ctImage);
}

void TQelListItem::SetChecked(bool checked) {
  if (!Changing(TItemChange::ctState)) return;
  checked_ = checked;
  Changed(TItemChange::ctState);
}

// An owner-data item answers from its owner_index_; other items are searched for in the list.
int TQelListItem::Index() const { return owner_ ? owner_->Items().IndexOf(this) : -1; }

int TQelListItem::Top() const {
  if (!owner_) return 0;
  // The top is in viewport coordinates of the view currently shown.
  return owner_->View()->visualRect(owner_->model_->index(Index(), 0)).top();
}

bool TQelListItem::Selected() const {
  return owner_ && owner_->View()->selectionModel()->isRowSelected(Index(), {});
}

void TQelListItem::SetSelected(bool selected) {
  if (!owner_) return;
  const auto flags = (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                     QItemSelectionModel::Rows;
  // The selection goes through ListSelectionModel::select, so OnChanging may refuse it.
  owner_->View()->selectionModel()->select(owner_->model_->index(Index(), 0), flags);
}

// In owner-data mode the count is the one set through SetCount, not the number of owned items.
int TQelListItems::Count() const { return owner_->OwnerData() ? owner_count_ : int(items_.size()); }

TQelListItem* TQelListItems::operator[](int i) const {
  if (!owner_->OwnerData()) return items_.at(std::size_t(i)).get();
  // Owner-data rows come from one shared item refilled on every call. A returned pointer shows the
  // last row asked for.
  if (i < 0 || i >= owner_count_) throw std::out_of_range("TQelListItems: no row " + std::to_string(i));
  return owner_->OwnerDataItem(i);
}

void TQelListItems::SetCount(int count) {
  if (!owner_->OwnerData()) return;
  // A negative count is stored as 0. The rows are reset, which clears Qt's selection.
  owner_count_ = std::max(0, count);
  owner_->RowsReset();
}

int TQelListItems::IndexOf(const TQelListItem* item) const {
  // An owner-data item knows its row. Otherwise the search is linear, and -1 means not found.
  if (item && item->owner_index_ >= 0) return item->owner_index_;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == item) return int(i);
  return -1;
}

TQelListItem* TQelListItems::Add() { return Insert(Count()); }

TQelListItem* TQelListItems::Insert(int index) {
  if (owner_->OwnerData()) throw std::logic_error("Wiersze tego widoku podaje jego właściciel (OnData)");
  // Out-of-range positions are clamped. For example, -5 inserts first and Count()+3 appends.
  index = std::clamp(index, 0, Count());
  auto item = std::make_unique<TQelListItem>();
  item->owner_ = owner_;
  TQelListItem* raw = item.get();
  owner_->model_->BeginInsert(index);
  items_.insert(items_.begin() + index, std::move(item));
  owner_->model_->EndInsert();
  // OnInsert runs after the model already shows the new row.
  if (owner_->OnInsert) owner_->OnInsert(raw);
  return raw;
}

void TQelListItems::Delete(int index) {
  // Owner-data views and bad indexes are ignored without an error.
  if (owner_->OwnerData() || index < 0 || index >= Count()) return;
  if (owner_->OnDeletion) owner_->OnDeletion(items_[std::size_t(index)].get());
  // moved_icons_ is keyed by the item's pointer, so the entry goes before the item is freed.
  owner_->moved_icons_.erase(items_[std::size_t(index)].get());
  owner_->model_->BeginRemove(index);
  items_.erase(items_.begin() + index);
  owner_->model_->EndRemove();
}

void TQelListItems::Clear() {
  // Both the owner-data count and the owned rows are emptied, so Clear empties the view in either
  // mode.
  owner_count_ = 0;
  if (owner_->OnDeletion)
    for (auto& item : items_) owner_->OnDeletion(item.get());
  items_.clear();
  owner_->moved_icons_.clear();
  owner_->RowsReset();
}

void TQelListItems::BeginUpdate() { owner_->BeginUpdate(); }
void TQelListItems::EndUpdate() { owner_->EndUpdate(); }

// --- The view --------------------------------------------------------------

TQelListView::TQelListView(QWidget* parent) : QWidget(parent) {
  // owner_item_ is the single item that OwnerDataItem refills for each owner-data row.
  model_ = new ListViewModel(this);
  owner_item_ = std::make_unique<TQelListItem>();
  owner_item_->owner_ = this;
  tree_ = new CustomDrawnView<QTreeView>(this);
  tree_->setObjectName("Report");
  tree_->setRootIsDecorated(false);
  tree_->setUniformRowHeights(true);
  tree_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  tree_->setModel(model_);
  tree_->header()->setStretchLastSection(false);
  auto* icons = new CustomDrawnView<QListView>(this);
  list_ = icons;
  // A user-moved icon's place is remembered by item, so PlaceMovedIcons can restore it after Qt
  // lays the icons out again.
  connect(icons, &QListView::indexesMoved, this, [this, icons](const QModelIndexList& moved) {
    if (owner_data_ || icon_options_.AutoArrange) return;
    for (const QModelIndex& i : moved)
      if (i.column() == 0 && i.row() < items_.Count()) moved_icons_[items_[i.row()]] = icons->IconPlace(i);
  });
  list_->setObjectName("Icons");
  list_->setModel(model_);
  // One selection for both views, asking OnChanging first.
  selection_ = new ListSelectionModel(model_, this);
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(tree_), static_cast<QAbstractItemView*>(list_)}) {
    QItemSelectionModel* unused = view->selectionModel();
    // The views' own selection models are swapped for the shared one and deleted, because
    // setSelectionModel does not delete the model it replaces.
    view->setSelectionModel(selection_);
    delete unused;
  }
  // The pointer is followed over the rows even with no button down: a row's
  // tip goes when the pointer leaves the row.
  tree_->viewport()->setMouseTracking(true);
  // hover_timer_ fires once per hovered row and then runs HoverSelect.
  list_->viewport()->setMouseTracking(true);
  hover_timer_ = new QTimer(this);
  hover_timer_->setSingleShot(true);
  connect(hover_timer_, &QTimer::timeout, this, [this] { HoverSelect(); });
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(tree_), static_cast<QAbstractItemView*>(list_)})
    view->viewport()->installEventFilter(this);
  // The selection is drawn by whether the view holds the focus.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    // A repaint is needed only when the focus crosses the view's edge, because the selection's
    // look depends on SelectionHidden.
    if (InView(old) != InView(now)) View()->viewport()->update();
  });
  // A delegate per view: Qt tells every view of a shared delegate of each
  // editor closing, and the other view complains of an editor not its own.
  tree_->setItemDelegate(new ListViewDelegate(this));
  list_->setItemDelegate(new ListViewDelegate(this));
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  stack_->addWidget(list_);
  stack_->addWidget(tree_);
  // The setters run once, so both views start consistent with the stored defaults.
  SetViewStyle(TViewStyle::vsIcon);
  SetMultiSelect(false);
  SetReadOnly(false);
  SetRowSelect(false);

  connect(selection_, &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& on, const QItemSelection& off) {
            GuardEvent([&] {
              // Deselected ranges are reported before selected ones.
              for (const auto& [ranges, selected] : {std::pair{off, false}, std::pair{on, true}})
                for (const QItemSelectionRange& r : ranges) {
                  // An owner-data view hears of a range of rows at once, as from the platform.
                  if (owner_data_ && r.top() != r.bottom()) {
                    if (OnDataStateChange)
                      OnDataStateChange(r.top(), r.bottom(), selected ? isNone : isSelected,
                                        selected ? isSelected : isNone);
                    continue;
                  }
                  // Ranges reaching only sub-item columns are not reported, so each row is
                  // reported once.
                  if (OnSelectItem && r.left() == 0)
                    for (int row = r.top(); row <= r.bottom() && row < items_.Count(); ++row)
                      OnSelectItem(items_[row], selected);
                }
            });
          });
  QHeaderView* header = tree_->header();
  header->setFirstSectionMovable(true);
  header->setHighlightSections(false);
  header->viewport()->installEventFilter(this);
  // The header is made to match the stored column_click_ and full_drag_ values.
  SetColumnClick(column_click_);
  SetFullDrag(full_drag_);
  connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
    if (!column_click_ || !OnColumnClick || section >= columns_.Count()) return;
    GuardEvent([&] { OnColumnClick(columns_[section]); });
  });
  connect(header, &QHeaderView::sectionMoved, this, [this] {
    if (OnColumnDragged) GuardEvent([&] { OnColumnDragged(); });
  });
}

TQelListView::~TQelListView() {
  // Deletion handlers see the rows while the view still exists.
  if (OnDeletion)
    for (auto& item : items_.items_) OnDeletion(item.get());
  // OnDeletion is cleared, so the rows' later destruction does not report them a second time.
  OnDeletion = nullptr;
  // The views go while the rows and columns they read still exist: a shown
  // view lays its header out again as it is hidden. What they send on the
  // way is no longer heard.
  disconnect(qApp, nullptr, this, nullptr);
  // The event filters are removed before the views go, so their last events do not reach this
  // object.
  for (QWidget* w : {tree_->viewport(), list_->viewport(), tree_->header()->viewport()}) w->removeEventFilter(this);
  delete tree_;
  delete list_;
}

QAbstractItemView* TQelListView::View() const {
  // Report style shows tree_; the other three styles share list_.
  if (view_style_ == TViewStyle::vsReport) return tree_;
  return list_;
}

void TQelListView::SetViewStyle(TViewStyle style) {
  view_style_ = style;
  // The hot row is forgotten, because the newly shown view places its rows differently.
  hot_row_ = -1;
  // The icon layout is set before the view is shown and the icon sizes after; only the list's
  // layout depends on the style.
  ApplyIconLayout();
  stack_->setCurrentWidget(View());
  ApplyIconSizes();
}

void TQelListView::SetColumnClick(bool on) {
  column_click_ = on;
  tree_->header()->setSectionsClickable(on);
}

void TQelListView::SetFullDrag(bool on) {
  full_drag_ = on;
  tree_->header()->setSectionsMovable(on);
}

bool TQelListView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == View()->viewport()) {
    // Only the shown view's viewport tracks the hot row. A move off any row gives -1, as leaving
    // the view does.
    if (event->type() == QEvent::MouseMove)
      PointerOver(View()->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).row());
    else if (event->type() == QEvent::Leave)
      PointerOver(-1);
  }
  QHeaderView* header = tree_->header();
  if (watched == header->viewport() && event->type() == QEvent::MouseButtonRelease) {
    const auto* e = static_cast<QMouseEvent*>(event);
    const int section = header->logicalIndexAt(e->position().toPoint());
    // Only a right-button release on a defined column raises OnColumnRightClick; the point is in
    // the list view's coordinates.
    if (e->button() == Qt::RightButton && OnColumnRightClick && section >= 0 && section < columns_.Count())
      GuardEvent([&] { OnColumnRightClick(columns_[section], header->viewport()->mapTo(this, e->position().toPoint())); });
  }
  return QWidget::eventFilter(watched, event);
}

void TQelListView::PointerOver(int row) {
  // Moves within the same row do nothing, so the hover timer is not restarted on every mouse move.
  if (row == hot_row_) return;
  hot_row_ = row;
  QWidget* viewport = View()->viewport();
  if (hot_track_styles_ & (htUnderlineHot | htUnderlineCold)) viewport->update();
  // The pointing hand shows only over a row, and only with htHandPoint set.
  if (row >= 0 && (hot_track_styles_ & htHandPoint)) viewport->setCursor(Qt::PointingHandCursor);
  else viewport->unsetCursor();
  // Any change of row restarts the timer; with hot_track_ set, a row hovered long enough is
  // selected.
  hover_timer_->stop();
  // The desktop's hover time: Qt has none of its own, the platform's default is 400 ms.
  if (hot_track_ && row >= 0) hover_timer_->start(hover_time_ < 0 ? 400 : hover_time_);
}

void TQelListView::HoverSelect() {
  // Nothing is selected while a mouse button is down or when the row no longer exists.
  if (hot_row_ < 0 || hot_row_ >= items_.Count() || QApplication::mouseButtons() != Qt::NoButton) return;
  const QModelIndex index = model_->index(hot_row_, 0);
  if (selection_->currentIndex().row() == hot_row_ && selection_->isRowSelected(hot_row_, {})) return;
  // ClearAndSelect replaces the selection, and ListSelectionModel lets OnChanging refuse it.
  selection_->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool TQelListView::InView(const QWidget* w) const {
  const QAbstractItemView* v = View();
  return w && (w == v || v->isAncestorOf(w));
}

bool TQelListView::SelectionHidden() const { return !InView(QApplication::focusWidget()); }

void TQelListView::SetHideSelection(bool on) {
  hide_selection_ = on;
  View()->viewport()->update();
}

void TQelListView::SetHotTrackStyles(TListHotTrackStyles styles) {
  hot_track_styles_ = styles;
  const int row = hot_row_;
  // -2 matches no row and not -1, so PointerOver cannot return early and re-applies the cursor and
  // underline.
  hot_row_ = -2;  // the pointer's row is shown again in the new style
  PointerOver(row);
  View()->viewport()->update();
}

void TQelListView::SetAllocBy(int rows) {
  alloc_by_ = std::max(0, rows);
  // Owner-data views hold no rows, so nothing is reserved for them.
  if (!owner_data_) items_.items_.reserve(std::size_t(alloc_by_));
}

void TQelListView::SetBorderStyle(TBorderStyle style) {
  border_style_ = style;
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(tree_), static_cast<QAbstractItemView*>(list_)})
    view->setFrameShape(style == TBorderStyle::bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
}

void TQelListView::SetIconOptions(const TQelIconOptions& options) {
  icon_options_ = options;
  // Turning AutoArrange on drops every remembered icon place.
  if (options.AutoArrange) moved_icons_.clear();
  ApplyIconLayout();
}

void TQelListView::PlaceMovedIcons() {
  // Remembered places apply only in icon style.
  if (moved_icons_.empty() || view_style_ != TViewStyle::vsIcon) return;
  auto* icons = static_cast<CustomDrawnView<QListView>*>(list_);
  for (int row = 0; row < items_.Count(); ++row) {
    const auto at = moved_icons_.find(items_[row]);
    if (at != moved_icons_.end()) icons->PutIcon(model_->index(row, 0), at->second);
  }
}

void TQelListView::ApplyIconLayout() {
  // iaTop lays icons left to right in rows; any other arrangement lays them top to bottom.
  const QListView::Flow along =
      icon_options_.Arrangement == TIconArrangement::iaTop ? QListView::LeftToRight : QListView::TopToBottom;
  switch (view_style_) {
    case TViewStyle::vsIcon:
      list_->setViewMode(QListView::IconMode);
      list_->setFlow(along);
      list_->setWordWrap(icon_options_.WrapText);
      // Arranged icons keep their order; otherwise the user may move them and they stay put.
      list_->setMovement(icon_options_.AutoArrange ? QListView::Static : QListView::Free);
      // Small icons ignore WrapText but may still be moved when AutoArrange is off.
      break;
    case TViewStyle::vsSmallIcon:
      list_->setViewMode(QListView::ListMode);
      list_->setFlow(along);
      list_->setMovement(icon_options_.AutoArrange ? QListView::Static : QListView::Free);
      break;
    case TViewStyle::vsList:
      list_->setViewMode(QListView::ListMode);
      list_->setFlow(QListView::TopToBottom);
      list_->setMovement(QListView::Static);
      break;
    case TViewStyle::vsReport: return;
  }
  // Every list_ style wraps, so icons fill the width or height before scrolling.
  list_->setWrapping(true);
}

void TQelListView::SetGridLines(bool on) {
  grid_lines_ = on;
  tree_->viewport()->update();
}

void TQelListView::SetRowSelect(bool on) {
  row_select_ = on;
  tree_->setAllColumnsShowFocus(on);
  tree_->viewport()->update();
}

void TQelListView::SetOwnerData(bool on) {
  // Setting the current mode again keeps the rows and the selection.
  if (on == owner_data_) return;
  // The selection and rows are cleared before the switch, so no row of one mode stays under the
  // other.
  selection_->clear();
  items_.Clear();  // resets the rows, which number none either way
  owner_data_ = on;
}

void TQelListView::SetLargeImages(TImageList* images) {
  large_images_ = images;
  ApplyIconSizes();
}

void TQelListView::SetStateImages(TImageList* images) {
  state_images_ = images;
  // The row sizes depend on the state image width through sizeHint, so the items are laid out
  // again.
  View()->doItemsLayout();
  View()->viewport()->update();
}

void TQelListView::SetOwnerDraw(bool on) {
  owner_draw_ = on;
  tree_->viewport()->update();
}

template <class F>
void TQelListView::Asking(F&& handler) {
  // The previous value is restored, so a call nested inside OnData keeps the outer filling state.
  const bool was = filling_;
  filling_ = true;
  GuardEvent(handler);
  filling_ = was;
}

int TQelListView::ShownImageIndex(TQelListItem* item, int column) {
  if (column == 0) {
    // The handler may set the item's image index. With filling_ set, that change neither asks
    // OnChanging nor is reported.
    if (OnGetImageIndex) Asking([&] { OnGetImageIndex(item); });
    return item->ImageIndex();
  }
  // A column without a sub-item shows no image (-1).
  if (column - 1 >= int(item->SubItems().size())) return -1;
  int index = item->SubItemImage(column - 1);
  if (OnGetSubItemImage) Asking([&] { OnGetSubItemImage(item, column - 1, index); });
  return index;
}

void TQelListView::SetSmallImages(TImageList* images) {
  small_images_ = images;
  ApplyIconSizes();
}

void TQelListView::ApplyIconSizes() {
  // list_ takes the large images only in icon style. tree_ always takes the small ones.
  const TImageList* list = view_style_ == TViewStyle::vsIcon ? large_images_ : small_images_;
  list_->setIconSize(list ? list->Size() : QSize());
  tree_->setIconSize(small_images_ ? small_images_->Size() : QSize());
  model_->ImagesChanged();
}

TQelListItem* TQelListView::OwnerDataItem(int row) {
  TQelListItem& item = *owner_item_;
  // Every field is reset, so values from the previous row never leak into the next one.
  // owner_index_ lets Index() answer without a search.
  item.caption_.clear();
  item.sub_items_.clear();
  item.sub_images_.clear();
  item.image_index_ = item.StateIndex = item.OverlayIndex = -1;
  item.Data = 0;
  item.checked_ = false;
  item.owner_index_ = row;
  // filling_ lets OnData's setters skip OnChanging and change reporting.
  filling_ = true;
  GuardEvent([&] {
    if (OnData) OnData(&item);
  });
  filling_ = false;
  return &item;
}

bool TQelListView::AllowChange(TQelListItem* item, TItemChange change) {
  // While a row is being filled no one is asked, and every change is allowed.
  if (!OnChanging || filling_) return true;
  bool allow = false;  // a handler that abandons the command refuses the change
  GuardEvent([&] {
    bool a = true;
    OnChanging(item, change, a);
    allow = a;
  });
  return allow;
}

int TQelListView::FindOwnerData(TItemFind find, const std::string& text, int start, bool wrap) {
  int index = -1;
  // OnDataFind returns its row through `index`; -1 means not found.
  if (OnDataFind) GuardEvent([&] { OnDataFind(find, text, QPoint(), nullptr, start, TSearchDirection::sdAll, wrap, index); });
  return index;
}

TQelListItem* TQelListView::FindCaption(int start, const std::string& text, bool partial, bool inclusive, bool wrap) {
  // With inclusive set the search begins at `start`, otherwise at the next row. For example, start
  // 3 not inclusive searches from 4, and with wrap then rows 0 to 3.
  const int from = std::max(0, inclusive ? start : start + 1);
  if (owner_data_) {
    const int found =
        FindOwnerData(partial ? TItemFind::ifPartialString : TItemFind::ifExactString, text, from, wrap);
    return found >= 0 && found < items_.Count() ? items_[found] : nullptr;
  }
  // As the platform's list view: letter case does not matter.
  const std::string wanted = UpperText(text);
  // An exact search compares whole captions; a partial one needs only the caption's beginning to
  // match.
  auto matches = [&](int row) {
    const std::string caption = UpperText(items_[row]->Caption());
    return partial ? caption.starts_with(wanted) : caption == wanted;
  };
  const int n = items_.Count();
  for (int row = from; row < n; ++row)
    if (matches(row)) return items_[row];
  // The wrapped part covers the rows before `from`, clamped to the row count.
  for (int row = 0; wrap && row < std::min(from, n); ++row)
    if (matches(row)) return items_[row];
  return nullptr;
}

bool TQelListView::CustomDrawView(QWidget& viewport, const QRect& rect, TCustomDrawStage stage) {
  const bool prepaint = stage == TCustomDrawStage::cdPrePaint;
  // With no handler for this stage, drawing goes on and no painter is opened.
  if (!OnAdvancedCustomDraw && !(prepaint && OnCustomDraw)) return true;
  bool draw = true;
  // The painter is closed when this function returns, before Qt's own painting opens its own
  // painter.
  QPainter painter(&viewport);
  canvas_ = &painter;
  GuardEvent([&] {
    if (OnAdvancedCustomDraw) OnAdvancedCustomDraw(this, rect, stage, draw);
    if (prepaint && draw && OnCustomDraw) OnCustomDraw(this, rect, draw);
  });
  canvas_ = nullptr;
  return draw;
}

void TQelListView::SetCheckboxes(bool on) {
  checkboxes_ = on;
  // The rows are reset, so the views re-read the flags and check states.
  RowsReset();
}

void TQelListView::SetMultiSelect(bool on) {
  multi_select_ = on;
  const auto mode = on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
  tree_->setSelectionMode(mode);
  list_->setSelectionMode(mode);
}

void TQelListView::SetReadOnly(bool on) {
  read_only_ = on;
  const auto triggers = on ? QAbstractItemView::NoEditTriggers
                           : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked;
  tree_->setEditTriggers(triggers);
  list_->setEditTriggers(triggers);
}

void TQelListView::SetShowColumnHeaders(bool on) {
  show_headers_ = on;
  tree_->setHeaderHidden(!on);
}

void TQelListView::SetSortType(TSortType type) {
  // During an update the new sort type is held until EndUpdate, which applies it and sorts once.
  if (Updating()) {
    held_sort_ = type;
    return;
  }
  sort_type_ = type;
  Sort();
}

TQelListItem* TQelListView::Selected() const {
  // The first selected row by position, read from the shared selection model.
  for (int i = 0; i < items_.Count(); ++i)
    if (tree_->selectionModel()->isRowSelected(i, {})) return items_[i];
  return nullptr;
}

void TQelListView::SetSelected(TQelListItem* item) {
  QItemSelectionModel* s = tree_->selectionModel();
  if (!item) {
    s->clearSelection();
    return;
  }
  const QModelIndex index = model_->index(item->Index(), 0);
  // In multi-select the item is added to the selection, otherwise it replaces it; in both cases it
  // becomes the current row.
  s->setCurrentIndex(index, (multi_select_ ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) |
                                QItemSelectionModel::Rows);
}

void TQelListView::Scroll(int dx, int dy) {
  QAbstractItemView* v = View();
  v->horizontalScrollBar()->setValue(v->horizontalScrollBar()->value() + dx);
  v->verticalScrollBar()->setValue(v->verticalScrollBar()->value() + dy);
}

void TQelListView::RowsReset() {
  if (owner_data_) {  // the selection stays by row; asking for every row would fill each one
    model_->Reset();
    return;
  }
  // A model reset clears Qt's selection. The selected items are remembered by pointer and
  // re-selected afterwards, which again goes through OnChanging.
  const std::vector<TQelListItem*> selected = [this] {
    std::vector<TQelListItem*> out;
    for (int i = 0; i < items_.Count(); ++i)
      if (items_[i]->Selected()) out.push_back(items_[i]);
    return out;
  }();
  model_->Reset();
  for (TQelListItem* item : selected)
    if (item->Index() >= 0) item->SetSelected(true);
}

void TQelListView::RowChanged(TQelListItem* item, TItemChange change) {
  // An item not in the view reports nothing.
  const int row = item->Index();
  if (row < 0) return;
  model_->RowChanged(row);
  if (OnChange) GuardEvent([&] { OnChange(item, change); });
  // Text-based sort types re-sort after each change unless an update is in progress.
  if ((sort_type_ == TSortType::stText || sort_type_ == TSortType::stBoth) && !Updating()) Sort();
}

void TQelListView::ColumnsChanged() {
  // Column indexes are renumbered first, because widths are applied by index.
  for (int i = 0; i < columns_.Count(); ++i) columns_[i]->index_ = i;
  RowsReset();
  for (int i = 0; i < columns_.Count(); ++i) ApplyColumnWidth(i);
}

int TQelListView::ShownColumnWidth(int column) const { return tree_->columnWidth(column); }

void TQelListView::ApplyColumnWidth(int column) {
  const int w = columns_[column]->width_;
  // A positive width is set. A negative one is sized to contents, except during an update. Zero
  // leaves the header's width.
  if (w > 0) tree_->setColumnWidth(column, w);
  else if (w < 0 && !Updating()) tree_->resizeColumnToContents(column);
}

void TQelListView::Sort() {
  if (sort_type_ != TSortType::stNone) SortRows();
}

void TQelListView::SortRows() {
  if (owner_data_ || items_.Count() < 2) return;
  auto& rows = items_.items_;
  // Without a handler the captions decide whatever the sort type, as in the
  // platform's list view.
  auto less = [&](std::size_t ia, std::size_t ib) {
    // Only the order array is sorted; the rows stay in place until Reorder.
    const TQelListItem* a = rows[ia].get();
    const TQelListItem* b = rows[ib].get();
    int c = 0;
    // Without OnCompare the comparison falls back to the captions, ignoring case.
    if (OnCompare) OnCompare(rows[ia].get(), rows[ib].get(), 0, c);
    else c = QString::fromStdString(a->Caption()).compare(QString::fromStdString(b->Caption()), Qt::CaseInsensitive);
    return c < 0;
  };
  // The handler may abandon the sort halfway: the order is worked out aside
  // and the rows move only once it is complete.
  std::vector<std::size_t> order(rows.size());
  // The order starts as the identity: entry i names old row i.
  std::iota(order.begin(), order.end(), std::size_t(0));
  const bool complete = GuardEvent([&] { std::stable_sort(order.begin(), order.end(), less); });
  // An abandoned sort, or one that leaves every row in place, moves nothing and sends no layout
  // signals.
  if (!complete || std::is_sorted(order.begin(), order.end())) return;
  // Reorder moves the rows inside the layout-change signals, so the selection and current row
  // follow them.
  model_->Reorder(order, [&] {
    std::vector<std::unique_ptr<TQelListItem>> sorted;
    sorted.reserve(rows.size());
    for (std::size_t i : order) sorted.push_back(std::move(rows[i]));
    rows.swap(sorted);
  });
}

void TQelListView::BeginUpdate() {
  // Calls nest, and only the outermost one does the work.
  if (update_count_++ > 0) return;
  held_sort_ = sort_type_;
  sort_type_ = TSortType::stNone;
  // Columns the view sizes itself stay at their present width until the end.
  for (int i = 0; i < columns_.Count(); ++i)
    if (columns_[i]->width_ < 0) tree_->setColumnWidth(i, tree_->columnWidth(i));
  // Painting of both views and the header stops until the matching EndUpdate.
  tree_->setUpdatesEnabled(false);
  tree_->header()->setUpdatesEnabled(false);
  list_->setUpdatesEnabled(false);
}

void TQelListView::EndUpdate() {
  // An unmatched EndUpdate is ignored; only the last of a nested set restores anything.
  if (update_count_ == 0 || --update_count_ > 0) return;
  sort_type_ = held_sort_;
  Sort();
  // Auto-sized columns fit their contents once now that all rows are in place.
  for (int i = 0; i < columns_.Count(); ++i)
    if (columns_[i]->width_ < 0) ApplyColumnWidth(i);
  tree_->setUpdatesEnabled(true);
  tree_->header()->setUpdatesEnabled(true);
  list_->setUpdatesEnabled(true);
  View()->viewport()->update();
}

}  // namespace plenvu
