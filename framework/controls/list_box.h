#pragma once

#include <string>

#include <QListWidget>

#include "framework/text/text_utils.h"

namespace plenvu {

// The framework's owner-drawn list box: fixed item height, optional group
// headers (bold, underlined, a grey line above), an optional second column
// (the text after a tab), items whose markup ("<b>", "<color=\"red\">"...) is
// drawn with HTMLformatting, an incremental search typed by the user and shown
// in the top-right corner, and a hint with an item's text without its markup.
class TQelListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit TQelListBox(QWidget* parent = nullptr);

  void AddItem(const std::string& text);
  void AddGroup(const std::string& caption);  // a header row, bold and underlined when grouping
  StringList Items() const;
  std::string ItemText(int index) const;
  bool IsGroup(int index) const;

  bool doubleWidthSelect = false;
  bool userHint = false;
  bool groupping = false;
  bool gidAsTwoColumn = false;
  bool HTMLformatting = false;

  const std::string& TypedSearch() const { return typed_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  std::string typed_;
};

}  // namespace plenvu
