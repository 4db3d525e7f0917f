#pragma once

#include <string>
#include <string_view>

class QPlainTextEdit;

namespace plenvu {

// The text of an RTF document: control words and destination groups dropped,
// \par and \line as line feeds, \tab as a tab, \'xx read as code page 1250,
// \uN as the character N. Malformed input never fails; what can be read is kept.
std::string RtfToText(std::string_view rtf);
// Loads a text into an editor: an RTF document (it begins with "{\rtf", any
// case) as its plain text, anything else as it stands.
void LoadRichText(const std::string& text, QPlainTextEdit& editor);

}  // namespace plenvu
