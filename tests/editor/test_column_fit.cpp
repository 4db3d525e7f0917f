#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QStatusBar>
#include <QTextLayout>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "editor/macros/macro_tool.h"
#include "editor/main_window.h"
#include "editor/steering/frame_window.h"
#include "editor/steering/image_view.h"
#include "editor/tools/tool_column.h"
#include "editor/tools/tool_table.h"
#include "framework/dialogs/dialog_service.h"
#include "framework/settings/install.h"

namespace plenvu {
namespace {

namespace fs = std::filesystem;

// The tool column, output commands and macro label included, is whole inside
// the window at every preview size the program opens with, in the
// desktop's font as well as a larger one, whatever the macro label says.
class ColumnFit : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("plenvu-fit-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "bin");
    InstallSetup((root_ / "bin/plenvu").string(), (root_ / "config").string(), "1.0.0.0");
    font_ = QApplication::font();
  }
  void TearDown() override {
    QApplication::setFont(font_);
    fs::remove_all(root_);
  }

  // A panorama whose preview is far lower than 430 rows once it is fitted to the monitor's width.
  std::string Panorama() {
    const std::string path = (root_ / "panorama.png").string();
    QImage image(4000, 500, QImage::Format_RGB32);
    image.fill(QColor(90, 120, 150));
    image.save(QString::fromStdString(path));
    return path;
  }

  static std::vector<QWidget*> VisibleLeaves(QWidget& under, const QWidget& window) {
    std::vector<QWidget*> out;
    for (QWidget* w : under.findChildren<QWidget*>()) {
      if (!w->isVisibleTo(&window)) continue;
      bool leaf = true;
      for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) leaf = leaf && !c->isVisibleTo(&window);
      if (leaf) out.push_back(w);
    }
    return out;
  }

  // Every control of the column inside the window above the status bar, the
  // output commands clear of the tools above them, the macro label's text whole.
  static void ExpectWhole(TForm1& f, const std::string& what) {
    // A label's new lines reach the window through its layouts, a posted event each.
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    QWidget* central = f.centralWidget();
    const QRect column(f.PanelGamma->mapTo(central, QPoint(0, 0)), QSize(f.PanelGamma->width(), central->height()));
    ASSERT_LE(central->height(), f.height() - f.statusBar()->height()) << what;
    const auto inCentral = [&](QWidget* w) { return QRect(w->mapTo(central, QPoint(0, 0)), w->size()); };
    const std::vector<QWidget*> output = VisibleLeaves(*f.PanelOutput, f);
    for (QWidget* w : VisibleLeaves(*f.PanelGamma, f)) {
      const std::string name = what + ": " + w->objectName().toStdString() + " (" + w->metaObject()->className() + ")";
      const QRect at = inCentral(w);
      EXPECT_TRUE(at.top() >= column.top() && at.bottom() <= column.bottom())
          << name << " at y " << at.y() << " height " << at.height() << " in a column of " << column.height();
      if (!f.PanelOutput->isAncestorOf(w)) {
        for (QWidget* o : output) EXPECT_FALSE(inCentral(o).intersects(at)) << name << " under " << o->objectName().toStdString();
        continue;
      }
      EXPECT_TRUE(at.left() >= column.left() && at.right() <= column.right()) << name << " at x " << at.x();
    }
    // The label's lines, broken at blanks where they can be and anywhere else
    // where they must, fit its height; nothing it paints reaches its right edge.
    QLabel& label = *f.Macros->LabelRcv;
    const QRect room = label.contentsRect();
    QTextLayout lines(label.text(), label.font());
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    lines.setTextOption(wrap);
    lines.beginLayout();
    qreal needed = 0;
    for (QTextLine line = lines.createLine(); line.isValid(); line = lines.createLine()) {
      line.setLineWidth(room.width());
      needed += line.height();
    }
    lines.endLayout();
    EXPECT_LE(needed, room.height()) << what;
    const QImage painted = label.grab().toImage();
    const QRgb ground = painted.pixel(painted.width() - 1, 0);
    for (int y = 0; y < painted.height(); ++y)
      ASSERT_EQ(painted.pixel(painted.width() - 1, y), ground) << what << ": the text runs out of sight at y " << y;
  }

  fs::path root_;
  QFont font_;
};

