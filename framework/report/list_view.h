#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "framework/controls/border_style.h"
#include "framework/report/image_list.h"
#include "framework/text/text_utils.h"

class QAbstractItemView;
class QListView;
class QPainter;
class QStackedLayout;
class QTimer;
class QTreeView;

namespace plenvu {

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
enum class TSortType { stNone, stData, stText, stBoth };
enum class TIconArrangement { iaTop, iaLeft };
// What is about to change, or changed, in a row.
enum class TItemChange { ctText, ctImage, ctState };
// When a custom-draw event comes: before or after the default drawing (the
// erase stages are not sent, as by the platform's list view unless asked).
enum class TCustomDrawStage { cdPrePaint, cdPostPaint, cdPreErase, cdPostErase };
// The state of a row being drawn, a set of these bits.
enum TCustomDrawStateBit : unsigned {
  cdsSelected = 1, cdsGrayed = 2, cdsDisabled = 4, cdsChecked = 8, cdsFocused = 16,
  cdsDefault = 32, cdsHot = 64, cdsMarked = 128, cdsIndeterminate = 256
};
using TCustomDrawState = unsigned;
// The state of a row an OnDrawItem handler paints, a set of these bits.
enum TOwnerDrawStateBit : unsigned {
  odSelected = 1, odGrayed = 2, odDisabled = 4, odChecked = 8, odFocused = 16, odDefault = 32, odHotLight = 64,
  odInactive = 128, odNoAccel = 256, odNoFocusRect = 512
};
using TOwnerDrawState = unsigned;
// The states of rows in an owner-data view, a set of these bits.
enum TItemStateBit : unsigned { isNone = 0, isCut = 1, isDropHilited = 2, isFocused = 4, isSelected = 8, isActivating = 16 };
using TItemStates = unsigned;
// How an owner-data view asks its owner to find a row.
enum class TItemFind { ifData, ifPartialString, ifExactString, ifNearest };
enum class TSearchDirection { sdLeft, sdRight, sdAbove, sdBelow, sdAll };
// How rows answer the pointer, a set of these bits: the hand over a row, the
// rows not under the pointer underlined, the row under it underlined.
enum TListHotTrackStyleBit : unsigned { htHandPoint = 1, htUnderlineCold = 2, htUnderlineHot = 4 };
using TListHotTrackStyles = unsigned;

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
  void SetSubItemImage(int i, int image_index);
  // The row's image in the view's image lists; -1 for none.
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int image_index);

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
  // False when the view's OnChanging refuses the change.
  bool Changing(TItemChange change);
  void Changed(TItemChange change);
  TQelListView* owner_ = nullptr;
  int owner_index_ = -1;  // the row an owner-data view filled this item for
  std::string caption_;
  StringList sub_items_;
  std::vector<int> sub_images_;
  int image_index_ = -1;
  bool checked_ = false;
};

