#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QDialog>

#include "framework/text/text_utils.h"

namespace plenvu {

class TQelValueListEditor;

// One typed property of a document. The type's first letter picks the
// in-cell editor and the normalisation: "F" floating point, "I" integer,
// "M" money, "L" or "B" logical, "D" date, "S" text from `choices`, any other
// plain text.
struct TDocProperty {
  std::string caption;
  std::string type;
  std::string value;
  bool required = false;
  bool readOnly = false;
  StringList choices;
};

// The stored form of a value of a type.
std::string NormalizePropertyValue(std::string_view type, std::string_view text);
// A required value is missing when empty, or for "F", "I" and "M" when it reads as 0.
bool RequiredValueMissing(std::string_view type, std::string_view value);

// "Własności dokumentu": the properties in a value list with in-cell editors,
// the "Kopiuj", "Wklej" and "Zapisz ..." links and a copy link for one row.
class TFormPropertyDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TFormPropertyDlg(std::vector<TDocProperty> properties);

  TQelValueListEditor* vle = nullptr;
  const std::vector<TDocProperty>& Properties() const { return properties_; }
  // The properties with the grid's values.
  std::vector<TDocProperty> Edited() const;

  void BOKClick();
  void BCancelClick();
  void LCopyClick();
  void LCopyRekClick();
  void LPasteClick();
  void LSaveClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CloseCellEditor();
  std::vector<TDocProperty> properties_;
};

// Shows the dialog; on OK (1) the properties take the normalised values,
// otherwise (2) they are left as they were.
int EditDocumentProperties(std::vector<TDocProperty>& properties);

}  // namespace plenvu
