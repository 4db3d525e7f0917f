#include "framework/controls/props_panel.h"

#include <QPainter>

#include "framework/scope_exit.h"
#include "framework/text/text_utils.h"

namespace plenvu {

bool VariantFlag(const Variant& v) {
  if (auto* b = std::get_if<bool>(&v)) return *b;
  if (auto* i = std::get_if<long long>(&v)) return *i != 0;
  if (auto* d = std::get_if<double>(&v)) return *d != 0;
  return TextToBool(std::get<std::string>(v));
}

TQelPropsPanel::TQelPropsPanel(QWidget* parent) : QWidget(parent) {
  // The tool column's keys belong to the window.
  setFocusPolicy(Qt::NoFocus);
}

bool TQelPropsPanel::PropFlag(std::string_view name) const { return VariantFlag(props_.GetValue(name)); }

void TQelPropsPanel::SetProp(std::string_view name, const Variant& value) {
  props_.SetValue(name, value);
  changingName_ = name;
  // The name must be cleared even when the handler ends its command.
  ScopeExit clear([this] { changingName_.clear(); });
  Fire(OnChangeProps, this);
  update();
}

void TQelPropsPanel::PaintControl(QPainter& p) { p.fillRect(rect(), palette().color(QPalette::Window)); }

void TQelPropsPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintControl(p);
  if (OnPaint) GuardEvent([&] { OnPaint(*this, p); });
}

}  // namespace plenvu
