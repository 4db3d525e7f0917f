#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "editor/plenvu_application.h"
#include "platform/system.h"
#include "xserver/x_session.h"

// Window-manager behaviour needs a real X server: each run starts its own Xvfb
// and openbox (whatever the caller's QT_QPA_PLATFORM says) and ends them when
// the tests are done. Listing the tests starts nothing.
namespace {

class XServerEnvironment : public ::testing::Environment {
 public:
  XServerEnvironment(int& argc, char** argv) : argc_(argc), argv_(argv) {}

  void SetUp() override {
    try {
      session_ = std::make_unique<plenvu::XSession>(1920, 1080);
    } catch (const std::exception& e) {
      FAIL() << e.what();
    }
    setenv("DISPLAY", session_->Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    app_ = std::make_unique<plenvu::PlenvuApplication>(argc_, argv_);
    // As the program does once its application object exists.
    plenvu::UseCNumericLocale();
  }

  void TearDown() override {
    app_.reset();
    session_.reset();
  }

 private:
  int& argc_;
  char** argv_;
  std::unique_ptr<plenvu::XSession> session_;
  std::unique_ptr<plenvu::PlenvuApplication> app_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  static int qt_argc = 1;
  ::testing::AddGlobalTestEnvironment(new XServerEnvironment(qt_argc, argv));
  return RUN_ALL_TESTS();
}
