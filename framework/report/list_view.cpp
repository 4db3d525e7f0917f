#include "framework/report/list_view.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QListView>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTreeView>

#include <algorithm>
#include <numeric>

#include "framework/notify_event.h"

namespace plenvu {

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
    return parent.isValid() ? 0 : std::max(1, view_->Columns().Count());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= view_->Items().Count()) return {};
    const TQelListItem* item = view_->Items()[index.row()];
    const int c = index.column();
    switch (role) {
      case Qt::DisplayRole:
      case Qt::EditRole: {
        if (c == 0) return QString::fromStdString(item->Caption());
        const StringList& subs = item->SubItems();
        return c - 1 < int(subs.size()) ? QString::fromStdString(subs[std::size_t(c - 1)]) : QString();
      }
      case Qt::CheckStateRole:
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
    return f;
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid() || index.column() != 0) return false;
    TQelListItem* item = view_->Items()[index.row()];
    bool done = false;
    GuardEvent([&] {
      if (role == Qt::CheckStateRole) {
        item->SetChecked(value.toInt() == Qt::Checked);
        done = true;
      } else if (role == Qt::EditRole) {
        std::string text = value.toString().toStdString();
        if (view_->OnEdited) view_->OnEdited(item, text);
        item->SetCaption(text);
        done = true;
      }
    });
    return done;
  }

  void Reset() {
    beginResetModel();
    endResetModel();
  }
  void RowChanged(int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); }
  void BeginInsert(int row) { beginInsertRows({}, row, row); }
  void EndInsert() { endInsertRows(); }
  void BeginRemove(int row) { beginRemoveRows({}, row, row); }
  void EndRemove() { endRemoveRows(); }

 private:
  QVariant AlignmentOf(int column) const {
    if (column >= view_->Columns().Count()) return {};
    switch (view_->Columns()[column]->Alignment) {
      case TAlignment::taRightJustify: return int(Qt::AlignRight | Qt::AlignVCenter);
      case TAlignment::taCenter: return int(Qt::AlignCenter);
      case TAlignment::taLeftJustify: break;
    }
    return int(Qt::AlignLeft | Qt::AlignVCenter);
  }

  TQelListView* view_;
};

// --- Columns ---------------------------------------------------------------

void TQelListColumn::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (owner_) owner_->ColumnsChanged();
}

int TQelListColumn::Width() const {
  if (width_ == 0 && owner_) return owner_->ShownColumnWidth(index_);
  return width_;
}

void TQelListColumn::SetWidth(int width) {
  width_ = ClampColumnWidth(width, MinWidth, MaxWidth);
  if (owner_) owner_->ApplyColumnWidth(index_);
}

TQelListColumn* TQelListColumns::Add() {
  auto column = std::make_unique<TQelListColumn>();
  column->owner_ = owner_;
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

void TQelListItem::Changed() {
  if (owner_) owner_->RowChanged(Index());
}

void TQelListItem::SetCaption(const std::string& caption) {
  caption_ = caption;
  Changed();
}

void TQelListItem::AddSubItem(const std::string& text, int image_index) {
  sub_items_.push_back(text);
  sub_images_.push_back(image_index);
  Changed();
}

void TQelListItem::SetSubItem(int i, const std::string& text) {
  sub_items_.at(std::size_t(i)) = text;
  Changed();
}

void TQelListItem::ClearSubItems() {
  sub_items_.clear();
  sub_images_.clear();
  Changed();
}

void TQelListItem::SetChecked(bool checked) {
  checked_ = checked;
  Changed();
}

int TQelListItem::Index() const { return owner_ ? owner_->Items().IndexOf(this) : -1; }

int TQelListItem::Top() const {
  if (!owner_) return 0;
  return owner_->View()->visualRect(owner_->model_->index(Index(), 0)).top();
}

bool TQelListItem::Selected() const {
  return owner_ && owner_->View()->selectionModel()->isRowSelected(Index(), {});
}

void TQelListItem::SetSelected(bool selected) {
  if (!owner_) return;
  const auto flags = (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                     QItemSelectionModel::Rows;
  owner_->View()->selectionModel()->select(owner_->model_->index(Index(), 0), flags);
}

int TQelListItems::IndexOf(const TQelListItem* item) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == item) return int(i);
  return -1;
}

