#include "x86/assemble.h"

#include <atomic>
#include <string>

#include "platform/cp866.h"
#include "platform/fs.h"
#include "platform/osfile.h"
#include "platform/runner.h"

namespace qor {
namespace {

constexpr std::string_view kNotAvailable = "assembler not available";

std::string HexText(uint32_t V) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s = "0";  // a leading digit, then the "h" suffix
  for (int i = 7; i >= 0; --i) s += digits[(V >> (4 * i)) & 15];
  return s + "h";
}

bool Fail(std::string_view Message) {
  AsmCount = 0;
  AsmMessage = Message;
  return false;
}

// The message of fasm's output: the text of its "error: ..." line without
// "error: " and the final full stop.
String ErrorOf(const std::string& Output) {
  std::size_t at = Output.find("error: ");
  if (at == std::string::npos) return String(kNotAvailable);
  at += 7;
  std::size_t end = Output.find_first_of("\r\n", at);
  if (end == std::string::npos) end = Output.size();
  std::string text = Output.substr(at, end - at);
  while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
  return String(os::Utf8ToCp866(text));
}

// Writes Bytes into a new file Name (a program path), made for this call.
bool WriteNew(const std::string& Name, std::string_view Bytes) {
  os::FileHandle h{};
  if (os::CreateNewFile(Name, h) != 0) return false;
  std::size_t done = 0;
  const bool ok = os::WriteFile(h, Bytes.data(), Bytes.size(), done) == 0 && done == Bytes.size();
  os::CloseFile(h);
  return ok;
}

}  // namespace

bool AssembleLine(uint8_t Mode, uint32_t Origin, std::string_view Text) {
  AsmCount = 0;
  // One line only: a line break or a zero byte would add lines to the source.
  if (Text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
    return Fail("extra characters on line");
  std::string dir;
  if (os::TempDirectory(dir) != 0) return Fail(kNotAvailable);
  if (!dir.empty() && dir.back() != '\\') dir += '\\';
  static std::atomic<unsigned> serial{0};
  const std::string stem = dir + "asm" + std::to_string(serial++);
  const std::string source = stem + ".asm", output = stem + ".bin";
  const char* use = Mode == 16 ? "use16" : Mode == 32 ? "use32" : "use64";
  const std::string text = std::string(use) + "\norg " + HexText(Origin) + "\n" + os::Cp866ToUtf8(Text) + "\n";
  os::DeleteFile(output);
  std::string hostSource, hostOutput;
  bool ok = WriteNew(source, text) && os::ResolveHostPath(source, hostSource) == 0 &&
            os::ResolveHostPath(output, hostOutput) == 0;
  os::QuietResult run;
  if (ok) run = os::RunQuiet({"fasm", "-m", "64", hostSource, hostOutput}, kAssemblerLimitMs, 64 * 1024);
  os::DeleteFile(source);
  if (!ok || !run.Started || run.Killed) {
    os::DeleteFile(output);
    return Fail(kNotAvailable);
  }
  // The code: at most 256 bytes of the output file.
  os::FileHandle h{};
  std::size_t got = 0;
  const bool haveOutput = os::OpenFile(output, os::kModeOpenRead, h) == 0;
  if (haveOutput) {
    if (os::ReadFile(h, AsmCode, sizeof AsmCode, got) != 0) got = 0;
    os::CloseFile(h);
  }
  os::DeleteFile(output);
  if (run.Code != 0) {
    AsmMessage = ErrorOf(run.Output);
    return false;
  }
  if (!haveOutput) return Fail(kNotAvailable);
  AsmCount = static_cast<uint32_t>(got);
  AsmMessage.clear();
  return true;
}

}  // namespace qor
