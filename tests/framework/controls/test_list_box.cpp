#include <gtest/gtest.h>

#include <QTest>
#include <QToolTip>

#include <cstdlib>

#include "framework/controls/hint_window.h"
#include "framework/controls/list_box.h"

namespace plenvu {
namespace {

TEST(ListBox, MarkupStripped) {
  struct {
    const char* text;
    const char* plain;
  } cases[] = {{"<b>Tytuł</b> i tekst", "Tytuł i tekst"}, {"a > b", "a > b"}, {"bez <końca", "bez "}, {"", ""}};
  for (auto& c : cases) EXPECT_EQ(StripMarkup(c.text), c.plain) << c.text;
}

TEST(ListBox, IncrementalSearchAndGroups) {
  TQelListBox box;
  box.groupping = true;
  box.AddGroup("Pliki");
  for (const char* s : {"alfa", "beta", "Bez nazwy"}) box.AddItem(s);
  EXPECT_TRUE(box.IsGroup(0));
  EXPECT_EQ(box.Items(), (StringList{"Pliki", "alfa", "beta", "Bez nazwy"}));
  QTest::keyClicks(&box, "bez");
  EXPECT_EQ(box.TypedSearch(), "bez");
  EXPECT_EQ(box.currentRow(), 3);
  QTest::keyClick(&box, Qt::Key_Backspace);
  QTest::keyClick(&box, Qt::Key_Backspace);
  EXPECT_EQ(box.TypedSearch(), "b");
  QTest::keyClick(&box, Qt::Key_Escape);
  EXPECT_EQ(box.TypedSearch(), "");
}

// With HTMLformatting the items' markup is drawn (here a red word), not
// stripped; without it the tags are plain text.
TEST(ListBox, MarkupIsDrawn) {
  auto redPixels = [](bool markup) {
    TQelListBox box;
    box.HTMLformatting = markup;
    box.resize(300, 80);
    box.AddItem("<b>Tytuł</b> <color=\"red\">czerwony</color> tekst");
    box.AddItem("zwykły\t<i>druga</i>");
    box.gidAsTwoColumn = true;
    const QImage image = box.grab().toImage();
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        red += c.red() > 200 && c.green() < 90 && c.blue() < 90;
      }
    return red;
  };
  EXPECT_GT(redPixels(true), 10);
  EXPECT_EQ(redPixels(false), 0);

  // An all-red item: nothing else is drawn in its row, the raw text least of all.
  TQelListBox box;
  box.HTMLformatting = true;
  box.resize(300, 80);
  box.AddItem("<color=\"red\">czerwony</color>");
  const QImage all = box.grab().toImage();  // lays the items out first
  const QRect rect = box.visualItemRect(box.item(0)).translated(box.viewport()->pos());
  ASSERT_GT(rect.width(), 50);
  const QImage row = all.copy(rect);
  int dark = 0;
  for (int y = 0; y < row.height(); ++y)
    for (int x = 0; x < row.width(); ++x) dark += row.pixelColor(x, y).lightness() < 100 && row.pixelColor(x, y).red() < 150;
  EXPECT_EQ(dark, 0);
}

// Without doubleWidthSelect the selection ends a little past the item's text, and the tags of a drawn
// markup are no part of that text.
TEST(ListBox, SelectionCoversTheTextWithoutItsTags) {
  const struct {
    bool markup, doubleWidth;
    const char* item;
    const char* measured;  // what the selection is as wide as, 8 pixels more; nullptr: the whole row
  } cases[] = {
      {true, false, "<b></b><i></i><u></u><color=\"blue\">ab</color>", "ab"},
      {false, false, "<b>ab</b>", "<b>ab</b>"},  // tags shown as text are text
      {false, false, "abc", "abc"},
      {true, true, "<b>ab</b>", nullptr},
  };
  for (const auto& c : cases) {
    TQelListBox box;
    box.HTMLformatting = c.markup;
    box.doubleWidthSelect = c.doubleWidth;
    box.resize(400, 80);
    box.AddItem(c.item);
    box.setCurrentRow(0);
    const QImage all = box.grab().toImage();
    const QRect rect = box.visualItemRect(box.item(0)).translated(box.viewport()->pos());
    const QColor highlight = box.palette().color(QPalette::Active, QPalette::Highlight);
    int right = -1;
    const int y = rect.center().y();
    for (int x = rect.left(); x <= rect.right(); ++x) {
      const QColor p = all.pixelColor(x, y);
      if (std::abs(p.red() - highlight.red()) + std::abs(p.green() - highlight.green()) +
              std::abs(p.blue() - highlight.blue()) < 40)
        right = x;
    }
    ASSERT_GE(right, 0) << c.item;
    const int expected = c.measured ? rect.left() + box.fontMetrics().horizontalAdvance(c.measured) + 8 : rect.right() + 1;
    EXPECT_NEAR(right + 1, expected, 2) << c.item;
  }
}

// The hint is painted in the hint colours of the palette, not in a window's grey.
TEST(HintWindow, PaintsInTheHintColours) {
  TMyHint& hint = Hint();
  hint.ShowAt({10, 10}, "podpowiedź");
  const QImage image = hint.grab().toImage();
  hint.hide();
  const QColor base = QToolTip::palette().color(QPalette::Inactive, QPalette::ToolTipBase);
  ASSERT_NE(base, QToolTip::palette().color(QPalette::Inactive, QPalette::Window));
  EXPECT_EQ(image.pixelColor(1, 1), base);
  EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() - 2), base);
  const QColor ink = QToolTip::palette().color(QPalette::Inactive, QPalette::ToolTipText);
  int inked = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) inked += image.pixelColor(x, y) == ink;
  EXPECT_GT(inked, 5);
}

TEST(HintWindow, SizedToItsLines) {
  TMyHint& hint = Hint();
  hint.ShowAt({10, 10}, "jedna\ndruga dłuższa linia");
  EXPECT_EQ(hint.Lines().size(), 2);
  EXPECT_TRUE(hint.isVisible());
  const QFontMetrics fm(hint.font());
  EXPECT_EQ(hint.width(), fm.horizontalAdvance("druga dłuższa linia") + 4);
  hint.hide();
  EXPECT_FALSE(Balloon().Form().isVisible());
  EXPECT_LT(Balloon().Form().y(), 0);
}

}  // namespace
}  // namespace plenvu
