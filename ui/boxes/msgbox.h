// Message boxes and input boxes. A message box is the one modal box
// through which the program reports errors, gives information and asks
// yes/no questions: an animated dialog sized to its text, titled by its
// kind, with a row of buttons chosen by bits of the option word; it
// answers the command of the button pressed. Around it stand the wrappers
// on language texts and file names, the about box's box of two texts, a
// plain box in the style of the system-error box, and the input boxes that
// ask for one line of text with an optional history list. Every box shown
// writes its text into the program log; without a desktop or an
// application the text goes to standard output instead.
//
// The option word (core/boxhooks.h): bits 0-2 the kind (below), 0x80 the
// box runs in the application, bits 8-17 one button each (titles: texts 75
// to 83 and ExtraButtonTitle; commands: kBoxButtonCommands), left to right
// in bit order. 0x8000, 0x4200 and 0x10000 also choose the help context,
// 0x20000 one more backward selection step.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/boxhooks.h"
#include "core/numfmt.h"
#include "core/strtypes.h"
#include "ui/views/views.h"

namespace qor {

class TGroup;

// The title of a box of kind K (core/boxhooks.h) is language text
// kBoxTitleText + K.
inline constexpr int32_t kBoxTitleText = 501;

// Set by an operation while it asks a question in a message box that
// other parts must not stack another box over (the copy's overwrite
// question); they read it.
inline bool MessageBoxOpen = false;

// The help contexts of boxes.
inline constexpr uint16_t hcBoxAll = 48000;   // a box with the 0x8000 button
inline constexpr uint16_t hcBoxYes = 48001;   // with one of the buttons 0x4200
inline constexpr uint16_t hcBoxYesCancel = 48002;
inline constexpr uint16_t hcBoxKind0 = 48003;  // + kind, for the other boxes
inline constexpr uint16_t hcInputBox = 48008;
inline constexpr uint16_t hcAboutBox = 16553;

// The texts of the boxes.
enum : int32_t {
  kNameBoxText = 43,        // MessageBoxName: "... %s ..." with the name
  kFirstButtonText = 75,    // the titles of the buttons 0x100 ... 0x10000
  kInputOKText = 77,
  kInputCancelText = 83,
  kInputHelpText = 84,
  kTwoNamesText = 206,      // ErrorBox2Names: before the message
  kTwoNamesToText = 207,    // after the first name
  kPlainBoxTitleText = 857,
  kPlainButtonText = 858,   // 858-860: the plain box's buttons
  kExtraButtonText = 1251,  // the default title of the 0x20000 button
};

// The status-line hints of the buttons by command: 433 Yes, 434 No, 435 OK,
// 436 Cancel.
inline constexpr uint16_t kButtonHintFirst = 433;

// The state the boxes keep between calls; ResetFramework puts it back.
struct TBoxState {
  // Set by the about box before LogoMessageBox: the box gets the about
  // areas (AboutPicture, AboutText and the list of AboutLines, which the
  // about box fills); cleared when a box starts to run.
  uint8_t AboutBoxFlag = 0;
  std::string AboutPicture;
  String AboutText;
  std::vector<String> AboutLines;
  // The language text that titles the 0x20000 button; never put back by a
  // box (a caller that sets it owns it until the next one does).
  int32_t ExtraButtonTitle = kExtraButtonText;
};
extern TBoxState BoxState;

// Without a desktop or an application every box is skipped: the message
// boxes write their text to standard output, the others answer 11.

// Text may hold FormatStr conversions (filled from Params), CR breaking a
// line and character 3 centring one. The box is sized to the raw text
// (lines up to 70 columns, at least 36 wide, 13 columns per button) and
// centred on the desktop, cut to the desktop where it is larger. Answers
// the command of the button pressed (11 for Esc or the close icon).
uint32_t MessageBox(std::string_view Text, std::span<const FmtArg> Params, uint32_t Options);
inline uint32_t MessageBox(std::string_view Text, std::initializer_list<FmtArg> Params, uint32_t Options) {
  return MessageBox(Text, std::span<const FmtArg>(Params.begin(), Params.size()), Options);
}
// The same laid out in R (desktop coordinates), every kind through
// MessageBoxBuild (the plain kind too: MessageBox alone builds the plain
// box).
uint32_t MessageBoxRect(TRect R, std::string_view Text, std::span<const FmtArg> Params, uint32_t Options);
// MessageBox of language text Index.
uint32_t MessageBoxLng(int32_t Index, std::span<const FmtArg> Params, uint32_t Options);
inline uint32_t MessageBoxLng(int32_t Index, std::initializer_list<FmtArg> Params, uint32_t Options) {
  return MessageBoxLng(Index, std::span<const FmtArg>(Params.begin(), Params.size()), Options);
}
// Language text Index as an error with OK (0x401), centred.
uint32_t ErrorBoxLng(int32_t Index);
// Text 43 with FileName (cut to 50 characters) as its parameter, Options
// + 1.
uint32_t MessageBoxName(std::string_view FileName, uint32_t Options);
// An error with OK: text 206 and text MsgIndex, then Name1 and text 207,
// Name2 and "(Error: " ErrorCode ")", each on a centred line of its own,
// the names cut to 70 characters. The names are never formatted.
uint32_t ErrorBox2Names(std::string_view Name1, std::string_view Name2, int32_t ErrorCode, int32_t MsgIndex);
// The about box's box: Text2 below Text1, each with its parameters.
uint32_t LogoMessageBox(std::string_view Text1, std::string_view Text2, std::span<const FmtArg> Params1,
                        std::span<const FmtArg> Params2, uint32_t Options);
// Builds, runs and frees the box in R; Text1Rows the rows of Text1 when
// there is a Text2. Answers the command.
uint32_t MessageBoxBuild(TRect& R, std::string_view Text1, std::string_view Text2, uint8_t Text1Rows,
                         std::span<const FmtArg> Params1, std::span<const FmtArg> Params2, uint32_t Options);
// Runs View modally in the application (when Framework.BoxInApplication
// is set, or there is no desktop) or on the desktop; clears the about flag
// as it starts and BoxInApplication after the run. 11 without either.
uint32_t ExecModalView(TView* View);

// The input boxes: one line of S (at most Limit characters) under Title,
// labelled Label, with the history list HistoryId (0: none); OK, Cancel and
// Help. Answers the command; S changes only when it is not 11. InputBox and
// InputBoxLong are 60 x 7, InputBoxWide 76 x 7, InputBoxSize Width x 7 with
// its help context, centred on the desktop (help context 48008 otherwise).
uint32_t InputBox(std::string_view Title, std::string_view Label, String& S, uint8_t Limit, int32_t HistoryId);
uint32_t InputBoxWide(std::string_view Title, std::string_view Label, String& S, uint8_t Limit, int32_t HistoryId);
uint32_t InputBoxSize(std::string_view Title, std::string_view Label, String& S, uint8_t Limit, int32_t HistoryId,
                      uint16_t HelpCtx, int32_t Width);
// The long text of the extended input line, Limit characters at most.
uint32_t InputBoxLong(std::string_view Title, std::string_view Label, std::string& S, int32_t Limit,
                      int32_t HistoryId);
// Built and run in R; HelpCtx nil: 48008.
uint32_t InputBoxRect(TRect R, std::string_view Title, std::string_view Label, String& S, uint8_t Limit,
                      int32_t HistoryId, const uint16_t* HelpCtx);
uint32_t InputBoxLongRect(TRect R, std::string_view Title, std::string_view Label, std::string& S, int32_t Limit,
                          int32_t HistoryId, const uint16_t* HelpCtx);

// Template formatted with Name, cut in the middle to MaxLen characters
// (kUncut: whole), as its one parameter.
inline constexpr int32_t kUncut = 0x7FFFFFFF;
String FormatNameStr(std::string_view Template, std::string_view Name, int32_t MaxLen);
inline String FormatNameStrUncut(std::string_view Template, std::string_view Name) {
  return FormatNameStr(Template, Name, kUncut);
}

}  // namespace qor
