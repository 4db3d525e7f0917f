#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <string>

#include "framework/notify_event.h"
#include "framework/controls/props_panel.h"

namespace plenvu {

// The tool column's check box: a classic box with a tick, or ("newStyle") a
// small switch. Its flags live in the property set under "checked",
// "newStyle", "enabled", "bold", "WordWrap", "HiglighterColor"; "bottomLine"
// is set only by the owner and draws a line along the bottom.
class TQelPropsCB : public TQelPropsPanel {
  Q_OBJECT
 public:
  explicit TQelPropsCB(QWidget* parent = nullptr);

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  bool Checked() const { return PropFlag("checked"); }
  void SetChecked(bool checked);  // fires OnChange
  bool NewStyle() const { return PropFlag("newStyle"); }
  void SetNewStyle(bool on) { SetProp("newStyle", on); }
  // Disabled, the box greys its caption and ignores clicks.
  bool Enabled() const { return PropFlag("enabled"); }
  void SetEnabled(bool on) { SetProp("enabled", on); }
  bool Bold() const { return PropFlag("bold"); }
  void SetBold(bool on) { SetProp("bold", on); }
  bool WordWrap() const { return PropFlag("WordWrap"); }
  void SetWordWrap(bool on);
  QColor HiglighterColor() const;
  void SetHiglighterColor(const QColor& c);
  bool SchowCheckboxes() const { return schowCheckboxes_; }
  void SetSchowCheckboxes(bool on);

  TNotifyEvent OnChange;
  TNotifyEvent OnClick;

  // The caption's lines while WordWrap is on.
  const QStringList& WrappedLines() const { return lines_; }
  int TextLeft() const { return NewStyle() ? 28 : 19; }

 protected:
  void PaintControl(QPainter& p) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void Wrap();
  void UpdateHint();
  int TopOffset() const { return height() > 15 ? (height() - 15) / 2 : 0; }
  QFont CaptionFont() const;

  std::string caption_;
  bool schowCheckboxes_ = true;
  QStringList lines_;
  bool hintIsCaption_ = false;  // the tool tip was set here, not by the owner
};

// Breaks `text` at blanks into lines no wider than `width` in `metrics`; a word
// wider than the line stands alone on its line.
QStringList WrapWords(const QString& text, const class QFontMetrics& metrics, int width);

}  // namespace plenvu
