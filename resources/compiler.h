// The resource compiler: turns the sources in resources/ into the dialogs,
// language and hint files of each language.
//
// Sources (UTF-8; lines starting with '#' and empty lines are ignored):
//   texts/<lang>.txt      number TAB text, one text per line (0-1251)
//   hints/<lang>.txt      the same for the status-line hints (0-65535)
//   dialogs/*.layout      one dialog each, the same for every language
//   dialogs/<lang>.strings  key TAB text: the visible texts of the layouts
// Texts may hold the escapes \r (CR), \c (character 3, centres a line),
// \xHH (the byte HH as it is) and \\ (a backslash); everything else,
// blanks at either end included, stands as written, "~" and FormatStr
// conversions too. Every text is converted to code page 866.
//
// A layout:
//   dialog <number> <type>    the dialog and its object type
//   <field> <values>          fields of the dialog object
//   record <name>             the C++ record it exchanges (none: no data)
//   control <type>            each control, in the order of the record
//   <field> <values>          fields of that control
//   page                      the controls after it lie on the next page
//                             (dialogs with pages)
// Fields every view has: bounds AX AY BX BY (required), options N (added
// to the type's own), growmode N, helpctx N, hintctx N. Fields of the
// types are their builders' (docs/resources.md). A text field names a key
// of the strings files; a control field the number of a control in the
// layout (1 = the first).
//
// The menu views (TMenuBar, TCheckMenuBar, TMenuBox, TMenuPopup) take
// their menu tree as lines of the node, in the order of the items:
//   item <text> <command> [key N] [param <text>] [helpctx N] [hintctx N]
//        [check | checked] [disabled]
//   line                                  a separator
//   submenu <text> [helpctx N] [hintctx N] [choice] [split]
//     ... its items ...
//   end
// A check item without a param shows language text 950 or 951.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/objects.h"
#include "core/strtypes.h"

namespace qor {
class TGroup;
class TView;
}

namespace qor::res {

inline constexpr std::string_view kLanguages[] = {"english", "russian"};

// Build failures, each "file:line: message".
class TDiagnostics {
 public:
  void Error(std::string_view File, int Line, std::string_view Message);
  bool Failed() const { return !Errors.empty(); }
  std::vector<std::string> Errors;
};

// A text of a source file and where it stands.
struct TSourceText {
  String Text;
  std::string File;
  int Line = 0;
};
// Texts by number, or by key for the strings files.
using TNumberedTexts = std::map<int32_t, TSourceText>;
using TKeyedTexts = std::map<std::string, TSourceText, std::less<>>;

// The program's path of a host path; "" when no drive holds it.
std::string ProgramPathOf(std::string_view Host);
// The whole of a host file; false when it cannot be read.
bool ReadWholeFile(std::string_view Host, std::string& Data);

// The lines of a source file without their line ends (LF or CR LF), a
// UTF-8 byte order mark dropped.
std::vector<std::string_view> SplitLines(std::string_view Data);

// Decodes the escapes and converts to code page 866; false (with a
// message) for a bad escape, bytes that are not UTF-8, a character that
// code page 866 cannot hold or a text of more than 255 bytes.
bool DecodeText(std::string_view Utf8, String& Text, std::string& Message);

// Reads a texts or hints file: numbers within 0..MaxNumber, each once.
// A file that cannot be read is an error.
void ReadNumberedTexts(const std::string& File, int32_t MaxNumber, std::string_view What, TNumberedTexts& Out,
                       TDiagnostics& Diag);
void ReadKeyedTexts(const std::string& File, TKeyedTexts& Out, TDiagnostics& Diag);

// A layout as read: the dialog node and its controls.
struct TField {
  std::string Name;
  std::vector<std::string> Values;
  int Line = 0;
  bool Used = false;
};
struct TLayoutNode {
  std::string Type;
  int Line = 0;
  std::vector<TField> Fields;
  // The menu lines (item, line, submenu, end), each a field of that name.
  std::vector<TField> Menu;
  int32_t Page = 0;  // a control's page, 1 = the first; 0: the dialog itself
};
struct TLayout {
  std::string File;
  int32_t Number = -1;
  TLayoutNode Dialog;
  std::string Record;
  int RecordLine = 0;
  std::vector<TLayoutNode> Controls;
};
bool ReadLayout(const std::string& File, TLayout& Out, TDiagnostics& Diag);

// What a builder reads its node with; every field read counts as used.
class TBuildContext {
 public:
  TBuildContext(std::string_view File, const TKeyedTexts& Strings, std::string_view Language, TDiagnostics& Diag,
                const TNumberedTexts* Texts = nullptr)
      : File_(File), Strings_(Strings), Language_(Language), Diag_(Diag), Texts_(Texts) {}
  TField* Find(TLayoutNode& Node, std::string_view Name);
  // An optional whole number within Min..Max; false after an error.
  bool Number(TLayoutNode& Node, std::string_view Name, int64_t Min, int64_t Max, int64_t& Value);
  bool Bounds(TLayoutNode& Node, TRect& R);
  // An optional text field: the text of its key in the language's strings.
  bool Text(TLayoutNode& Node, std::string_view Name, String& Value);
  // An optional field of characters as written (the escapes of the texts).
  bool Chars(TLayoutNode& Node, std::string_view Name, String& Value);
  // An optional control field naming a control built before this one, in
  // the same group.
  bool Earlier(TLayoutNode& Node, std::string_view Name, TView*& Control);
  // An optional control field naming any control of the same group (of
  // the dialog itself, for a field of the dialog); Set gets it once every
  // control is built.
  bool Refer(TLayoutNode& Node, std::string_view Name, std::function<void(TView*)> Set);
  // The text of Key in the language's strings; false (an error on Line)
  // when they lack it.
  bool KeyText(std::string_view Key, int Line, String& Value);
  // Text Number of the language file; "" without one.
  String LangText(int32_t Number) const;
  void Error(int Line, std::string_view Message) { Diag_.Error(File_, Line, Message); }

