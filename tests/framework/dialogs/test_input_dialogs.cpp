/*
 * Tests the transient dialogs: the flash message's size and its bold label fitting the window,
 * that a flash runs pending event-loop work and closes, the info bar's fixed width and downward
 * growth, and the text and integer input dialogs answered by a scripted dialog service. Window
 * checks run in zero-delay single-shot timers. These fire inside the dialog's own event loop, so
 * they see the window while it is shown. FlashWaitScale is set to 0 to cut the waits and put back
 * to 1 afterwards.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QTimer>

#include "framework/dialogs/dialog_service.h"
#include "framework/dialogs/flash_message.h"
#include "framework/dialogs/info_bar.h"
#include "framework/dialogs/input_dialogs.h"
#include "framework/settings/install.h"
#include "framework/dialogs/message_dialog.h"

namespace plenvu {
namespace {

// Counts the visible top-level windows with this object name, to check that a window has closed or
// is still open.
int VisibleTopLevels(const char* name) {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name && w->isVisible()) ++n;
  return n;
}

TEST(FlashMessage, WindowSizeFromTheLines) {
  const QFontMetrics fm(QApplication::font());
  // Worked: "ab\rszeroka linia" is two lines. The width follows the wider line plus 15, and the
  // height is two font heights plus 5.
  const QSize two = FlashWindowSize("ab\rszeroka linia", fm);
  EXPECT_EQ(two.width(), fm.horizontalAdvance("szeroka linia") + 15);
  EXPECT_EQ(two.height(), 2 * fm.height() + 5);
  const QSize one = FlashWindowSize("Wykonano", fm);
  EXPECT_EQ(one, QSize(fm.horizontalAdvance("Wykonano") + 15, fm.height() + 5));
  // CR LF counts one line break.
  EXPECT_EQ(FlashWindowSize("a\r\nbb", fm).height(), 2 * fm.height() + 5);
}

// The text is drawn bold: the window is measured for that, so no line wraps
// and none is cut off at the top or bottom.
TEST(FlashMessage, WholeTextFitsTheWindow) {
  // With the wait scale at 0, a flash shows and then returns after one pass of the event loop, so
  // the timer below runs while its window is up.
  FlashWaitScale() = 0;
  const char* texts[] = {
      "Wykonano",
      "Zapisano makro: /home/u\u017cytkownik/Plenvu/makra/wieczorne_niebo_i_kontrast.qzm",
      "Zapisano\rW\u0142asno\u015bci EXIF zosta\u0142y zapisane w pliku",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    bool seen = false;
    // A zero-delay timer fires inside FlashMessage's event loop, so it inspects the live window
    // rather than one already closed.
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != "FlashMessage" || !w->isVisible()) continue;
        seen = true;
        const QLabel* label = w->findChild<QLabel*>();
        // An ASSERT inside the lambda only returns from the lambda; seen has already been set.
        ASSERT_TRUE(label);
        EXPECT_TRUE(label->font().bold());
        EXPECT_TRUE(w->rect().contains(label->geometry()));
        const QFontMetrics fm(label->font());
        const QRect room = label->contentsRect();
        for (const QString& line : label->text().split('\n'))
          EXPECT_LE(fm.horizontalAdvance(line), room.width()) << line.toStdString();
        // heightForWidth at the label's content width gives the height of the wrapped text, so
        // this catches a line cut off at the top or bottom.
        EXPECT_LE(label->heightForWidth(room.width()), room.height());
      }
    });
    FlashMessage(text, 1);
    EXPECT_TRUE(seen);
  }
  // Restores the normal waits for later tests.
  FlashWaitScale() = 1;
}

TEST(FlashMessage, RunsPendingHandlersAndLeavesNoWindow) {
  // A zero-length flash and a short one must both process queued events and close their window
  // before returning.
  for (double seconds : {0.0, 0.01}) {
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    FlashMessage("Zapisano\rplik", seconds);
    EXPECT_TRUE(ran) << seconds;
    EXPECT_EQ(VisibleTopLevels("FlashMessage"), 0);
  }
  // The tests' shortcut: a long flash only runs the event loop once.
  FlashWaitScale() = 0;
  FlashDone();
  // An hour-long flash returns at once only because the scale is 0.
  FlashMessage("x", 3600);
  FlashWaitScale() = 1;
  EXPECT_EQ(VisibleTopLevels("FlashMessage"), 0);
}

TEST(InfoBar, GrowsDownwardForLongerText) {
  auto short_bar = ShowInfoBar("Obracam, proszę czekać <-<--<-----");
  // The bar is 40 pixels taller than its label. A one-line label gives this height, and the bar is
  // centred on it: y = screen top + (screen height - (line height + 40)) / 2.
  const int empty_height = short_bar->l->fontMetrics().height() + 40;
  const QRect screen = QApplication::primaryScreen()->geometry();
  // The bar's width is fixed, 40 pixels wider than its label.
  EXPECT_EQ(short_bar->width(), 557);
  EXPECT_EQ(short_bar->l->width(), 517);
  EXPECT_EQ(short_bar->y(), screen.y() + (screen.height() - empty_height) / 2);
  EXPECT_EQ(short_bar->height(), short_bar->l->height() + 40);

  std::string long_text;
  for (int i = 0; i < 40; ++i) long_text += "słowo ";
  auto long_bar = ShowInfoBar(long_text);
  EXPECT_GT(long_bar->l->height(), short_bar->l->height());
  EXPECT_EQ(long_bar->height(), long_bar->l->height() + 40);
  // Same top as the short bar: longer text extends the bar downward instead of re-centring it.
  EXPECT_EQ(long_bar->y(), short_bar->y());
  EXPECT_EQ(long_bar->l->width(), 517);
  EXPECT_TRUE(long_bar->isVisible());
  // Destroying the long bar leaves the short one, which shares the object name FormInfoNB, as the
  // only one visible.
  long_bar.reset();
  EXPECT_EQ(VisibleTopLevels("FormInfoNB"), 1);
}

TEST(InputDialogs, TextAnswers) {
  // For its lifetime, the scripted service answers each dialog with the next queued answer, in
  // push order.
  ScopedScriptedDialogs script;
  script->PushText("abc");
  EXPECT_EQ(InputText("Szukany tekst: ", "x", 255), "abc");
  script->PushPress("OK");
  // Pressing OK without typing returns the default text; Anuluj (cancel) returns an empty string.
  EXPECT_EQ(InputText("Nazwa: ", "domyślna", 255), "domyślna");
  script->PushPress("Anuluj");
  EXPECT_EQ(InputText("Nazwa: ", "domyślna", 255), "");

  std::string value = "stara";
  script->PushPress("Anuluj");
  // Cancelling returns false and leaves value as it was.
  EXPECT_FALSE(InputQueryDialog("Tytuł", "Nazwa:", value, 10));
  EXPECT_EQ(value, "stara");
  // InputText always titles its dialog "Podaj"; InputQueryDialog uses the title it is given.
  EXPECT_EQ(script->Titles(), (std::vector<std::string>{"Podaj", "Podaj", "Podaj", "Tytuł"}));
  // Zero means every queued answer was used by a dialog.
  EXPECT_EQ(script->Unanswered(), 0);
}

TEST(InputDialogs, IntegerAnswers) {
  // The integer dialog's title comes from ApplicationTitle, as checked below.
  ApplicationTitle() = "plenvu";
  ScopedScriptedDialogs script;
  struct {
    int given;
    std::function<void()> answer;
    int expected;
  } cases[] = {
      {600, [&] { script->PushPress("OK"); }, 600},
      {600, [&] { script->PushText("2400"); }, 2400},
      {600, [&] { script->PushText("-7"); }, -7},
      {600, [&] { script->PushText("100000"); }, 100000},
      {600, [&] { script->PushPress("Anuluj"); }, -1},
  };
  for (auto& c : cases) {
    // Each answer is queued just before the call it belongs to.
    c.answer();
    EXPECT_EQ(InputInteger("Dłuższy bok:", c.given), c.expected);
  }
  EXPECT_EQ(script->Titles().front(), "plenvu");
  EXPECT_EQ(script->Unanswered(), 0);
}

}  // namespace
}  // namespace plenvu
