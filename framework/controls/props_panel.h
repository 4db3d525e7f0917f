#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <string_view>

#include "framework/notify_event.h"
#include "framework/settings/props.h"

class QPainter;

namespace plenvu {

// A panel whose state lives in a name-to-value property set. Every property
// write is reported through OnChangeProps (with ChangingName() telling which)
// and repaints the panel. The slider and the property check box build on it.
class TQelPropsPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TQelPropsPanel(QWidget* parent = nullptr);

  // A missing property reads as integer 0.
  Variant GetProp(std::string_view name) const { return props_.GetValue(name); }
  // A property read as a flag: true, a non-zero number or a text such as "T".
  bool PropFlag(std::string_view name) const;
  void SetProp(std::string_view name, const Variant& value);
  // The property being written; empty outside OnChangeProps.
  const std::string& ChangingName() const { return changingName_; }
  const TVProps& Props() const { return props_; }

  // Runs after the panel's own painting, on the same painter.
  std::function<void(TQelPropsPanel& sender, QPainter& canvas)> OnPaint;
  TNotifyEvent OnChangeProps;

 protected:
  void paintEvent(QPaintEvent*) override;
  // The control's own picture, under OnPaint.
  virtual void PaintControl(QPainter& p);

 private:
  TVProps props_;
  std::string changingName_;
};

// Reads any variant as a flag.
bool VariantFlag(const Variant& v);

}  // namespace plenvu
