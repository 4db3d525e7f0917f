#include "editor/command_state.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/macros/macro_tool.h"
#include "editor/main_window.h"
#include "editor/steering/frame_window.h"
#include "editor/steering/image_view.h"
#include "framework/controls/props_check_box.h"
#include "framework/controls/setter.h"
#include "framework/controls/setter_v.h"
#include "framework/notify_event.h"
#include "framework/settings/install.h"
#include "framework/settings/props.h"

namespace plenvu {
namespace {

// The controls a user can set, found once: the window makes them all at
// start-up and keeps them.
struct ControlList {
  std::vector<TSetter*> setters;
  std::vector<TSetterV*> sliders;
  std::vector<TQelPropsCB*> checkBoxes;
  std::vector<QAbstractButton*> buttons;  // the checkable ones

  explicit ControlList(const TForm1& form) {
    for (QWidget* w : form.findChildren<QWidget*>()) {
      if (auto* s = qobject_cast<TSetter*>(w))
        setters.push_back(s);
      else if (auto* v = qobject_cast<TSetterV*>(w))
        sliders.push_back(v);
      else if (auto* c = qobject_cast<TQelPropsCB*>(w))
        checkBoxes.push_back(c);
      else if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable())
        buttons.push_back(b);
    }
  }
};

// Sets a control's value with its change handler away, as the value only
// goes back to where the engine's values already are.
template <class Control, class V>
void SetQuietly(Control& c, V value) {
  TNotifyEvent handler = std::exchange(c.OnChange, nullptr);
  try {
    c.SetValue(value);
  } catch (...) {
    c.OnChange = std::move(handler);
    throw;
  }
  c.OnChange = std::move(handler);
}

struct CommandState {
  TForm1* form;
  std::shared_ptr<const ControlList> controls;
  TAdjustParams params;
  ToneControls toneControls;
  float gainR, gainG, gainB;
  GeometryContext geometry;
  ProjectionFrame frame;
  IntRect crop;
  bool cornerLock;
  Bitmap32* current;
  QString resize;
  bool resizeShown;
  std::vector<float> setters;
  std::vector<double> sliders;
  std::vector<bool> checkBoxes, buttons;
  std::array<QPoint, kFrameHandles> handles;
  std::string macro;
  QString macroLabel;

  void Restore() const;
};

void CommandState::Restore() const {
  TForm1& f = *form;
  // The controls first: a check box or an exclusive button may still tell
  // its group's other buttons; only then the values they would have written.
  for (std::size_t i = 0; i < controls->setters.size(); ++i)
    if (controls->setters[i]->Value() != setters[i]) SetQuietly(*controls->setters[i], setters[i]);
  for (std::size_t i = 0; i < controls->sliders.size(); ++i)
    if (controls->sliders[i]->Value() != sliders[i]) SetQuietly(*controls->sliders[i], sliders[i]);
  for (std::size_t i = 0; i < controls->checkBoxes.size(); ++i) {
    TQelPropsCB& c = *controls->checkBoxes[i];
    if (c.Checked() == checkBoxes[i]) continue;
    TNotifyEvent handler = std::exchange(c.OnChange, nullptr);
    c.SetChecked(checkBoxes[i]);
    c.OnChange = std::move(handler);
  }
  // The buttons down first, so that an exclusive group lets its other one up.
  for (bool down : {true, false})
    for (std::size_t i = 0; i < controls->buttons.size(); ++i) {
      QAbstractButton& b = *controls->buttons[i];
      if (buttons[i] != down || b.isChecked() == down) continue;
      const QSignalBlocker quiet(&b);
      b.setChecked(down);
    }

  f.engine.Params = params;
  f.engine.Controls = toneControls;
  f.engine.WbGainR = gainR, f.engine.WbGainG = gainG, f.engine.WbGainB = gainB;
  // A preview rebuilt for a turned photo before the failure stays with the
  // photo it was made for, and so does what is measured on it.
  const bool sameSize = f.FPreviewSource.Width() == geometry.PreviewWidth &&
                        f.FPreviewSource.Height() == geometry.PreviewHeight;
  if (sameSize) {
    f.Geometry = geometry;
    f.Frame = frame;
    f.FCropRect = crop;
    f.FCornerDragLock = cornerLock;
    f.Bitmaps.Current = current;
  }
  f.L_resize->setText(resize);
  f.L_resize->setVisible(resizeShown);
  if (f.FrameWin && sameSize) {
    for (int i = 0; i < kFrameHandles; ++i) f.FrameWin->Handle(FrameHandle(i))->move(handles[i]);
    f.FrameWin->SyncCornerHandles();
  }
  if (Settings().GetValue("_Z") != macro) f.Macros->StoreMacro(macro);
  f.Macros->LabelRcv->setText(macroLabel);
  f.UpdateSizeLabel();

  // The picture of the state, made again from the preview source: what the
  // failed command left in the work bitmaps and planes is of no state.
  const bool locked = f.Geometry.FRenderLock;
  f.Geometry.FRenderLock = false;
  try {
    f.RenderPreviewFull();
  } catch (...) {
    // Still short of memory: the values are back, the view shows what it had.
  }
  if (sameSize) f.Geometry = geometry;
  f.Geometry.FRenderLock = locked;
  f.Dst->update();
}

std::function<void()> TakeCommandState(TForm1& form, const std::shared_ptr<const ControlList>& controls) {
  auto s = std::make_shared<CommandState>();
  s->form = &form;
  s->controls = controls;
  s->params = form.engine.Params;
  s->toneControls = form.engine.Controls;
  s->gainR = form.engine.WbGainR, s->gainG = form.engine.WbGainG, s->gainB = form.engine.WbGainB;
  s->geometry = form.Geometry;
  s->frame = form.Frame;
  s->crop = form.FCropRect;
  s->cornerLock = form.FCornerDragLock;
  s->current = form.Bitmaps.Current;
  s->resize = form.L_resize->text();
  s->resizeShown = form.L_resize->isVisibleTo(form.L_resize->parentWidget());
  for (const TSetter* c : controls->setters) s->setters.push_back(c->Value());
  for (const TSetterV* c : controls->sliders) s->sliders.push_back(c->Value());
  for (const TQelPropsCB* c : controls->checkBoxes) s->checkBoxes.push_back(c->Checked());
  for (const QAbstractButton* b : controls->buttons) s->buttons.push_back(b->isChecked());
  if (form.FrameWin)
    for (int i = 0; i < kFrameHandles; ++i) s->handles[i] = form.FrameWin->Handle(FrameHandle(i))->pos();
  s->macro = Settings().GetValue("_Z");
  s->macroLabel = form.Macros->LabelRcv->text();
  return [s] { s->Restore(); };
}

}  // namespace

std::unique_ptr<KeepCommandState> KeepStateOfCommands(TForm1& form) {
  auto controls = std::make_shared<const ControlList>(form);
  return std::make_unique<KeepCommandState>([&form, controls] { return TakeCommandState(form, controls); });
}

}  // namespace plenvu
