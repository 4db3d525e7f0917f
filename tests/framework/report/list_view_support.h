#pragma once

#include <QAbstractItemView>
#include <QImage>
#include <QPixmap>

#include <functional>
#include <string>
#include <vector>

#include "framework/report/list_view.h"

namespace plenvu {

// A report view 320x200 with the columns "Nazwa" and "Opis" (120 wide) and
// one row per caption, each with one sub-item `sub_prefix` + its tail.
inline void Report(TQelListView& view, const std::vector<std::string>& captions, const std::string& sub_prefix = "s") {
  view.SetViewStyle(TViewStyle::vsReport);
  view.resize(320, 200);
  for (const char* caption : {"Nazwa", "Opis"}) {
    TQelListColumn* column = view.Columns().Add();
    column->SetCaption(caption);
    column->SetWidth(120);
  }
  for (const std::string& c : captions) {
    TQelListItem* it = view.Items().Add();
    it->SetCaption(c);
    it->AddSubItem(sub_prefix + c);
  }
}

// `rows` rows "r0".. with the sub-items "s0"..
inline void Report(TQelListView& view, int rows) {
  std::vector<std::string> captions;
  for (int r = 0; r < rows; ++r) captions.push_back("r" + std::to_string(r));
  Report(view, captions, "");
  for (int r = 0; r < rows; ++r) view.Items()[r]->SetSubItem(0, "s" + std::to_string(r));
}

// What the view shows: the whole control drawn first (it lays the rows out),
// then its viewport, in the coordinates of the rows' rectangles.
inline QImage Viewport(TQelListView& view) {
  view.grab();
  return view.View()->viewport()->grab().toImage();
}

inline QRect Cell(TQelListView& view, int row, int column = 0) {
  return view.View()->visualRect(view.View()->model()->index(row, column));
}

inline int Count(const QImage& image, const QRect& rect, const std::function<bool(QColor)>& wanted) {
  int n = 0;
  const QRect r = rect.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += wanted(image.pixelColor(x, y));
  return n;
}

inline bool Dark(QColor c) { return c.lightness() < 110; }

inline QPixmap Filled(QColor colour, int size) {
  QPixmap p(size, size);
  p.fill(colour);
  return p;
}

}  // namespace plenvu
