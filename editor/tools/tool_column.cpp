/*
 * Builds the tool column's controls from the setter, slider, mode group, toggle and panel button
 * tables, and wires each control's change event to a handler. Each handler writes the new value
 * into the engine through its table entry, asks GateOpen whether the adjustment can change the
 * picture, and then has Request start a render on the form. A Flow cursor for each panel places
 * the controls as they are made. BuildPanels must run before the other Build steps, because FlowOf
 * throws for any panel it has not created. A drag-start handler (OnInitChange) runs the geometry
 * and source stages first, so each following move only re-runs the tone stages. The destructor
 * clears every callback because the controls outlive the column.
 */
#include "editor/tools/tool_column.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QLabel>
#include <QStackedWidget>

#include <cmath>
#include <map>
#include <string_view>

#include "editor/tools/histogram_panel.h"
#include "editor/steering/image_view.h"
#include "editor/tools/levels_strip.h"
#include "engine/tone/levels_curve.h"
#include "editor/main_window.h"
#include "editor/tools/speed_button.h"
#include "editor/tools/white_balance_panel.h"
#include "engine/colour/colour_convert.h"
#include "framework/controls/border_panel.h"
#include "framework/dialogs/dialog_service.h"
#include "framework/settings/install.h"
#include "framework/notify_event.h"
#include "framework/controls/props_check_box.h"
#include "framework/scope_exit.h"
#include "framework/controls/setter.h"
#include "framework/controls/setter_v.h"
#include "framework/text/text_utils.h"

