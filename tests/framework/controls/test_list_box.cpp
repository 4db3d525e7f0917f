#include <gtest/gtest.h>

#include <QTest>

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
