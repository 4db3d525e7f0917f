/*
 * Builds the information box's text from a product name, version and year, and shows it through
 * the message dialog.
 */
#include "framework/dialogs/about_box.h"

#include "framework/settings/install.h"
#include "framework/dialogs/message_dialog.h"
#include "framework/text/text_utils.h"

namespace plenvu {

// The lines are joined with carriage returns, which ShowAboutBox turns into line feeds before
// display.
std::string AboutText(const std::string& name, const std::string& version, const std::string& year) {
  return "Mirvane " + name + " ver " + version + "     " + "© Mirvane " + year + "\r\r" +
         "Strona: https://plenvu.example/" + "\r" + "E-mail: kontakt@plenvu.example" + "\r\r" +
         "(Zrzekam się wszelkiej odpowiedzialności za efekty działania programu niezgodne z oczekiwaniami :)";
}

void ShowAboutBox(const std::string& name) {
  // The version text and year come from Install(), so callers pass only the name.
  const std::string text =
      AboutText(name.empty() ? ApplicationTitle() : name, Install().versionText, Install().currentYear);
  // Qt's labels break lines at line feeds only.
  ShowInfo(ReplaceAll(text, "\r", "\n"));
}

}  // namespace plenvu
