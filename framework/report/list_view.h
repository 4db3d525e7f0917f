#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "framework/text/text_utils.h"

class QAbstractItemView;
class QListView;
class QStackedLayout;
class QTreeView;

namespace plenvu {

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
enum class TSortType { stNone, stData, stText, stBoth };
enum class TIconArrangement { iaTop, iaLeft };

class TQelListView;
class TQelListItems;

// A column's width held between MinWidth and MaxWidth; negative widths (the
// view computes them) are kept.
int ClampColumnWidth(int value, int min_width, int max_width);

class TQelListColumn {
 public:
  TAlignment Alignment = TAlignment::taLeftJustify;
  bool AutoSize = false;
  int ImageIndex = -1;
  int MaxWidth = 0;  // 0: no limit
  int MinWidth = 0;
  int Tag = 0;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  // The stored width; 0 reads the width the view shows.
  int Width() const;
  int StoredWidth() const { return width_; }
  void SetWidth(int width);
  int Index() const { return index_; }

 private:
  friend class TQelListView;
  friend class TQelListColumns;
  TQelListView* owner_ = nullptr;
  int index_ = 0;
  std::string caption_;
  int width_ = 50;
};

class TQelListItem {
 public:
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  const StringList& SubItems() const { return sub_items_; }
  void AddSubItem(const std::string& text, int image_index = -1);
  void SetSubItem(int i, const std::string& text);
  void ClearSubItems();
  // One image index per sub-item.
  int SubItemImage(int i) const { return sub_images_.at(std::size_t(i)); }
  void SetSubItemImage(int i, int image_index) { sub_images_.at(std::size_t(i)) = image_index; }

  int ImageIndex = -1;
  int StateIndex = -1;
  int OverlayIndex = -1;
  // The user's tag for the row (32 bits, as the "Data" stream keeps it).
  std::uint32_t Data = 0;

  int Index() const;
  // Vertical position of the row in the view.
  int Top() const;
  bool Selected() const;
  void SetSelected(bool selected);
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  TQelListView* ListView() const { return owner_; }

 private:
  friend class TQelListItems;
  friend class TQelListView;
  void Changed();
  TQelListView* owner_ = nullptr;
  std::string caption_;
  StringList sub_items_;
  std::vector<int> sub_images_;
  bool checked_ = false;
};

class TQelListItems {
 public:
  int Count() const { return int(items_.size()); }
  TQelListItem* operator[](int i) const { return items_.at(std::size_t(i)).get(); }
  TQelListItem* Add();
  TQelListItem* Insert(int index);
  void Delete(int index);
  void Clear();
  int IndexOf(const TQelListItem* item) const;
  void BeginUpdate();
  void EndUpdate();

 private:
  friend class TQelListView;
  explicit TQelListItems(TQelListView* owner) : owner_(owner) {}
  TQelListView* owner_;
  std::vector<std::unique_ptr<TQelListItem>> items_;
};

class TQelListColumns {
 public:
  int Count() const { return int(columns_.size()); }
  TQelListColumn* operator[](int i) const { return columns_.at(std::size_t(i)).get(); }
  TQelListColumn* Add();
  void Clear();

 private:
  friend class TQelListView;
  explicit TQelListColumns(TQelListView* owner) : owner_(owner) {}
  TQelListView* owner_;
  std::vector<std::unique_ptr<TQelListColumn>> columns_;
};

struct TQelIconOptions {
  TIconArrangement Arrangement = TIconArrangement::iaTop;
  bool AutoArrange = false;
  bool WrapText = true;
};

class ListViewModel;

// The framework's list view: columns, rows with sub-items, icon, list and
// report views and check boxes, shown through Qt's item views.
class TQelListView : public QWidget {
  Q_OBJECT
 public:
  explicit TQelListView(QWidget* parent = nullptr);
  ~TQelListView() override;

  TQelListColumns& Columns() { return columns_; }
  const TQelListColumns& Columns() const { return columns_; }
  TQelListColumn* Column(int i) const { return columns_[i]; }
  TQelListItems& Items() { return items_; }
  const TQelListItems& Items() const { return items_; }

  // The first selected row or null; setting null clears the selection.
  TQelListItem* Selected() const;
  void SetSelected(TQelListItem* item);
  void Scroll(int dx, int dy);

  TViewStyle ViewStyle() const { return view_style_; }
  void SetViewStyle(TViewStyle style);
  TSortType SortType() const { return sort_type_; }
  void SetSortType(TSortType type);
  void AlphaSort() { Sort(); }
  bool Checkboxes() const { return checkboxes_; }
  void SetCheckboxes(bool on);
  bool MultiSelect() const { return multi_select_; }
  void SetMultiSelect(bool on);
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool on);
  bool ShowColumnHeaders() const { return show_headers_; }
  void SetShowColumnHeaders(bool on);
  bool GridLines() const { return grid_lines_; }
  void SetGridLines(bool on) { grid_lines_ = on; }
  bool RowSelect() const { return row_select_; }
  void SetRowSelect(bool on) { row_select_ = on; }
  bool OwnerData = false;
  bool ColumnClick = true;
  bool HideSelection = true;
  bool HotTrack = false;
  int HoverTime = -1;
  int AllocBy = 0;
  TQelIconOptions IconOptions;

  // Events.
  std::function<void(TQelListItem* item, bool selected)> OnSelectItem;
  std::function<void(TQelListColumn* column)> OnColumnClick;
  std::function<void(TQelListItem* a, TQelListItem* b, int data, int& compare)> OnCompare;
  std::function<void(TQelListItem* item)> OnInsert;
  std::function<void(TQelListItem* item)> OnDeletion;
  std::function<void(TQelListItem* item)> OnChange;
  std::function<void(TQelListItem* item, std::string& text)> OnEdited;

  // The view that shows the rows now (report: a tree view; the rest: a list view).
  QAbstractItemView* View() const;
  bool Updating() const { return update_count_ > 0; }

 private:
  friend class TQelListItem;
  friend class TQelListItems;
  friend class TQelListColumn;
  friend class TQelListColumns;
  void RowsReset();
  void RowChanged(int row);
  void ColumnsChanged();
  void ApplyColumnWidth(int column);
  int ShownColumnWidth(int column) const;
  void Sort();
  void BeginUpdate();
  void EndUpdate();

  TQelListColumns columns_{this};
  TQelListItems items_{this};
  ListViewModel* model_ = nullptr;
  QTreeView* tree_ = nullptr;
  QListView* list_ = nullptr;
  QStackedLayout* stack_ = nullptr;
  TViewStyle view_style_ = TViewStyle::vsIcon;
  TSortType sort_type_ = TSortType::stNone;
  TSortType held_sort_ = TSortType::stNone;
  bool checkboxes_ = false, multi_select_ = false, read_only_ = false, show_headers_ = true;
  bool grid_lines_ = false, row_select_ = false;
  int update_count_ = 0;
};

}  // namespace plenvu
