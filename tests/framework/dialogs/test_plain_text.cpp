/*
 * Checks that every label showing text in the message form, the input dialogs, the text window,
 * the info bar and the flash message uses plain-text format, so text containing markup such as
 * "<b>" shows literally. Scripted handlers inspect each modal dialog and then reject it. The flash
 * is inspected from a zero-delay timer that runs during its event loop.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>

#include "framework/dialogs/dialog_service.h"
#include "framework/dialogs/flash_message.h"
#include "framework/dialogs/info_bar.h"
#include "framework/dialogs/input_dialogs.h"
#include "framework/dialogs/message_dialog.h"
#include "framework/report/report_window.h"

namespace plenvu {
namespace {

// A file name such as "<b>zdjecie.jpg" is shown as it stands, never as markup.
const std::string kText = "Plik <b>zdjecie.jpg";

// Fails on any non-empty label that is not PlainText. It also fails when the window has no text
// labels, so an empty window cannot pass.
void ExpectPlainLabels(const QWidget& window, const std::string& where) {
  int labels = 0;
  for (const QLabel* l : window.findChildren<QLabel*>()) {
    if (l->text().isEmpty()) continue;  // an icon
    ++labels;
    EXPECT_EQ(l->textFormat(), Qt::PlainText) << where << ": " << l->text().toStdString();
  }
  EXPECT_GT(labels, 0) << where;
}

TEST(PlainTextLabels, EveryMessageAndCaptionLabel) {
  auto form = BuildMessageForm(kText, TMsgDlgType::mtError, mbOK);
  ExpectPlainLabels(*form, "message");
  // The message text is kept byte for byte, tags included.
  EXPECT_EQ(form->Message->text().toStdString(), kText);

  ScopedScriptedDialogs script;
  for (const char* where : {"InputText", "InputInteger", "ShowTextWindow"})
    script->Push([where](QDialog& d) {
      ExpectPlainLabels(d, where);
      return int(QDialog::Rejected);
    });
  InputText(kText, "", 255);
  InputInteger(kText, 1);
  ShowTextWindow(kText, kText);
  // Zero pending means each of the three calls opened a dialog and used up one handler.
  EXPECT_EQ(script->Pending(), 0u);

  auto bar = ShowInfoBar(kText);
  ExpectPlainLabels(*bar, "info bar");

  bool seen = false;
  QTimer::singleShot(0, [&seen] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "FlashMessage" && w->isVisible()) {
        ExpectPlainLabels(*w, "flash message");
        seen = true;
      }
  });
  FlashMessage(kText, 0.05);
  EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace plenvu