  // The dialog's builder: where the next control goes (nil: into the
  // dialog), then each control as it was built (nil after an error).
  void Entering(TGroup* Group) { Group_ = Group; }
  void Built(TView* Control, TGroup* Group) { Controls_.push_back({Control, Group}); }
  // Fills the references once the last control is built; false after an
  // error.
  bool ResolveReferences();
  // The references asked for so far; a control that is not built after
  // all takes back those it asked for, which would fill it after it is gone.
  std::size_t ReferenceCount() const { return References_.size(); }
  void DropReferences(std::size_t From) {
    References_.erase(References_.begin() + static_cast<std::ptrdiff_t>(From), References_.end());
  }

 private:
  struct TBuilt {
    TView* Control;
    TGroup* Group;
  };
  struct TReference {
    int64_t Index;
    int Line;
    TGroup* Group;
    std::function<void(TView*)> Set;
  };
  // Control Index (1-based; Before: among those built so far) when it
  // lies in Group; nil after an error.
  TView* ControlIn(int64_t Index, int Line, TGroup* Group, bool Before);

  std::string File_;
  const TKeyedTexts& Strings_;
  std::string_view Language_;
  TDiagnostics& Diag_;
  TGroup* Group_ = nullptr;
  std::vector<TBuilt> Controls_;
  std::vector<TReference> References_;
  const TNumberedTexts* Texts_;
};

// Parses a decimal, negative decimal or 0x hexadecimal number.
bool ParseNumber(std::string_view S, int64_t& V);

// Makes the object of one type from its node; nil after an error.
using TBuilder = TView* (*)(TLayoutNode& Node, TBuildContext& C);
// A dialog type with pages gives the group of page Index (0-based),
// made when first asked for.
using TPageOf = TGroup* (*)(TView* Dialog, int32_t Index);
struct TBuilderEntry {
  std::string_view Type;
  TBuilder Build;
  TPageOf PageOf = nullptr;
};
// The C++ record a dialog exchanges, by name, with its size.
struct TRecordType {
  std::string_view Name;
  std::size_t Size;
};
// The builders of the types the linked libraries provide, and the records
// of the code that runs the dialogs.
std::span<const TBuilderEntry> StandardBuilders();
std::span<const TRecordType> StandardRecords();

struct TCompileSetup {
  std::string SourceDir;  // host paths
  std::string OutDir;
  std::span<const TBuilderEntry> Builders = StandardBuilders();
  std::span<const TRecordType> Records = StandardRecords();
};

// Compiles every language into OutDir: english.dlg, english.lng,
// english.hnt and the russian ones. Each file is read back and compared
// before it takes the place of an older one. Notes: what was written.
bool CompileResources(const TCompileSetup& Setup, TDiagnostics& Diag, std::vector<std::string>& Notes);

// A help context that the layouts or the code set, and where.
struct TUsedContext {
  int32_t Context;
  std::string File;
  int Line;
};
// The help contexts the layouts give their views and menu items.
std::vector<TUsedContext> LayoutHelpContexts(const std::vector<TLayout>& Layouts);
// Whether the sources hold the help (a folder help/; the tests' small
// trees have none).
bool HasHelpSources(const std::string& SourceDir);
// Compiles help/english.txt and help/russian.txt into english.hlp and
// russian.hlp. Every context of Used and of help/contexts.txt (the
// contexts the code sets) must have a topic in both, both must have the
// same contexts, and every link must lead to a topic of its file.
bool CompileHelp(const TCompileSetup& Setup, const std::vector<TUsedContext>& Used, TDiagnostics& Diag,
                 std::vector<std::string>& Notes);

// Small valid files of both languages for the framework's tests: text n
// "T<n>", hints "H<n>" at 0..446, dialog n a static text "D<n>".
bool WriteFixtureFiles(const std::string& OutDir, TDiagnostics& Diag);

}  // namespace qor::res
