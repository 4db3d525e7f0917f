#pragma once

#include <cstdint>
#include <functional>

namespace plenvu::vendor {

// A change notification that stays silent while its owner is being updated or locked.
class ChangeNotifier {
 public:
  std::function<void()> OnChange;

  void BeginUpdate() { ++updateDepth_; }
  void EndUpdate() {
    if (updateDepth_ > 0) --updateDepth_;
  }
  bool Updating() const { return updateDepth_ > 0; }
  void Changed() {
    if (updateDepth_ == 0 && OnChange) OnChange();
  }

 private:
  int updateDepth_ = 0;
};

// Base persistent object of the library.
class TVNDObject : public ChangeNotifier {
 public:
  virtual ~TVNDObject() = default;
};

class TVNDBaseContainer;

// Base component of the library. Lock/Unlock are the component's names for holding back its notification.
class TVNDCustomComponent : public ChangeNotifier {
 public:
  virtual ~TVNDCustomComponent();
  void Lock() { BeginUpdate(); }
  void Unlock() { EndUpdate(); }
  bool Locked() const { return Updating(); }

  // The container this component is linked to; cleared when that container goes first.
  TVNDBaseContainer* LinkedContainer() const { return linkedContainer_; }

 private:
  friend class TVNDBaseContainer;
  TVNDBaseContainer* linkedContainer_ = nullptr;
};

// Kind of the owner form whose window procedure the component would take over.
enum class OwnerFormKind : std::uint8_t { None = 0, MdiChild = 1, MdiParent = 2 };

// Would subclass its owner form's window procedure. Window subclassing exists only on Windows, and the
// program creates its components without an owner form, so no procedure is ever installed here.
class TVNDWndProcComponent : public TVNDCustomComponent {
 public:
  bool HookMainWindow = false;
  OwnerFormKind OwnerKind = OwnerFormKind::None;
  bool WndProcInstalled() const { return false; }
};

}  // namespace plenvu::vendor