TQelListItem* TQelListItems::Add() { return Insert(Count()); }

TQelListItem* TQelListItems::Insert(int index) {
  index = std::clamp(index, 0, Count());
  auto item = std::make_unique<TQelListItem>();
  item->owner_ = owner_;
  TQelListItem* raw = item.get();
  owner_->model_->BeginInsert(index);
  items_.insert(items_.begin() + index, std::move(item));
  owner_->model_->EndInsert();
  if (owner_->OnInsert) owner_->OnInsert(raw);
  return raw;
}

void TQelListItems::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  if (owner_->OnDeletion) owner_->OnDeletion(items_[std::size_t(index)].get());
  owner_->model_->BeginRemove(index);
  items_.erase(items_.begin() + index);
  owner_->model_->EndRemove();
}

void TQelListItems::Clear() {
  if (owner_->OnDeletion)
    for (auto& item : items_) owner_->OnDeletion(item.get());
  items_.clear();
  owner_->RowsReset();
}

void TQelListItems::BeginUpdate() { owner_->BeginUpdate(); }
void TQelListItems::EndUpdate() { owner_->EndUpdate(); }

// --- The view --------------------------------------------------------------

TQelListView::TQelListView(QWidget* parent) : QWidget(parent) {
  model_ = new ListViewModel(this);
  tree_ = new QTreeView(this);
  tree_->setObjectName("Report");
  tree_->setRootIsDecorated(false);
  tree_->setUniformRowHeights(true);
  tree_->setAllColumnsShowFocus(true);
  tree_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  tree_->setModel(model_);
  tree_->header()->setStretchLastSection(false);
  list_ = new QListView(this);
  list_->setObjectName("Icons");
  list_->setModel(model_);
  QItemSelectionModel* unused = list_->selectionModel();
  list_->setSelectionModel(tree_->selectionModel());
  delete unused;
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  stack_->addWidget(list_);
  stack_->addWidget(tree_);
  SetViewStyle(TViewStyle::vsIcon);
  SetMultiSelect(false);
  SetReadOnly(false);

  connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& on, const QItemSelection& off) {
            if (!OnSelectItem) return;
            GuardEvent([&] {
              for (const QModelIndex& i : off.indexes())
                if (i.column() == 0 && i.row() < items_.Count()) OnSelectItem(items_[i.row()], false);
              for (const QModelIndex& i : on.indexes())
                if (i.column() == 0 && i.row() < items_.Count()) OnSelectItem(items_[i.row()], true);
            });
          });
  connect(tree_->header(), &QHeaderView::sectionClicked, this, [this](int section) {
    if (!ColumnClick || !OnColumnClick || section >= columns_.Count()) return;
    GuardEvent([&] { OnColumnClick(columns_[section]); });
  });
}

TQelListView::~TQelListView() {
  // Deletion handlers see the rows while the view still exists.
  if (OnDeletion)
    for (auto& item : items_.items_) OnDeletion(item.get());
  OnDeletion = nullptr;
}

QAbstractItemView* TQelListView::View() const {
  if (view_style_ == TViewStyle::vsReport) return tree_;
  return list_;
}

void TQelListView::SetViewStyle(TViewStyle style) {
  view_style_ = style;
  switch (style) {
    case TViewStyle::vsIcon:
      list_->setViewMode(QListView::IconMode);
      list_->setWordWrap(IconOptions.WrapText);
      break;
    case TViewStyle::vsSmallIcon:
      list_->setViewMode(QListView::ListMode);
      list_->setFlow(QListView::LeftToRight);
      list_->setWrapping(true);
      break;
    case TViewStyle::vsList:
      list_->setViewMode(QListView::ListMode);
      list_->setFlow(QListView::TopToBottom);
      list_->setWrapping(true);
      break;
    case TViewStyle::vsReport: break;
  }
  stack_->setCurrentWidget(View());
}

