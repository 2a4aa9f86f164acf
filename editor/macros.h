// The editor's macros: short scripts of a highlighting section (between
// "MACRO name" and "ENDMACRO") that send editor commands by their key map
// names or numbers, type text, move the cursor and set or visit
// bookmarks. Commands 139 to 148 run the macros named 0 to 9.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/collect.h"
#include "core/objects.h"
#include "ui/screen/events.h"

namespace qor {

class TBufferedFileReader;
class TEditor;

enum : int32_t { kTxtNoMacro = 1058 };
// Macros running inside macros: a start at this depth is refused.
inline constexpr int32_t kMacroNesting = 16;
// The steps between two looks at the break flag and Esc.
inline constexpr int32_t kMacroPollSteps = 256;

// One step; Execute answers false when the macro is to stop.
class TMacroStep : public TBaseObject {
 public:
  virtual bool Execute(TEditor& E) = 0;
  virtual TMacroStep* Clone() const = 0;
};

class TMacroCommand : public TMacroStep {
 public:
  TMacroStep* Clone() const override { return new TMacroCommand(Command, Count); }
  uint32_t Command = 0;
  int32_t Count = 0;
  TMacroCommand(uint32_t ACommand, int32_t ACount) : Command(ACommand), Count(ACount) {}
  bool Execute(TEditor& E) override;
};

class TMacroGoto : public TMacroStep {
 public:
  TMacroStep* Clone() const override { return new TMacroGoto(X, Y); }
  int32_t X, Y;  // negative: the cursor's
  TMacroGoto(int32_t AX, int32_t AY) : X(AX), Y(AY) {}
  bool Execute(TEditor& E) override;
};

class TMacroMark : public TMacroStep {
 public:
  TMacroStep* Clone() const override { return new TMacroMark(Mark, SetMark != 0); }
  int32_t Mark;  // 1 to 9
  uint8_t SetMark;
  TMacroMark(int32_t AMark, bool ASet);
  bool Execute(TEditor& E) override;
};

class TMacroPrint : public TMacroStep {
 public:
  TMacroStep* Clone() const override { return new TMacroPrint(Text, Count); }
  int32_t Count;
  std::string Text;
  TMacroPrint(std::string_view AText, int32_t ACount) : Count(ACount), Text(AText) {}
  bool Execute(TEditor& E) override;
};

class TEditorMacro : public TBaseObject {
 public:
  std::string Name;
  TCollection* Steps = nullptr;
  // Reads Reader's lines through "ENDMACRO" (or the file's end).
  TEditorMacro(TBufferedFileReader& Reader, std::string_view AName);
  void Done(bool Free) override;
  // False when it stopped early.
  bool Run(TEditor& E);
};

// The loader behind the highlighting's "MACRO " lines: a macro with steps
// whose name the list does not hold yet goes into List.
void LoadEditorMacro(TBufferedFileReader& Reader, std::string_view Name, TCollection& List);
bool HasMacro(TEditor& E, char Digit);
void RunMacro(TEditor& E, char Digit);
void RunMacroCommand(TEditor& E, uint32_t Command, TEvent& Event);
// The framework's look at a macro's typing.
void InstallEditorMacroSeams();

// One token of a macro line from Pos (0-based; moved past its separator).
std::string MacroToken(std::string_view Line, std::size_t& Pos);

}  // namespace qor