namespace plenvu {

namespace {

// Column layout, top to bottom: the always-visible band of setters with its
// mode buttons, the buttons of group 133, the stacked tool panels, the mean markers.
// The band's setters carry one-letter captions above them (the letters the key help uses).
constexpr int kColumnLeft = ToolColumn::kLeft;
constexpr int kCaptionTop = 1, kCaptionHeight = 11;
// kBandTop is 1 + 11 + 1 = 13, which puts the 80-pixel setters directly under their captions.
// Their mode buttons start at 13 + 82 = 95, leaving a 2-pixel gap.
constexpr int kBandTop = kCaptionTop + kCaptionHeight + 1, kBandHeight = 80, kBandButtonsTop = kBandTop + 82;
constexpr int kPanelWidth = 209, kPanelHeight = 137;
// Five tool buttons to a row, as wide together as the panels under them.
constexpr int kPanelButtonsTop = kBandButtonsTop + 18, kPanelButtonsPerRow = 5, kPanelButtonHeight = 18;
// Five buttons with four 1-pixel gaps fill the panel width: (209 - 4) / 5 = 41, and 5 × 41 + 4 =
// 209.
constexpr int kPanelButtonWidth = (kPanelWidth - (kPanelButtonsPerRow - 1)) / kPanelButtonsPerRow;
constexpr int kPanelButtonRows = 3;
// The panel buttons start at 95 + 18 = 113, so the stack starts at 113 + 3 × (18 + 1) + 2 = 172.
// The three rows hold at most 15 buttons.
constexpr int kStackTop = kPanelButtonsTop + kPanelButtonRows * (kPanelButtonHeight + 1) + 2;
// 172 + 137 + 6 = 315. The constructor adds 12 to this for the column's minimum height (327).
constexpr int kMarkersTop = kStackTop + kPanelHeight + 6;
// Panel setters are 80 pixels high, so the row that starts at 2 ends at 82, and the button rows
// start 4 pixels lower.
constexpr int kPanelSettersTop = 2, kPanelBottomTop = 86;
constexpr int kBandSetterWidth = 20, kSetterWidth = 25;

// The colour temperature setter's hint: the kelvin value it stands at.
QString KelvinHint(float kelvin) { return QString::number(std::nearbyint(kelvin), 'f', 0) + " K"; }

// clGray marks a slider that stands at its start value. The other three colours come from the
// slider's table entry.
const QColor clGray(0x80, 0x80, 0x80), clRed(0xFF, 0, 0), clGreen(0, 0x80, 0), clBlue(0, 0, 0xFF);

// Any colour other than Green or Blue is drawn red. SliderChange never passes Keep here.
QColor LineColourOf(LineColour c) {
  switch (c) {
    case LineColour::Green: return clGreen;
    case LineColour::Blue: return clBlue;
    default: return clRed;
  }
}

// Gives nullptr for an unknown name instead of throwing, so the mapped type must be a pointer. The
// maps' std::less<> comparator lets find take a string_view without building a std::string.
template <class Map>
auto Lookup(const Map& map, std::string_view name) -> typename Map::mapped_type {
  const auto it = map.find(name);
  return it == map.end() ? nullptr : it->second;
}

}  // namespace

// Where the next control of a panel goes: setters and sliders in one row at
// the top, buttons and check boxes in rows below.
struct ToolColumn::Flow {
  // The widget that placed controls are reparented into.
  QWidget* widget = nullptr;
  int left = 2;              // where each row starts
  int right = kPanelWidth - 2;  // where a row must end (exclusive): inside the panel's frame
  // The defaults copy left's default of 2. Whoever changes left must also reset bandX and x, as
  // BuildPanels does for the column.
  int bandX = left, bandTop = kPanelSettersTop;
  // y is the top of the current button row, and rowHeight is the tallest control in it so far,
  // which decides where the next row goes.
  int x = left, y = kPanelBottomTop, rowHeight = 0;
};

ToolColumn::ToolColumn(TForm1& form) : form_(form), engine_(form.engine), column_(form.PanelGamma) {
  // The column's minimum height is 315 + 12 = 327, which leaves room for the mean markers.
  column_->setMinimumHeight(kMarkersTop + 12);
  // The later Build steps call FlowOf, and flows_.at throws std::out_of_range for any panel not
  // created here.
  BuildPanels();
  BuildSetters();
  BuildSliders();
  BuildModeGroups();
  BuildToggles();
  BuildButtons();
  // The histogram and the levels strip go on the page whose panel name is PanelHis. That page
  // exists only if the panel button table lists it.
  histogram_ = std::make_unique<HistogramPanel>(Panel("PanelHis"), column_, kMarkersTop);
  levels_ = new TPanelRozhist(Panel("PanelHis"));
  levels_->setGeometry(6, 115, 198, 17);
  levels_->hide();
  // A levels drag applies the curve straight from the current work image into the displayed bitmap
  // and repaints it, with no full render. A reset goes back through the preview render.
  levels_->OnDragPreview = [this](const LevelsMarkers& m) {
    ApplyLevelsCurve(*form_.FCurrentWork, form_.Dst->Bitmap(), {m.minimum, m.middle, m.maximum});
    form_.Dst->update();
  };
  levels_->OnReset = [this] { form_.RenderPreview(); };
  // Built last because it takes the finished column and the PanelWB page.
  whiteBalance_ = std::make_unique<WhiteBalancePanel>(form_, *this, Panel("PanelWB"));
}

ToolColumn::~ToolColumn() {
  // The controls outlive the column by a moment (the window deletes its
  // children after its members): nothing of theirs may call back into it.
  for (auto& [name, s] : setters_) s->OnChange = s->OnInitChange = nullptr;
  for (auto& [name, s] : sliders_) s->OnChange = s->OnInitChange = nullptr;
  for (auto& [name, c] : checks_) c->OnChange = nullptr;
  for (auto& [name, b] : buttons_) {
    // disconnect() removes the GuardedSlot connections as well. The cast is needed because
    // buttons_ stores QAbstractButton pointers, and only speed buttons have OnMouseDown.
    b->disconnect();
    if (auto* sb = qobject_cast<TSpeedButton*>(b)) sb->OnMouseDown = nullptr;
  }
  if (whiteBalance_) {
    whiteBalance_->sbBB->disconnect();
    whiteBalance_->sbBB->OnMouseDown = nullptr;
    whiteBalance_->imgWb->OnMouseDown = whiteBalance_->imgWb->OnMouseMove = nullptr;
  }
  // Clears the paint callbacks of the histogram page's border panels, which the constructor does
  // not set itself.
  for (auto* b : Panel("PanelHis")->findChildren<TQelBorderPanel*>()) b->OnQelBorderPaint = nullptr;
  levels_->OnDragPreview = nullptr;
  levels_->OnReset = nullptr;
}

// The column is a flow target of its own under kColumnPanel. Its rows run from x 6 to 219, band
// controls go at y 13 and buttons at y 95. The stack gets one page and one flow for each entry of
// the panel button table.
void ToolColumn::BuildPanels() {
  auto& band = flows_[kColumnPanel];
  band = std::make_unique<Flow>();
  band->widget = column_;
  band->left = band->bandX = band->x = kColumnLeft;
  band->right = kWidth - 1;
  band->bandTop = kBandTop;
  band->y = kBandButtonsTop;
  panels_[kColumnPanel] = column_;

  // The stack sits at (6, 172) and is 209 × 137, so its pages match the panel flows' 2-to-207
  // rows.
  stack_ = new QStackedWidget(column_);
  stack_->setObjectName("PanelStack");
  stack_->setGeometry(kColumnLeft, kStackTop, kPanelWidth, kPanelHeight);
  stack_->setFrameShape(QFrame::StyledPanel);
  for (const PanelButtonSpec& b : PanelButtonTable()) {
    auto* page = new QWidget;
    page->setObjectName(b.panel);
    stack_->addWidget(page);
    panels_[b.panel] = page;
    auto& flow = flows_[b.panel];
    flow = std::make_unique<Flow>();
    flow->widget = page;
  }
  // The developer panel is never shown; its controls are reached only by macros.
  auto* test = new QWidget(column_);
  test->setObjectName(kDeveloperPanel);
  test->hide();
  panels_[kDeveloperPanel] = test;
  auto& flow = flows_[kDeveloperPanel];
  flow = std::make_unique<Flow>();
  flow->widget = test;
}

// Dereferences the stored Flow. A panel name that BuildPanels did not create throws
// std::out_of_range.
ToolColumn::Flow& ToolColumn::FlowOf(const char* panel) { return *flows_.at(panel); }

// Band controls go left to right in a single row with 1-pixel gaps and never wrap. Other controls
// wrap to a new row 2 pixels below the tallest control of the current row.
void ToolColumn::Place(const char* panel, QWidget* control, bool inBand) {
  Flow& f = FlowOf(panel);
  control->setParent(f.widget);
  if (inBand) {
    control->move(f.bandX, f.bandTop);
    f.bandX += control->width() + 1;
    return;
  }
  // The f.x > f.left test keeps a control that is wider than a whole row on the empty row instead
  // of wrapping again. Example: at x 180, a 41-pixel button reaches 221, which is past 207, so it
  // moves to x 2 on the next row.
  if (f.x + control->width() > f.right && f.x > f.left) {
    f.x = f.left;
    f.y += f.rowHeight + 2;
    f.rowHeight = 0;
  }
  control->move(f.x, f.y);
  f.x += control->width() + 1;
  f.rowHeight = std::max(f.rowHeight, control->height());
}

void ToolColumn::BuildSetters() {
  for (const SetterSpec& spec : SetterTable()) {
    auto* s = new TSetter(column_);
    s->setObjectName(spec.name);
    s->setToolTip(QString::fromUtf8(spec.hint));
    const bool band = std::string_view(spec.panel) == kColumnPanel;
    // Band setters are 20 pixels wide and panel setters 25, and all are 80 high.
    s->resize(band ? kBandSetterWidth : kSetterWidth, kBandHeight);
    s->SetHColor(QColor::fromRgb(spec.colour));
    setters_[spec.name] = s;
    // A hidden setter is put into its panel without moving the flow, so it leaves no gap among the
    // visible ones.
    if (spec.hidden) {
      s->setParent(FlowOf(spec.panel).widget);
      s->hide();
    } else {
      Place(spec.panel, s, true);
      // This must follow Place, because the caption takes the x position Place has just given the
      // setter.
      if (band) AddBandCaption(*s);
    }

    // The range and the start value before any handler: the parameter block
    // starts neutral by itself.
    s->SetMin(spec.min);
    s->SetMax(spec.max);
    s->SetValue0(spec.value0);

    // Four setters get handlers of their own. All other setters go through SetterChange, and the
    // lambda keeps a reference to the setter's table entry.
    const std::string_view name = spec.name;
    if (name == "Setter_S_RGB") s->OnChange = [this, s](QObject*) { Setter_S_RGBChange(*s); };
    else if (name == "Setter_M_rgb") s->OnChange = [this, s](QObject*) { Setter_M_rgbChange(*s); };
    else if (name == "Setter_Kelvin") s->OnChange = [this, s](QObject*) { Setter_KelvinChange(*s); };
    else if (name == "Setter2") s->OnChange = [this, s](QObject*) { Setter2Change(*s); };
    else s->OnChange = [this, &spec, s](QObject*) { SetterChange(spec, *s); };
    // Only setters whose table entry names a drag kind get a drag-start handler. The kind is
    // copied into the lambda.
    if (spec.drag != DragStart::None) {
      const DragStart kind = spec.drag;
      s->OnInitChange = [this, kind](QObject* sender) { RunDragStart(kind, sender); };
    }
  }
  // Set after all the value0s, so the hint shows the start temperature rounded to whole kelvins,
  // for example 6499.6 as "6500 K".
  Setter("Setter_Kelvin")->setToolTip(KelvinHint(engine_.Params.Kelvin));
}

// Only the nine band setters listed in the map get a caption. Any other setter returns without
// one.
void ToolColumn::AddBandCaption(const TSetter& setter) {
  static const std::map<std::string_view, const char*> kCaptions = {
      {"Setter_B", "B"}, {"Setter_C", "C"}, {"Setter_S", "S"}, {"Setter_G", "G"}, {"Setter_G0", "G0"},
      {"Setter_R", "R"}, {"Setter_M", "M"}, {"Setter_Rmin", "◂"}, {"Setter_Rmax", "▸"}};
  const auto it = kCaptions.find(setter.objectName().toStdString());
  if (it == kCaptions.end()) return;
  auto* caption = new QLabel(QString::fromUtf8(it->second), column_);
  caption->setObjectName(setter.objectName() + "_caption");
  caption->setAlignment(Qt::AlignCenter);
  QFont f = caption->font();
  // A 10-pixel font fits the 11-pixel caption row.
  f.setPixelSize(kCaptionHeight - 1);
  caption->setFont(f);
  caption->setGeometry(setter.x(), kCaptionTop, setter.width(), kCaptionHeight);
  caption->setToolTip(setter.toolTip());
}

// Every slider goes into its panel's band row, 12 × 80. No range is set here, only the start
// value.
void ToolColumn::BuildSliders() {
  for (const SliderSpec& spec : SliderTable()) {
    auto* s = new TSetterV(column_);
    s->setObjectName(spec.name);
    s->setToolTip(QString::fromUtf8(spec.hint));
    s->resize(12, kBandHeight);
    sliders_[spec.name] = s;
    Place(spec.panel, s, true);
    s->SetValue0(spec.value0);
    s->OnChange = [this, &spec, s](QObject*) { SliderChange(spec, *s); };
    if (spec.drag != DragStart::None) {
      const DragStart kind = spec.drag;
      s->OnInitChange = [this, kind](QObject* sender) { RunDragStart(kind, sender); };
    }
  }
}

// Each group is exclusive and named after its handler. Its buttons flow in the panel's button
// rows.
void ToolColumn::BuildModeGroups() {
  for (const ModeGroupSpec& group : ModeGroupTable()) {
    auto* g = new QButtonGroup(column_);
    g->setObjectName(group.handler);
    g->setExclusive(true);
    Flow& f = FlowOf(group.panel);
    // This adds 3 pixels to the usual 1-pixel gap, but not at the start of a row.
    if (f.x > f.left) f.x += 3;  // a gap between neighbouring groups
    bool first = true;
    for (const ModeButtonSpec& b : group.buttons) {
      auto* button = new TSpeedButton;
      button->setObjectName(b.name);
      button->setCheckable(true);
      // Only the cs1Click group shows captions. All other groups draw the band curve that the
      // button's name stands for.
      button->SetBandGlyph(std::string_view(group.handler) != "cs1Click");
      if (std::string_view(group.handler) == "cs1Click") button->setText(b.name);
      // The size is taken after setText, so a caption widens the button.
      button->resize(button->sizeHint());
      // The first button of each group starts down. The toggled connection is made only after this
      // call, so building the group selects no band.
      button->setChecked(first);
      first = false;
      g->addButton(button);
      buttons_[b.name] = button;
      Place(group.panel, button, false);
      const int band = b.band;
      // The band follows the button however it went down (a click or a macro);
      // only a click asks for a render.
      QObject::connect(button, &QAbstractButton::toggled, GuardedSlot([this, &group, band](bool on) {
                         // A switch also emits toggled(false) from the button that goes up. Only
                         // the button going down selects its band.
                         if (on) group.select(engine_.Controls, band);
                       }));
      // Qt emits clicked on a user click or click(), not on setChecked, so a macro that only sets
      // the check state renders nothing.
      QObject::connect(button, &QAbstractButton::clicked, GuardedSlot([this, &group](bool) { ModeClick(group); }));
    }
  }
}

void ToolColumn::BuildToggles() {
  for (const ToggleSpec& spec : ToggleTable()) {
    QWidget* control;
    if (spec.style == ToggleStyle::CheckBox) {
      auto* cb = new TQelPropsCB(column_);
      cb->SetCaption(spec.caption);
      // The check box is wide enough for its caption: the text width, plus the box's text offset,
      // plus 4 pixels. It is 15 pixels high.
      cb->resize(cb->fontMetrics().horizontalAdvance(QString::fromUtf8(spec.caption)) + cb->TextLeft() + 4, 15);
      cb->OnChange = [this, &spec, cb](QObject*) { ToggleChange(spec, cb->Checked()); };
      checks_[spec.name] = cb;
      control = cb;
    } else {
      auto* b = new TSpeedButton(column_);
      b->setText(QString::fromUtf8(spec.caption));
      b->setCheckable(true);
      b->resize(b->sizeHint());
      QObject::connect(b, &QAbstractButton::toggled, GuardedSlot([this, &spec](bool on) { ToggleChange(spec, on); }));
      buttons_[spec.name] = b;
      control = b;
    }
    control->setObjectName(spec.name);
    control->setToolTip(QString::fromUtf8(spec.hint));
    // Controls on PanelWB are reparented but not placed by the flow. They keep the position they
    // already have.
    if (spec.hidden) {
      control->setParent(FlowOf(spec.panel).widget);
      control->hide();
    } else if (std::string_view(spec.panel) != "PanelWB") {
      Place(spec.panel, control, false);
    } else {
      control->setParent(FlowOf(spec.panel).widget);
    }
    // The table's start state, written through the handler like a setter's value0.
    if (auto* cb = qobject_cast<TQelPropsCB*>(control)) cb->SetChecked(spec.initial);
    else static_cast<QAbstractButton*>(control)->setChecked(spec.initial);
    // QAbstractButton emits toggled only when its state changes, so setChecked(false) on a new
    // button writes nothing. This direct write brings the engine into line with the table either
    // way.
    spec.write(engine_, form_.Geometry, spec.initial);
  }
}

// QButtonGroup is exclusive by default, so exactly one panel button stays down.
void ToolColumn::BuildButtons() {
  // Group 133: one tool panel at the front at a time, sbProj's at start.
  auto* group = new QButtonGroup(column_);
  group->setObjectName("group133");
  int i = 0;
  for (const PanelButtonSpec& spec : PanelButtonTable()) {
    auto* b = new TSpeedButton(column_);
    b->setObjectName(spec.name);
    b->setText(QString::fromUtf8(spec.caption));
    b->setToolTip(QString::fromUtf8(spec.hint));
    b->setCheckable(true);
    // The buttons fill a five-wide grid row by row. Example: the eighth button (i = 7) goes to
    // column 2, row 1, which is x = 6 + 2 × 42 = 90 and y = 113 + 19 = 132.
    b->setGeometry(kColumnLeft + (i % kPanelButtonsPerRow) * (kPanelButtonWidth + 1),
                   kPanelButtonsTop + (i / kPanelButtonsPerRow) * (kPanelButtonHeight + 1), kPanelButtonWidth,
                   kPanelButtonHeight);
    group->addButton(b);
    buttons_[spec.name] = b;
    QObject::connect(b, &QAbstractButton::clicked, GuardedSlot([this, &spec](bool) { PanelButtonClick(spec); }));
    ++i;
  }
  // Set directly, not by a click, so PanelButtonClick does not run at start-up.
  Button("sbProj")->setChecked(true);
  stack_->setCurrentWidget(Panel("PanelProj"));

  // Makes a caption button, sized to its text and placed in the given panel's flow.
  const auto text = [this](const char* name, const char* panel, const char* caption, const char* hint) {
    auto* b = new TSpeedButton(column_);
    b->setObjectName(name);
    b->setText(QString::fromUtf8(caption));
    b->setToolTip(QString::fromUtf8(hint));
    b->resize(b->sizeHint());
    Place(panel, b, false);
    buttons_[name] = b;
    return b;
  };
  TSpeedButton* max = text("sbHdrMax", "PanelRes", "max", "max");
  QObject::connect(max, &QAbstractButton::clicked, GuardedSlot([this](bool) { sbHdrMaxClick(); }));
  // OnMouseDown sees every press before clicked fires. Only a right press acts on it, while a left
  // press goes on to the click.
  max->OnMouseDown = [this](Qt::MouseButton b) { sbHdrMaxMouseDown(b); };

  TSpeedButton* pick = text("sbN", "PanelNeon", "wskaż kolor", "wskaż kolor");
  // While sbN is down the preview shows a crosshair for picking a hue.
  pick->setCheckable(true);
  QObject::connect(pick, &QAbstractButton::toggled, GuardedSlot([this](bool down) { sbNClick(down); }));

  TSpeedButton* colour = text("cb_h", "PanelWar", "*", "*");
  QObject::connect(colour, &QAbstractButton::clicked, GuardedSlot([this](bool) { cb_hClick(); }));
}

void ToolColumn::LoadSettings() {
  // Either control may be missing from the tables, so each lookup is checked. sbMiddleNar is
  // checked for any stored value other than "N".
  if (TQelPropsCB* cb = CheckBox("sbMiddleNar")) cb->SetChecked(Settings().GetValue("sbMiddleNar") != "N");
  if (TQelPropsCB* cb = CheckBox("sb_b_g")) cb->SetChecked(TextToBool(Settings().GetValue("sb_b_g_checked")));
}

// --- lookups -------------------------------------------------------------------

TSetter* ToolColumn::Setter(std::string_view name) const { return Lookup(setters_, name); }
// Each lookup returns nullptr for a name the tables did not create.
TSetterV* ToolColumn::Slider(std::string_view name) const { return Lookup(sliders_, name); }
QAbstractButton* ToolColumn::Button(std::string_view name) const { return Lookup(buttons_, name); }
TQelPropsCB* ToolColumn::CheckBox(std::string_view name) const { return Lookup(checks_, name); }
QWidget* ToolColumn::Panel(std::string_view name) const { return Lookup(panels_, name); }

// Adds up slots 1 to 3. Request returns before counting the None kind, so that slot is never
// counted.
int ToolColumn::Renders() const { return renders_[1] + renders_[2] + renders_[3]; }

bool ToolColumn::RenderLocked() const { return form_.Geometry.FRenderLock; }

const Bitmap32& ToolColumn::DisplayBitmap() const { return form_.Dst->Bitmap(); }

// --- render requests -------------------------------------------------------------

bool ToolColumn::GateOpen(RenderGate gate) const {
  const TAdjustParams& p = engine_.Params;
  switch (gate) {
    case RenderGate::Always: return true;
    case RenderGate::SkyOn: return p.SkyOn;
    case RenderGate::SkyThresholdRead: {
      // Any channel saturation that is not exactly 1 counts as moved.
      const bool channelSaturation = p.SaturationR != 1.0f || p.SaturationG != 1.0f || p.SaturationB != 1.0f;
      return p.SkyOn || p.Hdri > 0 || (engine_.Controls.sbBC_tn && channelSaturation);
    }
    case RenderGate::OwnSkyShown: return p.SkyOn && engine_.Controls.skyPanel == 8;
    case RenderGate::HdriActive: return p.Hdri > 0;
    case RenderGate::LevelsMidMoved: {
      const TSetter* m = Setter("Setter_M");
      // A missing Setter_M leaves the gate closed, as does one still at its start value.
      return m && m->Value() != m->Value0();
    }
    case RenderGate::DetailActive: {
      const TSetter* fg = Setter("Setter_Fg");
      // Opens only when the setter stands strictly above its start value.
      return fg && fg->Value() > fg->Value0();
    }
    case RenderGate::SunActive: return p.Sun != 1.0f;
    // This gate also stays closed under the render lock.
    case RenderGate::GreenGammaActive: return p.ChannelGammaG != 1.0f && !RenderLocked();
    case RenderGate::WhiteBalanceActive:
      return engine_.WhiteBalanceSet();
  }
  // Reached only for a value outside the enumerators.
  return false;
}

void ToolColumn::Request(RenderKind kind) {
  if (kind == RenderKind::None) return;
  // Under the render lock the form's render is still called, but the call is not counted.
  if (!RenderLocked()) ++renders_[int(kind)];
  switch (kind) {
    case RenderKind::RP: form_.RenderPreview(); break;
    case RenderKind::SRP: form_.RenderSourceAndPreview(); break;
    case RenderKind::FULL: form_.RenderPreviewFull(); break;
    case RenderKind::None: break;
  }
}

// --- drag starts ---------------------------------------------------------------

void ToolColumn::Setter_RInitChange(QObject* sender) {
  const TAdjustParams& p = engine_.Params;
  // Returns while an all-channel change holds either lock, so the stages are not re-run.
  if (p.SaturationRgbLock || p.MidRgbLock) return;
  // The geometry stage runs before the source stage, in the order the header gives for a drag
  // start.
  form_.ApplyGeometryStage();
  engine_.ApplySourceStage(*form_.FCurrentWork);
  // The source stage makes the edge plane only once an edge weight is set,
  // but the first move of these setters renders without the source stage.
  const bool edgeSetter = sender && (sender == Setter("Setter_Wk") || sender == Setter("Setter_Wc"));
  // With both edge weights still 0 the source stage has not made the edge plane, so it is computed
  // here for the edge setters. An empty source image is skipped.
  if (edgeSetter && p.EdgeDarken == 0 && p.EdgeValueDarken == 0 && !engine_.SourceRgb.Empty()) {
    engine_.ConvolveLaplacian3x3(engine_.SourceRgb, 9.0f);
    // Counted so that tests can see this path was taken.
    ++edgePlaneComputations_;
  }
}

// Both setters use the common drag start unchanged.
void ToolColumn::Setter_OInitChange(QObject* sender) { Setter_RInitChange(sender); }
void ToolColumn::Setter_FgInitChange(QObject* sender) { Setter_RInitChange(sender); }

// Runs the common drag start only while HDRI is above 0.
void ToolColumn::Setter_cs_rInitChange(QObject* sender) {
  if (engine_.Params.Hdri > 0) Setter_RInitChange(sender);
}

// Runs only when the detail setter stands above its start value.
void ToolColumn::Setter_wagaFgInitChange(QObject* sender) {
  if (GateOpen(RenderGate::DetailActive)) Setter_RInitChange(sender);
}

// Runs only while the sky is on.
void ToolColumn::Setter_cjInitChange(QObject* sender) {
  if (engine_.Params.SkyOn) Setter_RInitChange(sender);
}

void ToolColumn::RunDragStart(DragStart kind, QObject* sender) {
  switch (kind) {
    case DragStart::None: break;
    case DragStart::Common: Setter_RInitChange(sender); break;
    case DragStart::Always:
      // The Always kind picks between two handlers that both run the common drag start.
      if (sender == Setter("Setter_O")) Setter_OInitChange(sender);
      else Setter_FgInitChange(sender);
      break;
    case DragStart::Hdri: Setter_cs_rInitChange(sender); break;
    case DragStart::Detail: Setter_wagaFgInitChange(sender); break;
    case DragStart::Sky: Setter_cjInitChange(sender); break;
  }
}

// --- change handlers ---------------------------------------------------------------

void ToolColumn::SetterChange(const SetterSpec& spec, TSetter& setter) {
  // A channel setter that follows Setter_S_RGB skips this while the lock is held, because
  // Setter_S_RGBChange writes each channel itself and asks for one render.
  if (spec.follows == Follows::SaturationRgb && engine_.Params.SaturationRgbLock) return;
  // A table entry without a write changes only the control.
  if (spec.write) spec.write(engine_, setter.Value());
  if (GateOpen(spec.gate)) Request(spec.render);
}

void ToolColumn::SliderChange(const SliderSpec& spec, TSetterV& slider) {
  if (spec.write) spec.write(engine_, slider.Value());
  // The line colour is updated before the lock check below, so followers change colour even while
  // the leader renders for them.
  if (spec.line != LineColour::Keep)
    slider.SetLineColor(slider.Value() == slider.Value0() ? clGray : LineColourOf(spec.line));
  // Under the all-channel guard the leader renders once for all three.
  if (spec.follows == Follows::MidRgb && engine_.Params.MidRgbLock) return;
  if (GateOpen(spec.gate)) Request(spec.render);
}

void ToolColumn::Setter_S_RGBChange(TSetter& setter) {
  bool& lock = engine_.Params.SaturationRgbLock;
  // ScopeExit clears the lock on every way out of this function, including an exception.
  lock = true;
  ScopeExit unlock([&lock] { lock = false; });
  for (const char* name : {"Setter_SR", "Setter_SG", "Setter_SB"}) {
    TSetter* channel = Setter(name);
    // Each channel's write reads back channel->Value(), which is what the channel kept after its
    // own range was applied. Example: a value of 1.2 on Setter_S_RGB sets each of SR, SG and SB to
    // 1.2 before their writes.
    channel->SetValue(setter.Value());
    FindSetterSpec(name)->write(engine_, channel->Value());
  }
  Request(RenderKind::SRP);
}

void ToolColumn::Setter_M_rgbChange(TSetter& setter) {
  {
    bool& lock = engine_.Params.MidRgbLock;
    lock = true;
    ScopeExit unlock([&lock] { lock = false; });
    // The setter's percent becomes a factor, for example 150 to 1.5 on each slider. Each slider's
    // SliderChange writes and colours it but skips its own render.
    for (const char* name : {"Setter_Mr", "Setter_Mg", "Setter_Mb"}) Slider(name)->SetValue(setter.Value() / 100.0);
  }
  Request(RenderKind::SRP);
}

void ToolColumn::Setter_KelvinChange(TSetter& setter) {
  const SetterSpec& spec = *FindSetterSpec("Setter_Kelvin");
  spec.write(engine_, setter.Value());
  // The hint reads the engine's value after the write, so it shows what the engine stored. This
  // handler renders without a gate check.
  setter.setToolTip(KelvinHint(engine_.Params.Kelvin));
  Request(spec.render);
}

void ToolColumn::Setter2Change(TSetter& setter) {
  // The value is a colour in the classic 0x00BBGGRR layout.
  const long c = std::lround(std::nearbyint(setter.Value()));
  // Example: 16711680 (0xFF0000) gives red 0, green 0, blue 255, so the setter turns blue. This
  // handler asks for no render.
  const QColor colour(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
  setter.SetHColor(colour);
  QPalette pal = setter.palette();
  pal.setColor(QPalette::Window, colour);
  setter.setPalette(pal);
  setter.setAutoFillBackground(true);
  setter.update();
}

void ToolColumn::ToggleChange(const ToggleSpec& spec, bool on) {
  spec.write(engine_, form_.Geometry, on);
  // Stored as "T" or "N" for LoadSettings to read back, but not under the render lock, which
  // covers the start-up states.
  if (std::string_view(spec.name) == "sb_b_g" && !RenderLocked())
    Settings().SetValue("sb_b_g_checked", on ? "T" : "N");
  if (GateOpen(spec.gate)) Request(spec.render);
}

void ToolColumn::ModeClick(const ModeGroupSpec& group) {
  // The band was taken when the button went down; with the adjustment neutral
  // the next move of its setter renders with it.
  if (group.active(engine_)) Request(group.render);
}

void ToolColumn::PanelButtonClick(const PanelButtonSpec& spec) {
  // The page comes to the front first. By the time clicked fires sbHis is already checked, so
  // DrawHistogram passes its own check.
  stack_->setCurrentWidget(Panel(spec.panel));
  const std::string_view name = spec.name;
  if (name == "sbWB") whiteBalance_->sbWBClick(Button("sbWB"));
  else if (name == "sbHis") DrawHistogram();
}

// --- buttons ---------------------------------------------------------------------

void ToolColumn::sbHdrMaxClick() {
  // Runs the drag start once, so the three SetValue calls only re-run the tone stages.
  Setter_RInitChange(Button("sbHdrMax"));
  for (const char* name : {"Setter_H", "Setter_wspK", "Setter_wspC"}) Setter(name)->SetValue(Setter(name)->Max());
}

void ToolColumn::sbHdrMaxMouseDown(int button) {
  if (button != Qt::RightButton) return;
  for (const char* name : {"Setter_H", "Setter_wspK", "Setter_wspC"}) {
    TSetter* s = Setter(name);
    // Setters already at their start value are skipped. Each of the others gets its drag start
    // before it is reset, as a drag would.
    if (s->Value() == s->Value0()) continue;
    Fire(s->OnInitChange, s);
    s->SetValue(s->Value0());
  }
}

void ToolColumn::sbNClick(bool down) {
  if (!down) {
    form_.Dst->unsetCursor();
    return;
  }
  // The sender is the form, not an edge setter, so this drag start never computes the edge plane.
  Setter_RInitChange(&form_);
  form_.Dst->setCursor(Qt::CrossCursor);
}

void ToolColumn::cb_hClick() {
  QColorDialog dialog(&form_);
  dialog.setWindowTitle("Kolor");
  // A rejected dialog changes nothing. An accepted one without a valid selected colour falls back
  // to the current colour.
  if (Dialogs().Exec(dialog) != QDialog::Accepted) return;
  const QColor c = dialog.selectedColor().isValid() ? dialog.selectedColor() : dialog.currentColor();
  float h, s, v;
  RgbToHsv(float(c.red()), float(c.green()), float(c.blue()), h, s, v);
  if (h < 0) return;  // a grey has no hue to take
  TSetterV* slider = Slider("Setter_Wcb_h");
  // The drag start runs before SetValue, so the hue change only re-runs the tone stages.
  Setter_RInitChange(slider);
  slider->SetValue(h);
}

void ToolColumn::PickNeonHue(int x, int y) {
  const TmatrixHSV& plane = engine_.SourceHsv;
  // Only points with x and y at least 1 and inside the plane are read. Any other point leaves the
  // setter unchanged.
  if (x <= 0 || y <= 0 || x >= plane.Width() || y >= plane.Height()) return;
  TSetter* nH = Setter("Setter_nH");
  // The plane's hue is scaled by 100 to the setter's units.
  const float hue = 100 * plane(x, y).H;
  if (hue != nH->Value()) nH->SetValue(hue);  // a grey pixel (-100) clamps to 0
}

// --- read-outs -------------------------------------------------------------------

void ToolColumn::DrawHistogram() {
  // Outside the render lock nothing is drawn unless the histogram page's button is down.
  if (!Button("sbHis")->isChecked() && !RenderLocked()) return;
  const HistogramReadout r = MeasureHistogram(DisplayBitmap());
  levels_->SetLevelsRange(128, float(r.largestValue), float(r.smallestValue));
  histogram_->Draw(r);
}

void ToolColumn::ShowMeanIndicators(double meanBrightness, double meanSaturation) {
  histogram_->ShowMeanIndicators(meanBrightness, meanSaturation);
}

void ToolColumn::ShowMeanIndicators() {
  // Measures the displayed bitmap, not the source, so the markers follow the adjusted picture.
  const MeanReadout m = MeasureMeans(DisplayBitmap());
  ShowMeanIndicators(m.meanBrightness, m.meanSaturation);
}

}  // namespace plenvu
