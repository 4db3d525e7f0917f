#include "editor/macros/macro_tool.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTextLayout>
#include <QStatusBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "editor/macros/macro_files.h"
#include "editor/macros/macro_table.h"
#include "editor/main_window.h"
#include "framework/settings/install.h"
#include "framework/notify_event.h"
#include "framework/controls/props_check_box.h"
#include "framework/controls/setter.h"
#include "framework/controls/setter_v.h"

namespace plenvu {

namespace {

constexpr const char* kMacroKey = "_Z";
constexpr const char* kUnsaved = "[---] __nie zapisane makro__";
constexpr const char* kNoName = "[---] ";

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The image list imRec: 0 without a stored macro (a hollow grey triangle),
// 1 with one (a filled green triangle).
QIcon PlayImage(int index) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF tri[] = {{4, 2}, {13, 8}, {4, 14}};
  p.setPen(index ? QColor(0, 110, 0) : QColor(128, 128, 128));
  p.setBrush(index ? QBrush(QColor(40, 170, 40)) : Qt::NoBrush);
  p.drawPolygon(tri, 3);
  return QIcon(pm);
}

QIcon RecordImage() {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(140, 0, 0));
  p.setBrush(QColor(220, 30, 30));
  p.drawEllipse(QRectF(3, 3, 10, 10));
  return QIcon(pm);
}

// A macro file's name may be one long word: it breaks where the column ends
// instead of running out of sight, and the label asks for the lines it needs.
class MacroLabel final : public QLabel {
 public:
  using QLabel::QLabel;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    const QMargins m = contentsMargins();
    QTextLayout lines;
    return LayOut(lines, width - m.left() - m.right()) + m.top() + m.bottom();
  }
  QSize sizeHint() const override {
    const int width = fontMetrics().horizontalAdvance(text()) + contentsMargins().left() + contentsMargins().right();
    return {width, heightForWidth(width)};
  }
  QSize minimumSizeHint() const override {
    const QMargins m = contentsMargins();
    return {fontMetrics().averageCharWidth() + m.left() + m.right(), fontMetrics().height() + m.top() + m.bottom()};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRect room = contentsRect();
    QTextLayout lines;
    LayOut(lines, room.width());
    lines.draw(&painter, room.topLeft());
  }

 private:
  // Lines at word boundaries where they can be, anywhere where they cannot;
  // gives their height.
  int LayOut(QTextLayout& lines, int width) const {
    lines.setText(text());
    lines.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    lines.setTextOption(option);
    lines.beginLayout();
    qreal y = 0;
    for (QTextLine line = lines.createLine(); line.isValid(); line = lines.createLine()) {
      line.setLineWidth(std::max(width, 1));
      line.setPosition(QPointF(0, y));
      y += line.height();
    }
    lines.endLayout();
    return int(std::ceil(y));
  }
};

}  // namespace

MacroTool::MacroTool(TForm1& form) : form_(form) {
  Folder = Install().macroFolder;
  ProgramFolder = Install().exeFolder;
  BuildControls();
}

MacroTool::~MacroTool() = default;

void MacroTool::BuildControls() {
  sbRcv = form_.findChild<QToolButton*>("sbRcv");
  sbPlay = form_.findChild<QToolButton*>("sbPlay");
  LabelRcv = form_.findChild<QLabel*>("LabelRcv");
  // The tool column has no place for those it lacks: at the foot of the
  // column, the two buttons in a row and the label across the column under them.
  if (!sbRcv) sbRcv = new QToolButton;
  if (!sbPlay) sbPlay = new QToolButton;
  sbRcv->setObjectName("sbRcv");
  sbPlay->setObjectName("sbPlay");
  if (!sbRcv->parent()) form_.AddToOutputRow(4, sbRcv);
  if (!sbPlay->parent()) form_.AddToOutputRow(4, sbPlay);
  if (!LabelRcv) {
    LabelRcv = new MacroLabel;
    LabelRcv->setObjectName("LabelRcv");
    form_.AddToOutputRow(5, LabelRcv, 1);
  }
  // A file's name may be longer than the column is wide: the label wraps.
  LabelRcv->setWordWrap(true);
  sbRcv->setIcon(RecordImage());
  sbRcv->setToolTip(Q("Zapamiętaj przekształcenia..."));
  sbRcv->setFocusPolicy(Qt::NoFocus);
  sbPlay->setIcon(PlayImage(0));
  sbPlay->setToolTip(Q("Odtwórz przekształcenia"));
  sbPlay->setFocusPolicy(Qt::NoFocus);
  sbPlay->setEnabled(false);
  LabelRcv->setCursor(Qt::PointingHandCursor);
  LabelRcv->setToolTip(Q("Przekształcenia"));
  LabelRcv->setText(Q(kNoName));

  pmLabelRcv = new QMenu(&form_);
  pmLabelRcv->setObjectName("pmLabelRcv");
  pmRec = new QMenu(&form_);
  pmRec->setObjectName("pmRec");
  Wyczy1 = pmRec->addAction(Q("Wyczyść"));
  Wyczy1->setObjectName("Wyczy1");
  Eksportujmakro1 = pmRec->addAction(Q("Eksportuj zapamiętane makro"));
  Eksportujmakro1->setObjectName("Eksportujmakro1");
  pmRec->addSeparator();

  connect(sbRcv, &QToolButton::clicked, this, GuardedSlot([this](bool) { sbRcvClick(); }));
  sbRcv->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(sbRcv, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { pmRec->popup(sbRcv->mapToGlobal(p)); });
  connect(sbPlay, &QToolButton::clicked, this, GuardedSlot([this](bool) { sbPlayClick(); }));
  connect(Wyczy1, &QAction::triggered, this, GuardedSlot([this](bool) { Wyczy1Click(); }));
  connect(Eksportujmakro1, &QAction::triggered, this, GuardedSlot([this](bool) { Eksportujmakro1Click(); }));
  sbPlay->installEventFilter(this);
  LabelRcv->installEventFilter(this);
}

