// The stand-ins of the desktop bridge the binding's tests load, one source
// built four ways: GATE_MODE is what XCheckPM answers (none: no XCheckPM);
// GATE_ALL exports every entry, otherwise only XClipCopy and XSetTitle
// besides XCheckPM. Each call is written down; TestGateLog answers the
// record.
#include <cstdlib>
#include <cstring>
#include <string>

#include "qorgate/qorgate.h"

namespace {
std::string gLog;
}

extern "C" {

const char* TestGateLog(void);
uint8_t XCheckPMX(void);
QgBool IsBGWindow(void);
int32_t WinSwitchToProgramSh(int32_t ProcessId);
int32_t WinQueryObjectSh(const char* ObjectId);

__attribute__((visibility("default"))) const char* TestGateLog(void) { return gLog.c_str(); }

#ifdef GATE_MODE
__attribute__((visibility("default"))) uint8_t XCheckPM(void) { return GATE_MODE; }
#else
// A library that looks alike but is no bridge.
__attribute__((visibility("default"))) uint8_t XCheckPMX(void) { return 3; }
#endif

__attribute__((visibility("default"))) QgBool XClipCopy(const char* Data, int32_t Len) {
  gLog += "XClipCopy " + std::string(Data, static_cast<std::size_t>(Len)) + "\n";
  return 1;
}

__attribute__((visibility("default"))) void XSetTitle(const uint8_t* Title) {
  gLog += "XSetTitle " + std::string(reinterpret_cast<const char*>(Title + 1), Title[0]) + "\n";
}

#ifdef GATE_ALL
__attribute__((visibility("default"))) int32_t WinSetTitleAndIconSh(const char* Title, const char* Icon) {
  gLog += std::string("WinSetTitleAndIconSh ") + Title + " " + Icon + "\n";
  return 1;
}

__attribute__((visibility("default"))) char* XClipPaste(int32_t* Len) {
  static const char kText[] = "pasted\r\ntext";
  char* p = static_cast<char*>(std::malloc(sizeof kText));
  std::memcpy(p, kText, sizeof kText);
  *Len = sizeof kText;
  return p;
}

__attribute__((visibility("default"))) QgBool XClipCanPaste(void) { return 1; }
__attribute__((visibility("default"))) QgBool IsBGWindow(void) { return 1; }
__attribute__((visibility("default"))) int32_t WinSwitchToProgramSh(int32_t ProcessId) { return ProcessId + 1; }
__attribute__((visibility("default"))) int32_t WinQueryObjectSh(const char*) { return 77; }
#endif

}  // extern "C"
