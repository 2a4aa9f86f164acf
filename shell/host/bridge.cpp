/*
 * Fills the entry table Bridge, first from constant substitutes and then, entry by entry, from the
 * shared library, so a caller can call through it at any moment without testing for null.
 * LoadBridgeFrom loads the library, asks it about the desktop and lets BindEntry overwrite what it
 * finds. SetWindowTitle and the seams set by InstallBridgeSeams read the table at each call, so
 * they follow a later binding or reset.
 */
#include "shell/host/bridge.h"

#include <cstddef>

#include "core/boxhooks.h"
#include "core/langtext.h"
#include "core/pathnames.h"
#include "core/progfiles.h"
#include "platform/module.h"
#include "platform/stdcon.h"
#include "ui/screen/screen.h"
#include "ui/screen/seams.h"

namespace qor {
namespace {

// SetWindowTitle passes the address of a String to XSetTitle as raw bytes; another layout would
// give the library a wrong length or text.
static_assert(sizeof(String) == 256 && offsetof(String, Ch) == 1, "a short string crosses as length byte and text");

// The two object calls need what the library does not offer here.
void TellObjectsMissing() { ShowMessageBox(LangText(1228).str() + std::string(kBridgeLibrary), {}, kErrorOK); }

int32_t NoObject(const char*) { return 0; }
QgBool NoOpen(int32_t, int32_t, int32_t) {
  TellObjectsMissing();
  return 0;
}
int32_t NoCreate(const char*, const char*, const char*, const char*) {
  TellObjectsMissing();
  return 0;
}
int32_t NoTitleAndIcon(const char*, const char*) { return 0; }
QgBool NoBackground() { return 0; }
void NoTitle(const uint8_t*) {}
QgBool NoCopy(const char*, int32_t) { return 0; }
char* NoPaste(int32_t* Len) {
  if (Len) *Len = 0;
  return nullptr;
}
QgBool NoText() { return 0; }
int32_t SwitchAnswer(int32_t) { return 1; }
int32_t NoTaskTitle(int32_t, uint8_t*) { return 0; }

// Filled by position, so the order must be that of TBridgeEntries. NoBackground and NoText have
// the same signature: swapping them would still compile.
constexpr TBridgeEntries kSubstitutes = {NoObject,   NoOpen, NoCreate, NoTitleAndIcon, NoBackground, NoTitle,
                                         NoCopy,     NoPaste, NoText,  SwitchAnswer,   NoTaskTitle};

// The binding's state: attempted once per process; the library's handle.
bool gAttempted = false;
// Kept apart from WindowedSession so that InstallBridgeSeams can set that again from the binding's
// answer.
bool gWindowed = false;
os::ModuleHandle gModule = nullptr;
String gLastTitle;

// A failed lookup leaves Entry as it was, which is how a substitute stays in place. The cast takes
// the type from Entry, so nothing checks the exported function's real signature.
template <class F>
void BindEntry(std::string_view Name, F& Entry) {
  void* p = nullptr;
  if (os::QueryProcAddr(gModule, Name, p) == 0) Entry = reinterpret_cast<F>(p);
}

}  // namespace

TBridgeEntries Bridge = kSubstitutes;
String BridgeIconPath;

TBridgeEntries BridgeSubstitutes() { return kSubstitutes; }

void LoadBridge(bool Bind) {
  if (!Bind) {
    Bridge = kSubstitutes;
    return;
  }
  LoadBridgeFrom(MakePath(StartDirPath(), kBridgeLibrary).view());
}

void LoadBridgeFrom(std::string_view Path) {
  if (gAttempted) return;
  // Set before the attempt, so a failed load counts too and is not tried again.
  gAttempted = true;
  Bridge = kSubstitutes;
  const std::string cannotLoad = "Cannot load module " + std::string(Path);
  os::ModuleHandle module = nullptr;
  if (os::LoadModule(Path, module) != 0) {
    os::StdOutLine(cannotLoad);
    return;
  }
  gModule = module;
  // There is no substitute for this one: null after BindEntry means that the library lacks it.
  QgXCheckPM checkPM = nullptr;
  BindEntry("XCheckPM", checkPM);
  if (!checkPM) {
    os::StdOutLine(cannotLoad);
    return;
  }
  const uint8_t mode = checkPM();
  if (mode <= kQgNoDesktop) {
    os::StdOutLine("Cannot find Presentation Manager");
    return;
  }
  // An answer above kQgNoDesktop other than kQgDesktop still binds the entries, but the session
  // does not count as windowed.
  gWindowed = WindowedSession = mode == kQgDesktop;
  BindEntry("WinQueryObjectSh", Bridge.WinQueryObjectSh);
  BindEntry("WinOpenObjectSh", Bridge.WinOpenObjectSh);
  BindEntry("WinCreateObjectSh", Bridge.WinCreateObjectSh);
  BindEntry("WinSetTitleAndIconSh", Bridge.WinSetTitleAndIconSh);
  BindEntry("IsBGWindow", Bridge.IsBGWindow);
  BindEntry("XSetTitle", Bridge.XSetTitle);
  BindEntry("XClipCopy", Bridge.XClipCopy);
  BindEntry("XClipPaste", Bridge.XClipPaste);
  BindEntry("XClipCanPaste", Bridge.XClipCanPaste);
  BindEntry("WinSwitchToProgramSh", Bridge.WinSwitchToProgramSh);
  BindEntry("WinQueryTaskTitleSh", Bridge.WinQueryTaskTitleSh);
  BridgeIconPath = MakePath(StartDirPath(), "qoros2pm.ico");
  const std::string icon(BridgeIconPath.view());
  Bridge.WinSetTitleAndIconSh("QOR", icon.c_str());
}

void SetWindowTitle(std::string_view Title) {
  if (Title == gLastTitle.view()) return;
  gLastTitle = Title;
  String shown = "QOR: ";
  shown += gLastTitle;
  Bridge.XSetTitle(reinterpret_cast<const uint8_t*>(&shown));
}

void InstallBridgeSeams() {
  UiSeams.Bridge.WindowTitle = SetWindowTitle;
  UiSeams.Bridge.IsBGWindow = [] { return Bridge.IsBGWindow() != 0; };
  WindowedSession = gWindowed;
}

void ResetBridge() {
  Bridge = kSubstitutes;
  gAttempted = false;
  gWindowed = false;
  gLastTitle.clear();
  BridgeIconPath.clear();
  WindowedSession = false;
  UiSeams.Bridge = {};
}

}  // namespace qor
