/*
 * Drives three panel-like controls through their setters, property names and simulated mouse
 * clicks, then renders each widget with grab() and compares single pixels with expected colours.
 * The props panel is checked for its named property store and the change callback that reports
 * each write. The check box is checked for its defaults, click events, caption tool tip, word wrap
 * and drawing. The border panel is checked for frame widths and its owner paint hook. Every test
 * builds its own widget that is never shown, so no state passes between tests.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>
#include <QTest>

#include "framework/controls/border_panel.h"
#include "framework/controls/props_check_box.h"
#include "framework/controls/props_panel.h"

namespace plenvu {
namespace {

// A QColor built from a QRgb takes full opacity, so only the RGB part of a grabbed pixel is
// compared.
QColor At(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }

TEST(PropsPanel, PropertyWritesAreReportedByName) {
  TQelPropsPanel panel;
  std::string seen;
  // The callback runs inside each SetProp, so ChangingName() names the property being written;
  // once the writes end it is empty again.
  panel.OnChangeProps = [&](QObject* sender) {
    EXPECT_EQ(sender, &panel);
    // PropFlag reads the value just written as a flag: true and the non-empty string "T" count as
    // set, the integer 0 does not.
    seen += panel.ChangingName() + "=" + (panel.PropFlag(panel.ChangingName()) ? "1;" : "0;");
  };
  panel.SetProp("bold", true);
  panel.SetProp("mode", std::string("T"));
  panel.SetProp("count", 0LL);
  EXPECT_EQ(seen, "bold=1;mode=1;count=0;");
  EXPECT_EQ(panel.ChangingName(), "");
  // A name never written reads as the integer 0 rather than failing, so its flag is false.
  EXPECT_EQ(panel.GetProp("missing"), Variant(0LL));
  EXPECT_FALSE(panel.PropFlag("missing"));
}

TEST(PropsPanel, OnPaintDrawsOverThePanel) {
  TQelPropsPanel panel;
  panel.resize(20, 10);
  // The handler paints after the panel's background: the 5 by 5 square covers pixels 0..4, so
  // (4,4) is red while (5,5) keeps the Window colour.
  panel.OnPaint = [](TQelPropsPanel&, QPainter& p) { p.fillRect(0, 0, 5, 5, Qt::red); };
  const QImage image = panel.grab().toImage();
  EXPECT_EQ(At(image, 4, 4), QColor(Qt::red));
  EXPECT_EQ(At(image, 5, 5), panel.palette().color(QPalette::Window));
}

TEST(PropsCheckBox, Defaults) {
  TQelPropsCB cb;
  EXPECT_EQ(cb.height(), 15);
  EXPECT_FALSE(cb.Checked());
  EXPECT_TRUE(cb.Enabled());
  EXPECT_FALSE(cb.NewStyle());
  EXPECT_FALSE(cb.WordWrap());
  EXPECT_TRUE(cb.SchowCheckboxes());
  // The same colour is the "light" fill that the Picture test expects inside a switch that is on.
  EXPECT_EQ(cb.HiglighterColor(), QColor(254, 233, 169));
}

TEST(PropsCheckBox, Clicks) {
  struct {
    bool enabled;
    Qt::MouseButton button;
    const char* events;
    bool checked;
  } cases[] = {
      {true, Qt::LeftButton, "CK", true},
      {true, Qt::RightButton, "", false},
      {false, Qt::LeftButton, "", false},
  };
  // Only an enabled box under a left click reacts: OnChange fires before OnClick, logging "CK",
  // and the box becomes checked.
  for (auto& c : cases) {
    TQelPropsCB cb;
    cb.resize(100, 15);
    cb.SetEnabled(c.enabled);
    std::string log;
    cb.OnChange = [&](QObject*) { log += 'C'; };
    cb.OnClick = [&](QObject*) { log += 'K'; };
    QTest::mouseClick(&cb, c.button, {}, QPoint(5, 5));
    EXPECT_EQ(log, c.events) << c.enabled << " " << c.button;
    EXPECT_EQ(cb.Checked(), c.checked) << c.enabled << " " << c.button;
  }
}

TEST(PropsCheckBox, CaptionThatDoesNotFitBecomesTheToolTip) {
  const std::string text = "Automatyczne dopasowanie poziomów jasności";
  TQelPropsCB cb;
  cb.resize(60, 15);
  // At 60 pixels wide the caption does not fit, so the whole caption becomes the tool tip.
  cb.SetCaption(text);
  EXPECT_EQ(cb.toolTip().toStdString(), text);
  cb.resize(600, 15);
  cb.grab();  // hidden controls get no resize event; the paint looks again
  EXPECT_EQ(cb.toolTip(), "");
  // A hint of the owner's own stays.
  TQelPropsCB own;
  // A tool tip set before the caption is kept even though the caption does not fit.
  own.setToolTip("Podpowiedź");
  own.resize(60, 15);
  own.SetCaption(text);
  EXPECT_EQ(own.toolTip(), "Podpowiedź");
}

TEST(PropsCheckBox, WordWrapSetsHeightFromLines) {
  TQelPropsCB cb;
  cb.resize(100, 15);
  cb.SetCaption("Zachowaj dane EXIF w pliku wynikowym po zapisie");
  cb.SetWordWrap(true);
  const QStringList& lines = cb.WrappedLines();
  ASSERT_GT(lines.size(), 1);
  // Each wrapped line takes one 15-pixel row, so three lines would make the box 45 high.
  EXPECT_EQ(cb.height(), lines.size() * 15);
  // Joining the lines with single spaces gives back the caption, so wrapping splits only at spaces
  // and drops nothing.
  EXPECT_EQ(lines.join(' ').toStdString(), cb.Caption());
  const QFontMetrics metrics(cb.font());
  for (const QString& line : lines)
    if (line.contains(' ')) {
      // Only lines that hold a space must fit in 100 less 19 pixels; a single word cannot break
      // and may be wider.
      EXPECT_LE(metrics.horizontalAdvance(line), 100 - 19) << line.toStdString();
    }
  EXPECT_EQ(cb.toolTip(), "");
  cb.SetWordWrap(false);
  EXPECT_TRUE(cb.WrappedLines().isEmpty());
}

TEST(PropsCheckBox, Picture) {
  const QColor white(Qt::white), black(Qt::black), grey(0x80, 0x80, 0x80), light(254, 233, 169);
  struct {
    bool newStyle, checked;
    int height;
    std::vector<std::pair<QPoint, QColor>> pixels;  // y relative to the box's top offset
  } cases[] = {
      // Classic: grey box 3..13 x 2..12, the tick of three strokes, end points left out.
      {false, false, 15, {{{3, 2}, grey}, {{13, 12}, grey}, {{6, 7}, white}}},
      {false, true, 15, {{{5, 6}, black}, {{6, 7}, black}, {{7, 10}, black}, {{11, 4}, black}, {{12, 3}, white}}},
      // The switch: knob left and grey when off, right and black on the highlight when on.
      {true, false, 15, {{{4, 4}, grey}, {{10, 10}, grey}, {{18, 7}, white}, {{12, 7}, white}, {{9, 2}, black}}},
      {true, true, 15, {{{5, 5}, light}, {{22, 11}, light}, {{15, 4}, black}, {{21, 10}, black}, {{2, 7}, black}}},
      // A taller box centres the switch; its inside is still the part filled.
      {true, true, 41, {{{5, 5}, light}, {{12, 7}, light}, {{18, 7}, black}}},
  };
  for (auto& c : cases) {
    TQelPropsCB cb;
    cb.resize(80, c.height);
    cb.SetNewStyle(c.newStyle);
    cb.SetChecked(c.checked);
    const QImage image = cb.grab().toImage();
    // For a height of 41, y0 is (41 - 15) / 2 = 13, so a listed row 7 is read from image row 20.
    const int y0 = c.height > 15 ? (c.height - 15) / 2 : 0;
    for (auto& [p, colour] : c.pixels)
      EXPECT_EQ(At(image, p.x(), p.y() + y0), colour)
          << c.newStyle << c.checked << " h" << c.height << " at " << p.x() << "," << p.y();
    if (c.height > 15) {
      // With y0 = 13, pixel (10,10) lies above the centred switch and keeps the panel background.
      EXPECT_EQ(At(image, 10, 10), cb.palette().color(QPalette::Window));
    }
  }
}

TEST(PropsCheckBox, BottomLineIsTheOwnersProperty) {
  TQelPropsCB cb;
  cb.resize(80, 15);
  EXPECT_NE(At(cb.grab().toImage(), 40, 14), QColor(0x80, 0x80, 0x80));
  // bottomLine is read through the generic property store; once set, the bottom row (y 14) turns
  // grey.
  cb.SetProp("bottomLine", true);
  EXPECT_EQ(At(cb.grab().toImage(), 40, 14), QColor(0x80, 0x80, 0x80));
}

TEST(BorderPanel, FramesAndOwnerPainting) {
  const QColor red(Qt::red), blue(Qt::blue);
  struct {
    int borderWidth;
    bool event;
    std::vector<std::pair<QPoint, bool>> framed;  // pixel, in the border colour
  } cases[] = {
      {0, false, {{{0, 0}, false}, {{39, 19}, false}}},
      {1, false, {{{0, 0}, true}, {{39, 19}, true}, {{20, 0}, true}, {{0, 10}, true}, {{1, 1}, false}}},
      {2, false, {{{1, 1}, true}, {{38, 18}, true}, {{2, 2}, false}}},
      {10, false, {{{0, 0}, false}}},  // frames that would cross are left out
      {0, true, {{{0, 0}, false}}},
  };
  // Width 1 colours only the outer ring, so (1,1) stays plain; width 2 also colours (1,1) but not
  // (2,2). Two 10-pixel frames would cover the whole 20-pixel height.
  for (auto& c : cases) {
    TQelBorderPanel panel;
    panel.resize(40, 20);
    panel.SetBorderColor(red);
    panel.SetBorderWidth(c.borderWidth);
    bool painted = false;
    if (c.event)
      panel.OnQelBorderPaint = [&](QObject* sender, QPainter& p) {
        // The handler receives the panel as sender, and its blue pixel at (20,10) appears in the
        // grabbed image.
        painted = sender == &panel;
        p.fillRect(20, 10, 1, 1, blue);
      };
    const QImage image = panel.grab().toImage();
    const QColor plain = panel.palette().color(QPalette::Window);
    for (auto& [p, framed] : c.framed)
      EXPECT_EQ(At(image, p.x(), p.y()), framed ? red : plain) << c.borderWidth << " at " << p.x() << "," << p.y();
    EXPECT_EQ(painted, c.event);
    EXPECT_EQ(At(image, 20, 10), c.event ? blue : plain);
  }
}

}  // namespace
}  // namespace plenvu
