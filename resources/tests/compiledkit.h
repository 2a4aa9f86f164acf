// The fixture of the tests of compiled dialogs: the desktop of DeskTest, a
// source tree written out and compiled with the test's records, and its
// dialogs read back from the dialogs file it wrote.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <span>
#include <string>
#include <vector>

#include "core/registry.h"
#include "core/streams.h"
#include "resources/compiler.h"
#include "testkit/testkit.h"
#include "ui/resources/resources.h"
#include "ui/tests/deskkit.h"

namespace qor::test {

// A source tree in a new directory: the files of Base with Changes over
// them (a change of "-" leaves the file out), each folder made as needed.
inline std::string WriteSourceTree(const std::map<std::string, std::string>& Base,
                                   const std::map<std::string, std::string>& Changes = {}) {
  const std::string dir = MakeTempDir("src");
  std::map<std::string, std::string> files = Base;
  for (const auto& [name, text] : Changes) files[name] = text;
  for (const auto& [name, text] : files) {
    for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
      mkdir((dir + "/" + name.substr(0, slash)).c_str(), 0755);
    if (text != "-") WriteHostFile(dir + "/" + name, text);
  }
  return dir;
}

class CompiledTree : public DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    RegisterCoreTypes();
  }
  // Tree: file names below the source directory and their texts.
  void Compile(const std::map<std::string, std::string>& Tree, std::span<const res::TRecordType> Records) {
    const std::string src = MakeTempDir("src");
    for (const char* sub : {"texts", "hints", "dialogs"}) mkdir((src + "/" + sub).c_str(), 0755);
    for (const auto& [name, text] : Tree) WriteHostFile(src + "/" + name, text);
    Out = MakeTempDir("out");
    res::TCompileSetup setup{src, Out};
    setup.Records = Records;
    res::TDiagnostics diag;
    std::vector<std::string> notes;
    ASSERT_TRUE(res::CompileResources(setup, diag, notes)) << testing::PrintToString(diag.Errors);
  }
  TBaseObject* Dialog(int32_t N) {
    Local<TIdxResource> dlg(new TBufFileStream(res::ProgramPathOf(Out + "/english.dlg"), stOpenRead, 1024));
    return dlg.Get(N);
  }

  std::string Out;
};

}  // namespace qor::test
