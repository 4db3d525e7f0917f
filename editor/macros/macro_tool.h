#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "editor/macros/macro_text.h"

class QAction;
class QLabel;
class QMenu;
class QToolButton;
class QWidget;

namespace plenvu {

class TForm1;

// The macro buttons, label and menus of the main window: recording, replay and
// undo of the adjustments, the stored macro "_Z" and the ".qzm" files. The
// controls are looked up by name in the window, so the tool column may make
// them; those it does not make are made here, in the status bar.
class MacroTool : public QObject {
  Q_OBJECT
 public:
  explicit MacroTool(TForm1& form);
  ~MacroTool() override;

  // The macro text of the window's current adjustments.
  std::string DescribeAdjustments() const;
  MacroState CurrentState() const;

  void sbRcvClick();
  // Replay: every value under the render lock, one render at the end.
  void sbPlayClick();
  // Undo on the right button: each named control back to its initial value.
  void sbPlayMouseDown(Qt::MouseButton button);

  // Settings "_Z" := text, with the play button's state and hint.
  void StoreMacro(const std::string& text);
  // Start-up: the buttons and the label from the stored macro, then the menu.
  void ShowStoredMacro();
  void ListMacroMenu();

  // The macro menu and files (macro_files.cpp).
  void Wyczy1Click();
  void Eksportujmakro1Click();
  void Importujmakro1Click(QAction* item);
  void LabelRcvClick();

  // The user's macro folder: listed first, and where the export dialog starts.
  std::string Folder;
  // The program's own folder, listed after it.
  std::string ProgramFolder;
  // The white-balance panel's reset, run by undo after the gains are back at 1.0.
  std::function<void()> ResetWhiteBalance;

  QToolButton* sbRcv = nullptr;
  QToolButton* sbPlay = nullptr;
  QLabel* LabelRcv = nullptr;
  QMenu* pmLabelRcv = nullptr;
  QMenu* pmRec = nullptr;
  QAction* Wyczy1 = nullptr;
  QAction* Eksportujmakro1 = nullptr;
  // The image of imRec on the play button: 1 with a stored macro, 0 without.
  int PlayGlyph() const { return playGlyph_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  QObject* Control(std::string_view name) const;
  bool IsOn(const char* name) const;
  void SetOn(std::string_view name, bool on);
  void ShowMacroState(const std::string& text);
  void RunSteps(const std::vector<MacroStep>& steps);
  void RunStep(const MacroStep& step);
  QAction* AddMenuItem(const std::string& path);
  void CheckOnly(QAction* item);
  void SetLabel(const std::string& name);

  TForm1& form_;
  int playGlyph_ = 0;
  mutable std::map<std::string, QPointer<QObject>, std::less<>> controls_;
};

}  // namespace plenvu
