/*
 * Answers environment and desktop questions for the rest of the program: the language code from
 * the POSIX locale variables, the running executable's path, the XDG user folders, and monitor
 * bounds and frame height through Qt's application objects. It also sets two process-wide policies
 * whose order matters. PreferPassiveThreads may restart the process before anything else has run,
 * and UseCNumericLocale must follow the Qt application object, which would otherwise overwrite
 * LC_NUMERIC. The language and folder functions read only environment variables, so they work
 * before Qt exists.
 */
#include "platform/system.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

#include <climits>
#include <clocale>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

namespace plenvu {

std::string LanguageCodeFrom(const char* lc_all, const char* lc_messages, const char* lang) {
  std::string value;
  // Only the first non-empty variable counts, even when a later one is set: LC_ALL unset,
  // LC_MESSAGES "" and LANG "de_DE.UTF-8" give "de_DE.UTF-8", and so "**09".
  for (const char* v : {lc_all, lc_messages, lang})
    if (v && *v) {
      value = v;
      break;
    }
  // "C.UTF-8" and the like are caught by the prefix test and treated as no language chosen.
  if (value.empty() || value == "C" || value == "POSIX" || value.rfind("C.", 0) == 0) return "0415";
  // Only the first two letters are compared, ignoring case, so "pl_PL.UTF-8", "PL" and "pl" all
  // count as Polish.
  if (value.size() >= 2 && (value[0] == 'p' || value[0] == 'P') && (value[1] == 'l' || value[1] == 'L'))
    return "0415";
  return "**09";
}

std::string SystemLanguageCode() {
  return LanguageCodeFrom(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

std::string ExecutablePath() {
  char buf[PATH_MAX];
  // readlink adds no terminating NUL, so the string is built from the returned length n.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "plenvu";
  return std::string(buf, std::size_t(n));
}

namespace {

std::string XdgFolder(const char* variable, const char* under_home) {
  std::string base;
  // A relative value of the variable is ignored and $HOME is used instead, as the XDG rules
  // require.
  if (const char* x = std::getenv(variable); x && *x == '/') {
    base = x;
  } else if (const char* h = std::getenv("HOME"); h && *h) {
    base = std::string(h) + "/" + under_home;
  }
  // An empty result stays empty, with no "/" added, so callers can tell that no folder was found.
  if (!base.empty() && base.back() != '/') base += '/';
  return base;
}

}  // namespace

std::string UserConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }
std::string UserDataFolder() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }
std::string UserStateFolder() { return XdgFolder("XDG_STATE_HOME", ".local/state"); }

std::vector<MonitorRect> Monitors() {
  std::vector<MonitorRect> out;
  for (QScreen* s : QGuiApplication::screens()) {
    const QRect g = s->geometry();
    out.push_back({g.x(), g.y(), g.width(), g.height()});
  }
  return out;
}

int WindowFrameHeight() {
  const QStyle* style = QApplication::style();
  // Without a style (no application object yet), a fixed 30 pixels is assumed.
  if (!style) return 30;
  return style->pixelMetric(QStyle::PM_TitleBarHeight) + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth);
}

void Beep() { QApplication::beep(); }

void UseCNumericLocale() { std::setlocale(LC_NUMERIC, "C"); }

void PreferPassiveThreads(char** argv) {
  // The restarted process inherits the variable set below, so this early return is what stops it
  // from restarting again.
  if (std::getenv("OMP_WAIT_POLICY")) return;
  setenv("OMP_WAIT_POLICY", "passive", 1);
  // On success execv does not return; the new image starts from main with the same arguments.
  execv("/proc/self/exe", argv);
  // Restarting failed: carry on with spinning threads.
}

}  // namespace plenvu