TEST_F(ColumnFit, EveryControlIsWholeAtEveryPreviewSize) {
  struct Case {
    const char* what;
    std::string photo;
    int monitorHeight;
    bool smallWindow;
    int previewHeight;
  };
  const std::string data = PLENVU_TEST_DATA;
  const Case cases[] = {
      {"the lowest preview", data + "/DSCN0010.jpg", 510, false, 430},
      {"a landscape", data + "/DSCN0010.jpg", 1080, false, 480},
      {"the small window", data + "/canon_hdr_NO.jpg", 1080, true, 600},
      {"the highest preview", data + "/canon_hdr_NO.jpg", 1080, false, 800},
      {"a panorama", Panorama(), 1080, false, 206},
  };
  const std::string labels[] = {"[---] ", "[---] __nie zapisane makro__",
                                "[---] makro do zdjęć zrobionych pod światło wieczorem nad jeziorem",
                                "[---] portrety_studyjne_w_ciepłym_świetle_wieczorem"};
  for (const int points : {0, 13}) {
    QFont font = font_;
    if (points) font.setPointSize(points);
    QApplication::setFont(font);
    for (const Case& c : cases) {
      ScopedScriptedDialogs script;
      Settings().SetValue("sb_BS", c.smallWindow ? "T" : "N");
      StartupOptions o;
      o.photoPath = c.photo;
      o.monitors = {{0, 0, 1920, c.monitorHeight}};
      o.frameHeight = 30;
      TForm1 f(o);
      ASSERT_EQ(f.Dst->Bitmap().Height(), c.previewHeight) << c.what;
      f.show();
      const std::string what = std::string(c.what) + (points ? " in a larger font" : "");
      for (const std::string& text : labels) {
        f.Macros->LabelRcv->setText(QString::fromStdString(text));
        ExpectWhole(f, what + ", label " + text);
      }
      // A turn sizes the window again.
      f.sbRotate_90->click();
      ExpectWhole(f, what + ", turned");
    }
  }
}

// On every page of the column each control can be seen and clicked whole: no
// two overlap, none is cut by the column's edges, and none lies under a handle
// of the frame window, which stands on the preview's edges and reaches past them.
TEST_F(ColumnFit, NoControlHidesAnother) {
  struct Case {
    const char* what;
    std::string photo;
    int monitorHeight;
  };
  const std::string data = PLENVU_TEST_DATA;
  const Case cases[] = {
      {"the lowest preview", data + "/DSCN0010.jpg", 510},
      {"the highest preview", data + "/canon_hdr_NO.jpg", 1080},
      {"a panorama", Panorama(), 1080},
  };
  for (const int points : {0, 13}) {
    QFont font = font_;
    if (points) font.setPointSize(points);
    QApplication::setFont(font);
    for (const Case& c : cases) {
      ScopedScriptedDialogs script;
      StartupOptions o;
      o.photoPath = c.photo;
      o.monitors = {{0, 0, 1920, c.monitorHeight}};
      o.frameHeight = 30;
      TForm1 f(o);
      f.show();
      for (int i = 0; i < 10; ++i) QApplication::processEvents();
      QWidget* central = f.centralWidget();
      const QRect column(f.PanelGamma->mapTo(central, QPoint(0, 0)), f.PanelGamma->size());
      const auto inCentral = [&](const QWidget* w) { return QRect(w->mapTo(central, QPoint(0, 0)), w->size()); };
      // The handles at home, where the frame window lays them over the view.
      std::vector<QRect> handles;
      const FrameLayout layout = FrameLayoutFor(f.Dst->Bitmap().Width(), f.Dst->Bitmap().Height());
      for (const QPoint& home : layout.home)
        handles.emplace_back(f.Dst->mapTo(central, home - QPoint(layout.mx, layout.my)), QSize(kHandleSize, kHandleSize));
      // Another preview height puts them at other heights: the columns they reach stay clear all the way down.
      int reach = column.left() - 1;
      for (const QRect& h : handles) reach = std::max(reach, h.right());
      ASSERT_GT(reach, column.left()) << "the handles stand on the preview's edges and reach past them";
      const QRect strip(column.topLeft(), QPoint(reach, column.bottom()));
      for (const PanelButtonSpec& page : PanelButtonTable()) {
        f.Tools->Button(page.name)->click();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        const std::string where = std::string(c.what) + (points ? " in a larger font" : "") + ", page " + page.name;
        const std::vector<QWidget*> leaves = VisibleLeaves(*f.PanelGamma, f);
        for (std::size_t i = 0; i < leaves.size(); ++i) {
          QWidget* w = leaves[i];
          const QRect at = inCentral(w);
          const std::string name = where + ": " + w->objectName().toStdString() + " at (" + std::to_string(at.x()) +
                                   ", " + std::to_string(at.y()) + ") " + std::to_string(at.width()) + " x " +
                                   std::to_string(at.height());
          EXPECT_TRUE(column.contains(at)) << name << " is cut by the column's edge";
          for (std::size_t j = i + 1; j < leaves.size(); ++j)
            EXPECT_FALSE(inCentral(leaves[j]).intersects(at))
                << name << " overlaps " << leaves[j]->objectName().toStdString();
          EXPECT_FALSE(strip.intersects(at)) << name << " lies where a frame handle may stand";
          // Nothing of the window lies over it: a click at its middle reaches it.
          QWidget* hit = central->childAt(at.center());
          EXPECT_TRUE(hit == w || w->isAncestorOf(hit)) << name << " is covered by "
                                                       << (hit ? hit->objectName().toStdString() : "nothing");
        }
      }
    }
  }
}

}  // namespace
}  // namespace plenvu
