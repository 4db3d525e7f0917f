#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <fstream>
#include <memory>

#include "framework/dialogs/about_box.h"
#include "framework/dialogs/file_dialogs.h"
#include "framework/dialogs/input_dialogs.h"
#include "framework/dialogs/message_dialog.h"
#include "framework/report/report_choice_dialog.h"
#include "framework/report/report_window.h"
#include "framework/settings/install.h"
#include "xserver/x_fixture.h"
#include "xserver/x_user.h"

namespace plenvu {
namespace {

constexpr uint32_t kEscape = 0xff1b, kReturn = 0xff0d;  // keysyms

std::string Text(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}
std::string Text(const QPoint& p) { return std::to_string(p.x()) + "," + std::to_string(p.y()); }

class RealDialogs : public RealWindows {
 protected:
  void SetUp() override {
    RealWindows::SetUp();
    CursorSnap() = true;
  }

  // The modal window titled `title`, once the window manager shows it and it has the keys.
  QWidget* Up(const std::string& title) {
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal->windowTitle().toStdString() == title && Shown(*modal) && modal->isActiveWindow() ? modal
                                                                                                            : nullptr;
  }

  // The button's rectangle where the server shows it.
  QRect OnScreen(const QWidget& button) {
    const QWidget& window = *button.window();
    return QRect(x.Origin(XProbe::Id(window)) + button.mapTo(&window, QPoint(0, 0)), button.size());
  }

  static QPushButton* DefaultButton(const QWidget& dialog) {
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
      if (b->isDefault()) return b;
    return nullptr;
  }

  // Types `text` (lower-case letters, digits and ".") with real keys.
  void Type(const std::string& text) {
    for (char c : text) x.Key(uint32_t(static_cast<unsigned char>(c)));
  }

  // What a dialog showed once the pointer had been put on it.
  struct Seen {
    std::string button;        // the default button's caption
    std::string underPointer;  // the caption of the button Qt finds under the pointer, or the widget's class
    QPoint pointer, centre;    // the pointer and the default button's centre, on the screen
    QRect firstFrame, frame;   // the frame when the window first came up, and once the pointer was put
    QImage screen;             // the screen then
  };

  // Waits until the pointer is on the default button of the dialog titled
  // `title`, three seconds at most, then notes what the screen shows.
  void NotePointer(UserSteps& user, const std::string& title, Seen& seen) {
    auto upSince = std::make_shared<QElapsedTimer>();
    user.Then(
        "\"" + title + "\" comes up", [=, this] { return Up(title) != nullptr; },
        [=, &seen, this] {
          seen.firstFrame = x.FrameRect(XProbe::Id(*Up(title)));
          upSince->start();
        });
    user.Then(
        "the pointer is put on \"" + title + "\"",
        [=, this] {
          const QPushButton* b = DefaultButton(*Up(title));
          return (b && x.Pointer() == OnScreen(*b).center()) || upSince->elapsed() > 3000;
        },
        [=, &seen, this] {
          QWidget* dialog = Up(title);
          const QPushButton* b = DefaultButton(*dialog);
          seen.button = b ? b->text().toStdString() : "(none)";
          seen.pointer = x.Pointer();
          seen.centre = b ? OnScreen(*b).center() : QPoint(-1, -1);
          seen.frame = x.FrameRect(XProbe::Id(*dialog));
          seen.screen = x.Grab(x.Root());
          const QWidget* under = QApplication::widgetAt(seen.pointer);
          const auto* button = qobject_cast<const QPushButton*>(under);
          seen.underPointer = button ? button->text().toStdString() : under ? under->metaObject()->className() : "";
        });
  }
};

// Every kind of dialog opens centred by its frame, the frame the window
// manager drew, and with the pointer on its default button, where a click
// answers it.
TEST_F(RealDialogs, PointerOnTheDefaultButtonAndCentredByTheFrame) {
  ApplicationTitle() = "Mirvane Plenvu";
  struct Case {
    const char* name;
    std::string title;
    std::function<void()> open;
  } cases[] = {
      {"message", "Informacja", [] { ShowInfo("Zapisano."); }},
      {"question", "Pytanie", [] { AskYesNo("Zamknąć program bez zapisywania?"); }},
      {"overwrite question", "Pytanie", [] { AskToReplace("/tmp/DSCN0010.jpg"); }},
      {"text input", "Podaj", [] { InputText("Szukany tekst: ", "", 255); }},
      {"number input", "Mirvane Plenvu", [] { InputInteger("Dłuższy bok:", 600); }},
      {"text window", "Klawiszologia", [] { ShowTextWindow("Klawiszologia", "Strzałki: obrót\r\nK: kadr"); }},
      {"About box", "Informacja", [] { ShowAboutBox("Plenvu Pro"); }},
      {"export choice", "Kolumny raportu", [] { ExportChoiceDialog({{"Znacznik"}, {"Wartość"}}); }},
  };
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    x.MovePointer(screen.topLeft());  // away from every button
    UserSteps user;
    Seen seen;
    NotePointer(user, c.title, seen);
    user.Then("", [] { return true; }, [this] { x.Key(kEscape); });
    user.Start();
    c.open();
    ASSERT_EQ(user.Stuck(), "");
    ASSERT_TRUE(user.Done());
    Shot(std::string("dialog-") + std::to_string(&c - cases), seen.screen);
    SCOPED_TRACE("pointer " + Text(seen.pointer) + ", button centre " + Text(seen.centre) + ", frame " +
                 Text(seen.frame));
    EXPECT_EQ(seen.pointer, seen.centre);
    EXPECT_EQ(seen.underPointer, seen.button);
    EXPECT_LE(std::abs(seen.frame.center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(seen.frame.center().y() - screen.center().y()), 1);
    // Once one dialog showed the frame the window manager draws, the next ones open where they stay.
    if (&c != cases) {
      EXPECT_EQ(seen.firstFrame, seen.frame);
    }
  }
}

// The save dialog opens on the photo's own name: Enter there asks whether to
// replace it, and Enter again answers "Nie" and goes back to the dialog; "t"
// answers "Tak".
TEST_F(RealDialogs, EnterAloneNeverReplacesTheFileInTheSaveDialog) {
  const std::string photo = (root_ / "DSCN0010.jpg").string();
  std::ofstream(photo) << "photo";
  struct Case {
    uint32_t answer;  // keysym pressed on the question
    bool replaced;
  } cases[] = {{kReturn, false}, {'t', true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    UserSteps user;
    user.Then("the save dialog comes up", [this] { return Up("Zapisz jako") != nullptr; },
              [this] { x.Key(kReturn); });
    Seen seen;
    NotePointer(user, "Pytanie", seen);
    user.Then("", [] { return true; }, [this, &c] { x.Key(c.answer); });
    if (!c.replaced)
      user.Then("the save dialog comes back", [this] { return Up("Zapisz jako") != nullptr; },
                [this] { x.Key(kEscape); });
    user.Start();
    const std::string chosen = SaveFileDialog("Pliki jpg|*.jpg;*.jpeg", photo);
    ASSERT_EQ(user.Stuck(), "");
    EXPECT_EQ(chosen, c.replaced ? photo : "");
    EXPECT_TRUE(user.Done()) << "the save dialog never came back";
    EXPECT_EQ(seen.button, "&Nie");
    EXPECT_EQ(seen.underPointer, "&Nie");
  }
}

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
