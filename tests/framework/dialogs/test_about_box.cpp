/*
 * Checks the text that AboutText builds and how ShowAboutBox shows it through the scripted dialog
 * service.
 */
#include <gtest/gtest.h>

#include "framework/dialogs/about_box.h"
#include "framework/dialogs/dialog_service.h"
#include "framework/settings/install.h"
#include "framework/dialogs/message_dialog.h"

namespace plenvu {
namespace {

TEST(AboutBox, FirstLineAndContacts) {
  const std::string text = AboutText("Plenvu Pro", "16.1.1.1", "2026");
  // Lines in the text are separated by CR, so the first line ends at the first CR.
  EXPECT_EQ(text.substr(0, text.find('\r')), "Mirvane Plenvu Pro ver 16.1.1.1     © Mirvane 2026");
  EXPECT_NE(text.find("\r\rStrona: https://plenvu.example/\rE-mail: "), std::string::npos);
  EXPECT_EQ(text.substr(text.rfind('\r') + 1),
            "(Zrzekam się wszelkiej odpowiedzialności za efekty działania programu niezgodne z oczekiwaniami :)");
}

TEST(AboutBox, ShownAsInformationWithTheTitleForAnEmptyName) {
  CursorSnap() = false;
  ApplicationTitle() = "plenvu";
  ScopedScriptedDialogs script;
  // One scripted OK press answers the box, so ShowAboutBox returns.
  script->PushPress("OK");
  ShowAboutBox("");
  ASSERT_EQ(script->Titles(), (std::vector<std::string>{"Informacja"}));
  // An empty name falls back to ApplicationTitle(), and in the shown text the CR separators appear
  // as newlines.
  EXPECT_EQ(script->Texts()[0].rfind("Mirvane plenvu ver ", 0), 0u);
  EXPECT_NE(script->Texts()[0].find("\n\nStrona:"), std::string::npos);
}

}  // namespace
}  // namespace plenvu