class TQelListItems {
 public:
  int Count() const;
  // In an owner-data view every row is one item, filled through OnData on each
  // access: read what is needed before asking for the next row.
  TQelListItem* operator[](int i) const;
  // The row count of an owner-data view.
  void SetCount(int count);
  // For a view that keeps its rows (not owner data).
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
  int owner_count_ = 0;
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
class ListViewDelegate;
class ListSelectionModel;
template <class View>
class CustomDrawnView;

// The framework's list view: columns, rows with sub-items and images, icon,
// list and report views, check boxes, owner data and custom drawing, shown
// through Qt's item views.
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
  // Sorts the rows once, whatever SortType says.
  void AlphaSort() { SortRows(); }
  bool Checkboxes() const { return checkboxes_; }
  void SetCheckboxes(bool on);
  bool MultiSelect() const { return multi_select_; }
  void SetMultiSelect(bool on);
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool on);
  bool ShowColumnHeaders() const { return show_headers_; }
  void SetShowColumnHeaders(bool on);
  // Report view: lines round every cell.
  bool GridLines() const { return grid_lines_; }
  void SetGridLines(bool on);
  // Report view: the selection and focus cover the whole row, not only the caption.
  bool RowSelect() const { return row_select_; }
  void SetRowSelect(bool on);
  // Rows that live with the owner: Items().SetCount sets how many, OnData
  // fills each one when the view needs it. Switching it clears the rows.
  bool OwnerData() const { return owner_data_; }
  void SetOwnerData(bool on);
  // Row images of the icon view, and of the other views and the sub-items;
  // the caller keeps the lists alive while the view uses them.
  TImageList* LargeImages() const { return large_images_; }
  void SetLargeImages(TImageList* images);
  TImageList* SmallImages() const { return small_images_; }
  void SetSmallImages(TImageList* images);
  // Drawn left of a row's image at the row's StateIndex.
  TImageList* StateImages() const { return state_images_; }
  void SetStateImages(TImageList* images);
  // Report view: OnDrawItem paints every row, the default drawing is skipped.
  bool OwnerDraw() const { return owner_draw_; }
  void SetOwnerDraw(bool on);
  // The painter of the custom-draw event being handled (null outside one).
  // The font, pen colour and brush a handler leaves on it are what the
  // default drawing of that row or cell uses.
  QPainter* Canvas() const { return canvas_; }
  // The first row from `start` (after it unless `inclusive`) whose caption
  // is `text`, or begins with it when `partial`; from the top again with
  // `wrap`. An owner-data view asks OnDataFind. Null when none.
  TQelListItem* FindCaption(int start, const std::string& text, bool partial, bool inclusive, bool wrap);
  // Report view: a click on a column's header fires OnColumnClick; off, the
  // header does not react to the left button.
  bool ColumnClick() const { return column_click_; }
  void SetColumnClick(bool on);
  // Report view: the user may drag a column's header elsewhere, the column
  // following the mouse; OnColumnDragged tells of the new order.
  bool FullDrag() const { return full_drag_; }
  void SetFullDrag(bool on);
  // Without the focus the selection is not drawn, or (off) drawn in the
  // colours of an inactive selection.
  bool HideSelection() const { return hide_selection_; }
  void SetHideSelection(bool on);
  // A row the pointer rests on for HoverTime milliseconds is selected.
  bool HotTrack() const { return hot_track_; }
  void SetHotTrack(bool on) { hot_track_ = on; }
  TListHotTrackStyles HotTrackStyles() const { return hot_track_styles_; }
  void SetHotTrackStyles(TListHotTrackStyles styles);
  // -1: the desktop's hover time.
  int HoverTime() const { return hover_time_; }
  void SetHoverTime(int ms) { hover_time_ = ms; }
  // Rows are kept room for in steps of this many (0: one at a time); nothing
  // of it shows.
  int AllocBy() const { return alloc_by_; }
  void SetAllocBy(int rows);
  TBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TBorderStyle style);
  // The frames the icon views would draw round their work areas; this view
  // keeps one work area, the whole view, which has no frame.
  bool ShowWorkAreas() const { return show_work_areas_; }
  void SetShowWorkAreas(bool on) { show_work_areas_ = on; }
  // Icon and small-icon views: icons in rows along the top or in columns
  // along the left; AutoArrange puts every icon back in that order whenever
  // rows come or go, else icons the user moved stay where they were put.
  const TQelIconOptions& IconOptions() const { return icon_options_; }
  void SetIconOptions(const TQelIconOptions& options);

  // Events.
  std::function<void(TQelListItem* item, bool selected)> OnSelectItem;
  std::function<void(TQelListColumn* column)> OnColumnClick;
  // The point is where the header was clicked, in the view's own coordinates.
  std::function<void(TQelListColumn* column, QPoint point)> OnColumnRightClick;
  std::function<void()> OnColumnDragged;
  std::function<void(TQelListItem* a, TQelListItem* b, int data, int& compare)> OnCompare;
  std::function<void(TQelListItem* item)> OnInsert;
  std::function<void(TQelListItem* item)> OnDeletion;
  std::function<void(TQelListItem* item, TItemChange change, bool& allow_change)> OnChanging;
  std::function<void(TQelListItem* item, TItemChange change)> OnChange;
  std::function<void(TQelListItem* item, bool& allow_edit)> OnEditing;
  std::function<void(TQelListItem* item, std::string& text)> OnEdited;
  // Asked before a row's image is drawn; the handler may set its ImageIndex.
  std::function<void(TQelListItem* item)> OnGetImageIndex;
  // Asked before a sub-item's image is drawn (SubItem counts from 0, the
  // first sub-item); ImageIndex comes in as the stored one.
  std::function<void(TQelListItem* item, int sub_item, int& image_index)> OnGetSubItemImage;
  // The tool tip over a row; an empty text shows none.
  std::function<void(TQelListItem* item, std::string& info_tip)> OnInfoTip;
  // Owner drawing: Rect is the row's whole width in the view.
  std::function<void(TQelListView* sender, TQelListItem* item, const QRect& rect, TOwnerDrawState state)> OnDrawItem;
  // Owner data.
  std::function<void(TQelListItem* item)> OnData;
  std::function<void(TItemFind find, const std::string& find_string, QPoint find_position, void* find_data,
                     int start_index, TSearchDirection direction, bool wrap, int& index)>
      OnDataFind;
  std::function<void(int start_index, int end_index)> OnDataHint;
  std::function<void(int start_index, int end_index, TItemStates old_state, TItemStates new_state)> OnDataStateChange;
  // Custom drawing: the whole view, each row, each sub-item cell (SubItem is
  // the column, 1 for the first sub-item). DefaultDraw false before the
  // default drawing leaves that part undrawn.
  std::function<void(TQelListView* sender, const QRect& rect, bool& default_draw)> OnCustomDraw;
  std::function<void(TQelListView* sender, TQelListItem* item, TCustomDrawState state, bool& default_draw)>
      OnCustomDrawItem;
  std::function<void(TQelListView* sender, TQelListItem* item, int sub_item, TCustomDrawState state,
                     bool& default_draw)>
      OnCustomDrawSubItem;
  std::function<void(TQelListView* sender, const QRect& rect, TCustomDrawStage stage, bool& default_draw)>
      OnAdvancedCustomDraw;
  std::function<void(TQelListView* sender, TQelListItem* item, TCustomDrawState state, TCustomDrawStage stage,
                     bool& default_draw)>
      OnAdvancedCustomDrawItem;
  std::function<void(TQelListView* sender, TQelListItem* item, int sub_item, TCustomDrawState state,
                     TCustomDrawStage stage, bool& default_draw)>
      OnAdvancedCustomDrawSubItem;

  // The view that shows the rows now (report: a tree view; the rest: a list view).
  QAbstractItemView* View() const;
  bool Updating() const { return update_count_ > 0; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class TQelListItem;
  friend class TQelListItems;
  friend class TQelListColumn;
  friend class TQelListColumns;
  friend class ListViewModel;
  friend class ListViewDelegate;
  friend class ListSelectionModel;
  template <class View>
  friend class CustomDrawnView;
  TQelListItem* OwnerDataItem(int row);
  bool AllowChange(TQelListItem* item, TItemChange change);
  int FindOwnerData(TItemFind find, const std::string& text, int start, bool wrap);
  // The whole view's custom draw at `stage`; false when the default drawing is refused.
  bool CustomDrawView(QWidget& viewport, const QRect& rect, TCustomDrawStage stage);
  void ApplyIconSizes();
  void ApplyIconLayout();
  // Icons the user moved go back where they were put after Qt lays the icons out again.
  void PlaceMovedIcons();
  void PointerOver(int row);
  void HoverSelect();
  // `w` is the shown view or inside it (its viewport, an editor).
  bool InView(const QWidget* w) const;
  // The selection drawn as not there (HideSelection), or in inactive colours.
  bool SelectionHidden() const;
  // The image index a row's cell shows, after asking the handlers.
  int ShownImageIndex(TQelListItem* item, int column);
  // Runs a handler that may write the row without it counting as a change.
  template <class F>
  void Asking(F&& handler);
  void RowsReset();
  void RowChanged(TQelListItem* item, TItemChange change);
  void ColumnsChanged();
  void ApplyColumnWidth(int column);
  int ShownColumnWidth(int column) const;
  void Sort();  // by SortType
  void SortRows();
  void BeginUpdate();
  void EndUpdate();

  TQelListColumns columns_{this};
  TQelListItems items_{this};
  ListViewModel* model_ = nullptr;
  ListSelectionModel* selection_ = nullptr;
  QTreeView* tree_ = nullptr;
  QListView* list_ = nullptr;
  QStackedLayout* stack_ = nullptr;
  TViewStyle view_style_ = TViewStyle::vsIcon;
  TSortType sort_type_ = TSortType::stNone;
  TSortType held_sort_ = TSortType::stNone;
  bool checkboxes_ = false, multi_select_ = false, read_only_ = false, show_headers_ = true;
  bool grid_lines_ = false, row_select_ = false, owner_data_ = false;
  bool column_click_ = true, full_drag_ = false, owner_draw_ = false;
  bool hide_selection_ = true, hot_track_ = false, show_work_areas_ = false;
  TListHotTrackStyles hot_track_styles_ = 0;
  int hover_time_ = -1, alloc_by_ = 0;
  TBorderStyle border_style_ = TBorderStyle::bsSingle;
  TQelIconOptions icon_options_;
  int hot_row_ = -1;  // the row under the pointer
  std::map<const TQelListItem*, QPoint> moved_icons_;  // where the user put them, without AutoArrange
  QTimer* hover_timer_ = nullptr;
  TImageList* state_images_ = nullptr;
  int update_count_ = 0;
  TImageList* large_images_ = nullptr;
  TImageList* small_images_ = nullptr;
  std::unique_ptr<TQelListItem> owner_item_;  // the one item of an owner-data view
  bool filling_ = false;  // a handler (OnData, an image request) fills a row: its writes are no changes
  QPainter* canvas_ = nullptr;
  int skipped_row_ = -1;  // the row whose default drawing its handler refused
};

}  // namespace plenvu
