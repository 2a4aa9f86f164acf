// The command line: the one-row view under the panels in which the user
// types commands for the command processor. It shows a prompt made from
// the current directory, keeps the text being typed in CmdLineText (which
// other parts of the program read and fill), edits it with the usual
// cursor keys, recalls earlier commands from the command history, and
// hands the text over with command 10500 to the application, which runs
// it.
//
// CmdLineText is a short string: typing and inserting stop at its 255
// characters with a beep, and a prepared command that would not fit is
// refused, so what the line shows is what runs.
//
// The run modes (the prompt styles 1 to 3), the prompt language of the
// Appearance template and the state kept in the desktop file are in
// cmdlinemodes.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/strtypes.h"
#include "ui/views/views.h"

namespace qor {

class TStream;

// The commands of the command line.
enum : uint32_t {
  cmCmdHistory = 3041,          // the command history dialog
  cmDirectoryChanged = 10005,   // the current directory changed: the prompt is read again
  cmCmdLineInsert = 10301,      // info: a short string, put in at the cursor with a blank after it
  cmRunTypedCommand = 10500,    // to the application: the command line is stored and run
  cmCmdLineReplace = 10907,     // info: a short string that becomes the text
  cmShowCommandLine = 17055,    // to the application, info the panel window: make way for the line
};

// Dialog 32 of the dialogs file: the drive to go to when the current
// directory cannot be read ("C:" comes in, the chosen letter goes out).
inline constexpr int32_t kDriveLetterDialog = 32;
#pragma pack(push, 1)
struct TDriveLetterData {
  ShortStr<2> Drive;
};
#pragma pack(pop)
static_assert(sizeof(TDriveLetterData) == 3);

class TCmdLine : public TView {
 public:
  String Prompt;          // as shown (MakePrompt)
  uint16_t FirstPos = 0;  // the first character of the text shown
  uint16_t CurPos = 0;    // the cursor in the text (0: before the first character)
  uint8_t Overwrite = 0;  // Ins and Ctrl+V toggle it
  int32_t PromptStyle = 0;  // 0-3, the run mode

  // On Bounds (the desktop's last row): the cursor shown, every event,
  // pre-process and first click, not selectable; the text empty; the
  // current directory read.
  explicit TCmdLine(const TRect& Bounds);
  void Done(bool Free) override;

  // 256 bytes: the text as it would run (PrepareTypedCommand), empty
  // when it would not fit.
  uint32_t DataSize() override;
  void GetData(void* Rec) override;
  // The prompt in colour 1, the shown part of the text in colour 2, then
  // blanks; the text's part is the width less the prompt and one column,
  // and FirstPos follows the cursor.
  void Draw() override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& Event) override;
  // The cursor-visible state goes with every state; focus and activity
  // redraw.
  void SetState(uint32_t AState, bool Enable) override;
  // While the line takes input: the screen's cursor at CurPos, a block
  // when Overwrite differs from Interface Setup Options bit 0x8, else an
  // underline.
  void Update() override;

  // The current directory read with hard errors failing silently; while
  // it cannot be read, dialog 32 offers another drive (a cancelled or
  // missing dialog, or a drive that does not exist, keeps the last
  // directory read). Then CurDirText and the prompt.
  void ReadCurrentDir();
  // Prompt cut in the middle to half the width, its old brackets or '>'
  // dropped, then "[..]", "(..)", "{..}" for the styles 1-3 or "..>";
  // PromptBraced follows style 3.
  void MakePrompt();
  void SetPromptStyle(int32_t Style);
  // False while a screen saver runs or the view has no size; true with no
  // current window on the desktop; else only when the current window is
  // the panel window or the user screen is shown, it is neither dragged,
  // modal nor showing a cursor, and the line is exposed.
  bool CmdLineActive();
  // The file name at the cursor completed (the name completion).
  void InsertCompletion();

  // With Command Line Options bit 0x80 the expanded Appearance template,
  // else Prompt.
  String PromptText();
  // Template expanded for the current directory (ExpandPromptTemplate),
  // cut in the middle to half the width.
  String ExpandPrompt(std::string_view Template);

 private:
  bool TakeKey(TEvent& Event, bool& Recall);
  bool TakeCommand(TEvent& Event, bool& Clear);
  void TakeMouse(TEvent& Event);
  void TypeChar(char C);
  void NextStyle(bool Back);
  void Recall(bool Back);
  void Copy();
  void Paste();
  void InsertText(std::string_view S);
  void ReplaceText(std::string_view S);
  void ClearText();
  int32_t PromptWidth();
  bool WantsToBeSeen(const TEvent& Event) const;
  void AskToBeSeen();
  // The current directory, read with hard errors failing at once; false
  // when it cannot be read or is gone.
  static bool ReadDirQuietly(String& Dir);

  bool Showing_ = false;  // the show-before-typing request runs
};

// The command being typed; the directory the prompt shows; the text was
// changed by typing since the last recall or storing; the prompt style is
// 3 (a timed run).
inline String CmdLineText;
inline String CurDirText;
inline bool CmdLineChanged = false;
inline bool PromptBraced = false;

// The application's command line, nil while there is none.
TCmdLine* CmdLine();

// The prompt language for the directory Dir: $A & $B | $C ( $F ) $G > $L <
// $Q = $S blank $$ $, $M the kind of Dir's drive from the drive map, $H
// removes the last character, $D the date, $T the time (a trailing blank
// then dropped), $N the drive letter (the fifth character of a "\\server"
// name; '?' when it is no letter), $P the directory, $V nothing, $W its
// last name, $@ skips the two characters after it, another pair nothing,
// a '$' at the end nothing; %NAME% the environment's value, a lone %
// itself. The result is cut in the middle to Max characters.
String ExpandPromptTemplate(std::string_view Template, std::string_view Dir, int32_t Max);

// The run mode's template around Command: mode 1 UserMode1, mode 2
// UserMode2, each "~" of it becoming the command, else the template and a
// blank before it; other modes leave the command as it is.
std::string ApplyRunMode(int32_t Mode, std::string_view Command);
// The command line's run mode (its prompt style), 0 without a line.
int32_t RunMode();
// After a command: without Command Line Options bit 0x40 the run mode
// falls back to 0.
void EndRunMode();
// Applies the run mode and the macros to a typed command: mode 1 wraps it
// in UserMode1, mode 2 in UserMode2 (every "~" becomes the command, or the
// template and a blank go before it); with Command Line Options bit 0x20
// the command macros are expanded; without bit 0x40 the run mode falls
// back to 0. False, and Cmd as it was, when the result would not fit:
// then nothing may run.
bool PrepareTypedCommand(String& Cmd);
// After a typed command was taken for running: the line stores it in the
// command history and empties (the key Down), or, when it takes no input,
// is simply emptied.
void HandOverCommandLine();
// The command line's record in the desktop file: a byte 1 when Command
// Line Options bit 0x08 is set (else 0 and nothing more), the style, the
// text, FirstPos, CurPos and Overwrite. Loading keeps stored values in
// their ranges.
void StoreCmdLineState(TStream& S);
void LoadCmdLineState(TStream& S);

// CmdLineText, CurDirText and the flags back to their start (tests).
void ResetCmdLineState();

}  // namespace qor
