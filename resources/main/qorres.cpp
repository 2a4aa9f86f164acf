// qorres: the resource compiler the build runs.
//   qorres SOURCE_DIR OUT_DIR   compiles resources/ into the six files
//   qorres --fixture DIR        writes the small files the framework's
//                               tests run on
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/registry.h"
#include "platform/args.h"
#include "resources/compiler.h"
#include "ui/views/framework.h"
#include "ui/registry.h"

int main(int argc, char** argv) {
  using namespace qor;
  os::SetProgramArgs(argc, argv);
  // The directories as absolute host paths.
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    args.push_back(a.starts_with("--") ? a : std::filesystem::absolute(a).lexically_normal().string());
  }
  ResetFramework();
  RegisterCoreTypes();
  RegisterUiTypes();
  res::TDiagnostics diag;
  std::vector<std::string> notes;
  bool ok;
  if (args.size() == 2 && args[0] == "--fixture") {
    ok = res::WriteFixtureFiles(args[1], diag);
  } else if (args.size() == 2) {
    ok = res::CompileResources(res::TCompileSetup{args[0], args[1]}, diag, notes);
  } else {
    std::fputs("usage: qorres SOURCE_DIR OUT_DIR | qorres --fixture DIR\n", stderr);
    return 2;
  }
  for (const std::string& e : diag.Errors) std::fprintf(stderr, "%s\n", e.c_str());
  for (const std::string& n : notes) std::printf("qorres: %s\n", n.c_str());
  return ok ? 0 : 1;
}
