#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>

#include <fstream>

#include "framework/dialogs/file_dialogs.h"
#include "xserver/x_fixture.h"
#include "xserver/x_user.h"

namespace plenvu {
namespace {

constexpr uint32_t kReturn = 0xff0d;  // keysym

class RealDialogs : public RealWindows {
 protected:
  // The modal window titled `title`, once the window manager shows it and it has the keys.
  QWidget* Up(const std::string& title) {
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal->windowTitle().toStdString() == title && Shown(*modal) && modal->isActiveWindow() ? modal
                                                                                                            : nullptr;
  }

  // Types `text` (lower-case letters, digits and ".") with real keys.
  void Type(const std::string& text) {
    for (char c : text) x.Key(uint32_t(static_cast<unsigned char>(c)));
  }

};

// A name typed without an extension in the open dialog is the file with the
// filter's first extension, in whatever case the file's extension is written.
TEST_F(RealDialogs, OpenDialogAddsTheDefaultExtensionToATypedName) {
  const std::string filter = "Pliki jpg, tiff, png|*.JPG;*.JPEG;*.TIF;*.TIFF;*.PNG";
  struct Case {
    const char* file;  // the one file in the folder
    const char* typed;
  } cases[] = {{"scan.JPG", "scan"}, {"scan.jpg", "scan"}, {"scan.JPG", "scan."}, {"scan.tif", "scan.tif"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " typed " + c.typed);
    const std::filesystem::path folder = root_ / "zdjecia";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream((folder / c.file).string()) << "photo";
    UserSteps user;
    QPointer<QWidget> dialog;
    user.Then(
        "the open dialog comes up with the name's line to type in",
        [&] {
          dialog = Up("Wskaż plik");
          return dialog && QApplication::focusWidget() && QApplication::focusWidget()->objectName() == "fileNameEdit";
        },
        [&] {
          Type(c.typed);
          x.Key(kReturn);
        });
    std::string said;
    user.Then(
        "the open dialog closes or says why not", [&] { return QApplication::activeModalWidget() != dialog; },
        [&] {
          if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            said = box->text().toStdString();
            box->reject();
            if (dialog) dialog->close();
          }
        });
    user.Start();
    const std::string chosen = OpenFileDialog(filter, folder.string(), "Wskaż plik");
    ASSERT_EQ(user.Stuck(), "");
    EXPECT_EQ(said, "");
    EXPECT_EQ(chosen, (folder / c.file).string());
  }
}

}  // namespace
}  // namespace plenvu
