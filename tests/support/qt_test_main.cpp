#include <QApplication>
#include <gtest/gtest.h>

#include "platform/system.h"

// Window tests run headless; a real QApplication is needed for widgets and fonts.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // As the program does once its application object exists.
  plenvu::UseCNumericLocale();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