void TQelListView::SetCheckboxes(bool on) {
  checkboxes_ = on;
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
  if (Updating()) {
    held_sort_ = type;
    return;
  }
  sort_type_ = type;
  Sort();
}

TQelListItem* TQelListView::Selected() const {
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
  s->setCurrentIndex(index, (multi_select_ ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) |
                                QItemSelectionModel::Rows);
}

void TQelListView::Scroll(int dx, int dy) {
  QAbstractItemView* v = View();
  v->horizontalScrollBar()->setValue(v->horizontalScrollBar()->value() + dx);
  v->verticalScrollBar()->setValue(v->verticalScrollBar()->value() + dy);
}

void TQelListView::RowsReset() {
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

void TQelListView::RowChanged(int row) {
  if (row < 0) return;
  model_->RowChanged(row);
  if (OnChange) GuardEvent([&] { OnChange(items_[row]); });
  if ((sort_type_ == TSortType::stText || sort_type_ == TSortType::stBoth) && !Updating()) Sort();
}

void TQelListView::ColumnsChanged() {
  for (int i = 0; i < columns_.Count(); ++i) columns_[i]->index_ = i;
  RowsReset();
  for (int i = 0; i < columns_.Count(); ++i) ApplyColumnWidth(i);
}

int TQelListView::ShownColumnWidth(int column) const { return tree_->columnWidth(column); }

void TQelListView::ApplyColumnWidth(int column) {
  const int w = columns_[column]->width_;
  if (w > 0) tree_->setColumnWidth(column, w);
  else if (w < 0 && !Updating()) tree_->resizeColumnToContents(column);
}

void TQelListView::Sort() {
  if (sort_type_ == TSortType::stNone || items_.Count() < 2) return;
  auto& rows = items_.items_;
  auto less = [&](std::size_t ia, std::size_t ib) {
    const TQelListItem* a = rows[ia].get();
    const TQelListItem* b = rows[ib].get();
    int c = 0;
    if (OnCompare) OnCompare(rows[ia].get(), rows[ib].get(), 0, c);
    else if (sort_type_ == TSortType::stData) c = a->Data < b->Data ? -1 : a->Data > b->Data ? 1 : 0;
    else c = QString::fromStdString(a->Caption()).compare(QString::fromStdString(b->Caption()), Qt::CaseInsensitive);
    return c < 0;
  };
  std::vector<TQelListItem*> selected;
  for (int i = 0; i < items_.Count(); ++i)
    if (items_[i]->Selected()) selected.push_back(items_[i]);
  // The handler may abandon the sort halfway: the order is worked out aside
  // and the rows move only once it is complete.
  GuardEvent([&] {
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), less);
    std::vector<std::unique_ptr<TQelListItem>> sorted;
    sorted.reserve(rows.size());
    for (std::size_t i : order) sorted.push_back(std::move(rows[i]));
    rows.swap(sorted);
  });
  model_->Reset();
  for (TQelListItem* item : selected) item->SetSelected(true);
}

void TQelListView::BeginUpdate() {
  if (update_count_++ > 0) return;
  held_sort_ = sort_type_;
  sort_type_ = TSortType::stNone;
  // Columns the view sizes itself stay at their present width until the end.
  for (int i = 0; i < columns_.Count(); ++i)
    if (columns_[i]->width_ < 0) tree_->setColumnWidth(i, tree_->columnWidth(i));
  tree_->setUpdatesEnabled(false);
  tree_->header()->setUpdatesEnabled(false);
  list_->setUpdatesEnabled(false);
}

void TQelListView::EndUpdate() {
  if (update_count_ == 0 || --update_count_ > 0) return;
  sort_type_ = held_sort_;
  Sort();
  for (int i = 0; i < columns_.Count(); ++i)
    if (columns_[i]->width_ < 0) ApplyColumnWidth(i);
  tree_->setUpdatesEnabled(true);
  tree_->header()->setUpdatesEnabled(true);
  list_->setUpdatesEnabled(true);
  View()->viewport()->update();
}

}  // namespace plenvu
