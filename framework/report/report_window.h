#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QDialog>
#include <QLabel>

#include "framework/settings/props.h"
#include "framework/text/text_utils.h"

namespace plenvu {

// A blue underlined label that runs a command when clicked.
class TLinkLabel : public QLabel {
 public:
  TLinkLabel(const QString& caption, QWidget* parent, std::function<void()> on_click);
  void Click();

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  std::function<void()> on_click_;
};

struct TLinkHandlers {
  std::function<void()> copy, paste, save;  // no paste: no "Wklej" link
};
// "Kopiuj" (and "Wklej") at the bottom left of the window and "Zapisz ..."
// under them, placed for the window's present height.
void AddLinkLabels(QDialog& form, bool copy, bool save, const TLinkHandlers& handlers);

// The report window: a text in a memo or name=value pairs in a value list,
// with the "Kopiuj" and "Zapisz ..." links over the button row.
class TFormRapDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TFormRapDlg(const std::string& caption);

  const TProps* flags = nullptr;
  QWidget* content = nullptr;
  void SetContent(QWidget* widget);
  void AllowMoveToTop() { move_to_top_ = true; }  // Ctrl+Home

  void LCopyClick();
  void LSaveClick();
  TLinkHandlers Links();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool move_to_top_ = false;
};

// Splits a text into lines at CR LF, CR or LF; a final line break adds no empty line.
StringList TextLines(const std::string& text);

void ShowTextWindow(const std::string& caption, const std::string& text);
void ShowLinesWindow(const std::string& caption, const StringList& lines);
// The memo's lines joined by CR LF when closed with OK; "" otherwise.
std::string ShowTextListWindow(const std::string& caption, const std::string& text, bool read_only);
// The memo's lines when closed with OK; nothing otherwise.
std::optional<StringList> EditLinesWindow(const std::string& caption, const StringList& lines, bool read_only);
// The pairs of `props` in an editable grid. Returns 1 (OK: the props take the
// grid's pairs; with pick_one only the current row's) or 2 (nothing changed).
int EditPropsDialog(const std::string& caption, TProps& props, const std::string& key_title,
                    const std::string& value_title, bool allow_key_changes, bool read_only, bool pick_one,
                    const TProps* flags = nullptr);

}  // namespace plenvu
