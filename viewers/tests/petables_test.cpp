#include "viewers/exe/petables.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/numfmt.h"
#include "core/objects.h"
#include "core/streams.h"
#include "testkit/testkit.h"
#include "viewers/tests/exebuilders.h"

namespace qor::viewers {
namespace {

using test::Bytes;

// A built file as the viewer holds it: its stream, what detection made of
// it and the inner header loaded from the bytes at its offset.
struct Loaded {
  explicit Loaded(const Bytes& B) : File(B) {
    S.Write(File.data(), File.size());
    S.Seek(0);
    Info.reset(DetectExeFormat(S, static_cast<int64_t>(File.size())));
    ExeLoadHeader(*Info, Inner(), hlInner);
  }
  std::span<uint8_t> Inner() {
    const auto at = static_cast<std::size_t>(ExeHeaderOffset(*Info, static_cast<int64_t>(File.size()), hlInner));
    return {File.data() + at, File.size() - at};
  }
  Bytes File;
  Local<TMemoryStream> S;
  Owned<TExeInfo> Info;
};

uint64_t Hex(const std::string& S) { return std::stoull(S, nullptr, 16); }

// What objdump reads in a PE or PE+ file: the image base, the entry RVA,
// the sections (name, size, RVA, file offset), the exports (name to
// address; the first unnamed one as "<no name>") and the imports
// ("module|name" to the address of its slot).
struct ObjdumpView {
  uint64_t ImageBase = 0, Entry = 0;
  std::vector<std::string> Sections;
  std::map<std::string, uint64_t> Exports;
  std::map<std::string, uint64_t> Imports;
};

ObjdumpView Objdump(const Bytes& File, bool Plus) {
  const std::string dir = qor::test::MakeTempDir("objdump");
  const std::string path = dir + "/file.exe";
  qor::test::WriteHostFile(path, std::string_view(reinterpret_cast<const char*>(File.data()), File.size()));
  std::string p, h;
  EXPECT_EQ(qor::test::RunProgram({"objdump", "-p", path}, dir, p), 0) << p;
  EXPECT_EQ(qor::test::RunProgram({"objdump", "-h", path}, dir, h), 0) << h;
  ObjdumpView v;
  std::smatch m;
  std::istringstream hs(h);
  for (std::string line; std::getline(hs, line);)
    if (std::regex_search(line, m, std::regex(R"(^\s+\d+ (\S+)\s+([0-9a-f]+)\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+))")))
      v.Sections.push_back(m[1].str() + " " + m[2].str() + " " + m[3].str() + " " + m[4].str());
  std::map<int, uint64_t> eat;
  std::set<int> named;
  bool names = false;
  uint64_t thunk = 0;
  int k = 0;
  std::string module;
  std::istringstream ps(p);
  for (std::string line; std::getline(ps, line);) {
    if (std::regex_search(line, m, std::regex(R"(^ImageBase\s+([0-9a-f]+))"))) v.ImageBase = Hex(m[1]);
    else if (std::regex_search(line, m, std::regex(R"(^AddressOfEntryPoint\s+([0-9a-f]+))"))) v.Entry = Hex(m[1]);
    else if (std::regex_search(line, m, std::regex(R"(^ [0-9a-f]{8}\t[0-9a-f]{8} [0-9a-f]{8} [0-9a-f]{8} [0-9a-f]{8} ([0-9a-f]{8}))")))
      thunk = Hex(m[1]);
    else if (std::regex_search(line, m, std::regex(R"(DLL Name: (\S+))"))) module = m[1], k = 0;
    else if (std::regex_search(line, m, std::regex(R"(^\t[0-9a-f]+\t\s*[0-9a-f]+\s+(\S+))")))
      // Of several ordinals of a module the first one stands.
      v.Imports.emplace(module + "|" + (m[1] == "<none>" ? "(n/a)" : m[1].str()), v.ImageBase + thunk + (k++) * (Plus ? 8 : 4));
    else if (std::regex_search(line, m, std::regex(R"(^\t\[\s*(\d+)\] \+base\[\s*\d+\] ([0-9a-f]+) Export RVA)")))
      eat[std::stoi(m[1])] = Hex(m[2]);
    else if (line.find("[Ordinal/Name Pointer] Table") != std::string::npos) names = true;
    else if (names && std::regex_search(line, m, std::regex(R"(^\t\[\s*(\d+)\] (\S+))"))) {
      v.Exports[m[2]] = v.ImageBase + eat[std::stoi(m[1])];
      named.insert(std::stoi(m[1]));
    }
  }
  for (const auto& [i, rva] : eat)
    if (!named.count(i)) {
      v.Exports["<no name>"] = v.ImageBase + rva;
      break;
    }
  return v;
}

// The files made here agree with objdump on every value the report shows.
TEST(PeTablesAgainstObjdump, ImageBaseEntrySectionsExportsAndImports) {
  for (const bool plus : {false, true}) {
    SCOPED_TRACE(plus ? "PE+" : "PE");
    ResetExeRecords();
    Loaded l(test::MakePe({.Plus = plus,
                           .ImageBase = plus ? 0x180000000ull : 0x10000000,
                           .Entry = 0x1010,
                           .ExtraSections = 2,
                           .ExportFunctions = 6,
                           .ExportNames = {"Open", "close", "Read"},
                           .Imports = {{"USER32.dll", {uint16_t{3}, std::string("MessageBoxA"), uint16_t{9}}},
                                       {"KERNEL32.dll", {std::string("ExitProcess"), std::string("GetProcAddress")}}}}));
    const ObjdumpView o = Objdump(l.File, plus);
    ASSERT_EQ(l.Info->SubKind, plus ? esPEPlus : esPE);
    EXPECT_EQ(ExeImageBase(*l.Info), static_cast<uint32_t>(o.ImageBase));
    ExeHeaderToDialog(*l.Info, l.Inner(), hlInner);
    EXPECT_EQ(Hex(ExeDialogField(*l.Info, hlInner, 15).str()), o.Entry);
    EXPECT_EQ(Hex(ExeDialogField(*l.Info, hlInner, plus ? 17 : 18).str()), o.ImageBase);

    std::vector<std::string> rows;
    for (const TSectionRow& r : ExeSectionRows()) {
      std::string name(r.Name.view());
      name.resize(name.find('\0') == std::string::npos ? name.size() : name.find('\0'));
      const uint64_t va = o.ImageBase + Hex(r.VirtualAddress.str());
      rows.push_back(name + " " + r.SizeOfRawData.str() + " " +
                     (plus ? HexComp(static_cast<int64_t>(va)).str() : HexLong(static_cast<uint32_t>(va)).str()) + " " +
                     r.PointerToRawData.str());
    }
    for (std::string& s : rows)
      for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(rows, o.Sections);
    EXPECT_EQ(o.Sections.size(), 5u);

    Owned<TExportCollection> ex(ReadExports(*l.Info, l.S, hlInner));
    ASSERT_NE(ex.get(), nullptr);
    std::map<std::string, uint64_t> exports;
    for (int32_t i = 0; i < ex->Count; ++i) {
      const auto* e = static_cast<TExportItem*>(ex->At(i));
      exports[std::string(PStrView(e->Name))] = e->Address;
    }
    EXPECT_EQ(exports, o.Exports);
    EXPECT_EQ(o.Exports.size(), 4u);

    Owned<TImportCollection> im(ReadImports(*l.Info, l.S, hlInner));
    ASSERT_NE(im.get(), nullptr);
    std::map<std::string, uint64_t> imports;
    for (int32_t i = 0; i < im->Count; ++i) {
      const auto* e = static_cast<TImportItem*>(im->At(i));
      imports[std::string(PStrView(e->Module)) + "|" + std::string(PStrView(e->Name))] = e->Address;
    }
    // objdump lists both ordinals of USER32.dll; the list keeps one line.
    EXPECT_EQ(imports, o.Imports);
    EXPECT_EQ(im->Count, 4);
    // The order: module, then name, case ignored.
    EXPECT_EQ(PStrView(static_cast<TImportItem*>(im->At(0))->Name), "ExitProcess");
    EXPECT_EQ(PStrView(static_cast<TImportItem*>(im->At(2))->Name), "(n/a)");
  }
}

class PeTables : public testing::Test {
 protected:
  void SetUp() override { ResetExeRecords(); }
};

// Five functions, the last two named: the names take the last two
// address entries, and of the three unnamed only the first is listed.
TEST_F(PeTables, ExportsOfADllAbove2GB) {
  Loaded l(test::MakePe({.ImageBase = 0x80000000, .ExportFunctions = 5, .ExportNames = {"Zeta", "alpha"}}));
  Owned<TExportCollection> ex(ReadExports(*l.Info, l.S, hlInner));
  ASSERT_NE(ex.get(), nullptr);
  std::vector<std::string> lines;
  for (int32_t i = 0; i < ex->Count; ++i) lines.push_back(ExportLine(*static_cast<TExportItem*>(ex->At(i))).str());
  EXPECT_EQ(lines, (std::vector<std::string>{"0000000080001000 <no name>", "0000000080001040 alpha",
                                             "0000000080001030 Zeta"}));
}

TEST_F(PeTables, ListLines) {
  TImportItem item{0x401000, NewStr("ABCDEFGHIJKLMNOPQRST"), NewStr("KERNEL32.DLL")};
  EXPECT_EQ(ImportLine(item).str(), "0000000000401000 ABCDEFGHIJKLMNOPQRST" + std::string(23, ' ') + "KERNEL32.DLL");
  DisposeStr(item.Module);
  item.Module = NewStr(std::string(40, 'm'));
  EXPECT_EQ(ImportLine(item).str(), "0000000000401000 ABCDEFGHIJKLMNOPQRST" + std::string(40, 'm'));
  DisposeStr(item.Name);
  DisposeStr(item.Module);
  EXPECT_EQ(DirectoryButtonTitle(0, 0x2000, 0x8B).str(), "~A~ Export       00002000 0000008B");
  EXPECT_EQ(DirectoryButtonTitle(15, 0, 0).str(), "~P~ (reserved)   00000000 00000000");
}

TEST_F(PeTables, AddressConversions) {
  Loaded l(test::MakePe({.ImageBase = 0x400000}));
  struct Case {
    int64_t Rva, Offset;
  };
  // .text 1000h at 200h, .rdata 2000h at 400h, .data 3000h at 1400h.
  for (const Case& c : std::vector<Case>{{0x1000, 0x200}, {0x11FF, 0x3FF}, {0x2010, 0x410}, {0x3000, 0x1400},
                                         {0x9000, 0x9000}}) {
    EXPECT_EQ(ExeRvaToFileOffset(*l.Info, l.Inner(), hlInner, c.Rva), c.Offset) << c.Rva;
  }
  EXPECT_EQ(ExeFileOffsetToAddress(*l.Info, l.Inner(), hlInner, 0x410), 0x402010);
  // An offset inside no section: the offset plus the image base.
  EXPECT_EQ(ExeFileOffsetToAddress(*l.Info, l.Inner(), hlInner, 0x100), 0x400100);
  // Other levels and kinds give their input back.
  EXPECT_EQ(ExeRvaToFileOffset(*l.Info, l.File, hlOuter, 0x1000), 0x1000);
  EXPECT_EQ(ExeFileOffsetToAddress(*l.Info, l.File, hlOuter, 0x410), 0x410);
  Loaded ne(test::MakeNe());
  EXPECT_EQ(ExeImageBase(*ne.Info), 0u);
  EXPECT_EQ(ExeRvaToFileOffset(*ne.Info, ne.Inner(), hlInner, 0x1000), 0x1000);
}

// A directory outside every section, an empty one and one whose section
// the file does not hold open nothing; a stream error is reset.
TEST_F(PeTables, DamagedDirectoriesOpenNothing) {
  const auto dir = 0x80 + 24 + 96;
  Bytes f = test::MakePe({.ExportFunctions = 2, .ExportNames = {"a"}, .Imports = {{"K.dll", {std::string("f")}}}});
  Bytes outside = f;
  test::Put32(outside, dir, 0x9000);
  Bytes empty = f;
  test::Put32(empty, dir + 4, 0);
  Bytes cut(f.begin(), f.begin() + 0x300);
  for (const Bytes* b : {&outside, &empty, &cut}) {
    Loaded l(*b);
    EXPECT_EQ(ReadExports(*l.Info, l.S, hlInner), nullptr);
    EXPECT_EQ(l.S.Status, 0);
  }
  // The names table pointing outside the block skips those names.
  Bytes names = f;
  test::Put32(names, 0x400 + 0x20, 0x7FFFFFFF);
  Loaded l(names);
  Owned<TExportCollection> ex(ReadExports(*l.Info, l.S, hlInner));
  ASSERT_NE(ex.get(), nullptr);
  EXPECT_EQ(ex->Count, 1);
}

}  // namespace
}  // namespace qor::viewers
