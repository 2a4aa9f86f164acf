// The binding's test program: binds the desktop bridge at a host path and
// runs the entries its arguments name, one answer line each, so that the
// library decides its session in an environment of the test's making.
//   qor_gatecheck LIBRARY STEP...
//   windowed       "windowed 0|1"
//   copy HEX       XClipCopy of the bytes: "copy 0|1"
//   paste          XClipPaste: "paste LEN HEX" ("paste 0 -" for nil)
//   canpaste       "canpaste 0|1"
//   title HEX      XSetTitle of the bytes as a short string: "title"
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/args.h"
#include "platform/fs.h"
#include "platform/stdcon.h"
#include "shell/host/bridge.h"
#include "ui/screen/screen.h"

namespace {

std::string FromHex(const std::string& Hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < Hex.size(); i += 2) out += static_cast<char>(std::stoi(Hex.substr(i, 2), nullptr, 16));
  return out;
}

std::string ToHex(const char* P, std::size_t N) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < N; ++i) {
    const auto b = static_cast<unsigned char>(P[i]);
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qor;
  os::SetProgramArgs(argc, argv);
  if (argc < 2) return 2;
  std::string library;
  if (os::HostToProgramPath(argv[1], library) != 0) return 2;
  LoadBridgeFrom(library);
  for (int i = 2; i < argc; ++i) {
    const std::string step = argv[i];
    const std::string arg = i + 1 < argc ? argv[i + 1] : "";
    if (step == "windowed") {
      os::StdOutLine("windowed " + std::to_string(WindowedSession));
    } else if (step == "copy") {
      const std::string text = FromHex(arg);
      os::StdOutLine("copy " + std::to_string(Bridge.XClipCopy(text.data(), static_cast<int32_t>(text.size()))));
      ++i;
    } else if (step == "paste") {
      int32_t len = -1;
      char* p = Bridge.XClipPaste(&len);
      os::StdOutLine("paste " + std::to_string(len) + " " + (p ? ToHex(p, static_cast<std::size_t>(len)) : "-"));
      std::free(p);
    } else if (step == "canpaste") {
      os::StdOutLine("canpaste " + std::to_string(Bridge.XClipCanPaste()));
    } else if (step == "title") {
      const String title = FromHex(arg);
      Bridge.XSetTitle(reinterpret_cast<const uint8_t*>(&title));
      os::StdOutLine("title");
      ++i;
    } else {
      return 2;
    }
  }
  std::fflush(stdout);
  return 0;
}