bool MacroTool::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
    if (watched == sbPlay && button == Qt::RightButton) {
      GuardEvent([&] { sbPlayMouseDown(button); });
      return true;
    }
    if (watched == LabelRcv && button == Qt::LeftButton) {
      GuardEvent([&] { LabelRcvClick(); });
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

// --- recording -----------------------------------------------------------------

namespace {

float* GainOf(Engine& engine, std::string_view name) {
  if (name == kGainR) return &engine.WbGainR;
  if (name == kGainG) return &engine.WbGainG;
  if (name == kGainB) return &engine.WbGainB;
  return nullptr;
}

}  // namespace

QObject* MacroTool::Control(std::string_view name) const {
  const auto it = controls_.find(name);
  if (it != controls_.end() && it->second) return it->second;
  // The overlay asks for the text on every repaint: each name is looked up once.
  QObject* found = form_.findChild<QWidget*>(QString::fromUtf8(name.data(), qsizetype(name.size())));
  if (found) controls_[std::string(name)] = found;
  return found;
}

// Buttons and check boxes alike: the tool column makes both kinds of toggle.
bool MacroTool::IsOn(const char* name) const {
  if (!name) return false;
  QObject* o = Control(name);
  if (auto* b = qobject_cast<QAbstractButton*>(o)) return b->isChecked();
  if (auto* cb = qobject_cast<TQelPropsCB*>(o)) return cb->Checked();
  return false;
}

void MacroTool::SetOn(std::string_view name, bool on) {
  QObject* o = Control(name);
  // A button of an exclusive group refuses to go up by itself, as a group without
  // "all up" does; the group's change handler keeps the engine's band in step.
  if (auto* b = qobject_cast<QAbstractButton*>(o)) {
    b->setChecked(on);
  } else if (auto* cb = qobject_cast<TQelPropsCB*>(o)) {
    cb->SetChecked(on);
  }
}

MacroState MacroTool::CurrentState() const {
  MacroState s;
  for (const MacroKey& k : MacroKeyTable()) {
    switch (k.kind) {
      case MacroControl::Setter:
        if (auto* t = qobject_cast<TSetter*>(Control(k.control))) s.values[k.control] = {t->Value(), t->Value0(), true};
        break;
      case MacroControl::Slider:
        if (auto* v = qobject_cast<TSetterV*>(Control(k.control))) s.values[k.control] = {v->Value(), v->Value0(), false};
        break;
      case MacroControl::Gain:
        s.values[k.control] = {*GainOf(form_.engine, k.control), 1.0, true};
        break;
      case MacroControl::CheckT:
      case MacroControl::CheckTN:
        if (IsOn(k.control)) s.down.insert(k.control);
        break;
    }
    for (const MacroButtonGroup& g : k.groups) {
      if (IsOn(g.neutral.button)) s.down.insert(g.neutral.button);
      for (const MacroButton& m : g.members)
        if (IsOn(m.button)) s.down.insert(m.button);
    }
  }
  s.rotationDeg = form_.engine.Params.RotationDeg;
  s.projectionX = form_.engine.Params.ProjectionX;
  s.projectionY = form_.engine.Params.ProjectionY;
  return s;
}

std::string MacroTool::DescribeAdjustments() const { return plenvu::DescribeAdjustments(CurrentState()); }

void MacroTool::sbRcvClick() {
  const std::string text = DescribeAdjustments();
  LabelRcv->setText(Q(text.empty() ? kNoName : kUnsaved));
  // The new macro is in no file yet: no item may keep its mark.
  CheckOnly(nullptr);
  StoreMacro(text);
}

// --- replay and undo -------------------------------------------------------------

void MacroTool::RunStep(const MacroStep& step) {
  using Op = MacroStep::Op;
  Engine& engine = form_.engine;
  QObject* control = step.control.empty() ? nullptr : Control(step.control);
  TSetter* setter = qobject_cast<TSetter*>(control);
  TSetterV* slider = qobject_cast<TSetterV*>(control);
  auto set = [&] {
    if (setter) {
      // Clamped as a double first: a huge number must not overflow the float.
      setter->SetValue(step.value ? float(std::clamp(*step.value, double(setter->Min()), double(setter->Max())))
                                  : setter->Value0());
    } else if (slider) {
      slider->SetValue(step.value.value_or(slider->Value0()));
    } else if (float* gain = GainOf(engine, step.control)) {
      *gain = step.value ? float(std::clamp(*step.value, 0.0, 255.0)) : 1.0f;
    }
  };
  auto detached = [&](auto&& work) {
    if (!setter) return;
    // The engine's value stays: the change handler is away while the value moves.
    TNotifyEvent handler = std::exchange(setter->OnChange, nullptr);
    try {
      work();
    } catch (...) {
      setter->OnChange = std::move(handler);
      throw;
    }
    setter->OnChange = std::move(handler);
  };
  switch (step.op) {
    case Op::Set:
      set();
      break;
    case Op::SetDetached:
      detached(set);
      break;
    case Op::Down:
    case Op::Check:
      SetOn(step.control, step.on);
      break;
    case Op::Reset:
      if (setter) {
        if (step.on) Fire(setter->OnInitChange, &form_);
        setter->SetValue(setter->Value0());
      } else if (slider) {
        if (step.on) Fire(slider->OnInitChange, &form_);
        slider->SetValue(slider->Value0());
      }
      break;
    case Op::ResetDetached:
      detached([&] { setter->SetValue(setter->Value0()); });
      break;
    case Op::ResetGains:
      engine.WbGainR = engine.WbGainG = engine.WbGainB = 1.0f;
      if (ResetWhiteBalance) {
        ResetWhiteBalance();
      } else {
        form_.RenderPreviewFull();
      }
      break;
    case Op::EdgePlane:
      engine.ConvolveLaplacian3x3(engine.SourceRgb, 9.0f);
      break;
  }
}

void MacroTool::RunSteps(const std::vector<MacroStep>& steps) {
  for (const MacroStep& s : steps) RunStep(s);
}

namespace {

// Hides the perspective frame window for a batch of changes and shows it again
// afterwards however the batch ends, if it was showing.
class FrameHidden {
 public:
  explicit FrameHidden(QWidget* frame) : frame_(frame), shown_(frame && frame->isVisible()) {
    if (frame_) frame_->hide();
  }
  ~FrameHidden() {
    if (shown_) frame_->show();
  }

 private:
  QWidget* frame_;
  bool shown_;
};

}  // namespace

void MacroTool::sbPlayClick() {
  std::exception_ptr error;
  {
    FrameHidden frame(form_.TformN);
    bool& lock = form_.Geometry.FRenderLock;
    const bool was_locked = std::exchange(lock, true);
    try {
      RunSteps(PlanReplay(Settings().GetValue(kMacroKey)));
    } catch (...) {
      error = std::current_exception();
    }
    lock = was_locked;
  }
  // The one render of the whole batch, also after a failed step.
  form_.RenderPreviewFull();
  if (error) std::rethrow_exception(error);
}

void MacroTool::sbPlayMouseDown(Qt::MouseButton button) {
  if (button != Qt::RightButton) return;
  FrameHidden frame(form_.TformN);
  RunSteps(PlanUndo(Settings().GetValue(kMacroKey)));
}

// --- stored macro ------------------------------------------------------------------

void MacroTool::ShowMacroState(const std::string& text) {
  playGlyph_ = text.empty() ? 0 : 1;
  sbPlay->setIcon(PlayImage(playGlyph_));
  sbPlay->setEnabled(!text.empty());
}

void MacroTool::StoreMacro(const std::string& text) {
  const std::string clean = CleanMacroText(text);
  Settings().SetValue(kMacroKey, clean);
  ShowMacroState(clean);
  sbPlay->setToolTip(Q(MacroHint(clean)));
}

void MacroTool::ShowStoredMacro() {
  const std::string text = Settings().GetValue(kMacroKey);
  ShowMacroState(text);
  if (!text.empty()) sbPlay->setToolTip(Q(MacroHint(text)));
  LabelRcv->setText(Q(text.empty() ? kNoName : kUnsaved));
}

void MacroTool::SetLabel(const std::string& name) { LabelRcv->setText(Q(kNoName + name)); }

void MacroTool::CheckOnly(QAction* item) {
  for (QAction* a : pmLabelRcv->actions()) a->setChecked(a == item);
}

}  // namespace plenvu
