// What the mail packet viewer and the stored-message viewer share: the
// texts and help contexts, the program-wide names, the window palette, the
// small text functions, the splitting of a message text into display lines
// and the text view that draws those lines with the kludge, quote, area and
// origin colours (docs/viewers.md, The mail viewers).
#pragma once

#include <cstdint>
#include <string_view>

#include "core/strtypes.h"
#include "ui/lists/scrollers.h"

namespace qor {
class TCollection;
class TStream;
class TWindow;
class TUnsortedStringCollection;
}  // namespace qor

namespace qor::viewers {

// The language texts of the mail viewers.
enum : int32_t {
  kFidoListTitleText = 931,     // the list window's title, before the packet's name
  kFidoInfoTitleText = 932,     // the packet summary box
  kFidoInfoPathText = 933,      // before the packet's full path
  kFidoInfoCountText = 934,     // before the number of messages
  kFidoMsgTitleText = 935,      // a packet message's window
  kFidoSaveTitleText = 936,     // the save box's title and label
  kFidoSaveLabelText = 937,
  kFidoSaveErrorText = 938,     // before the name of a file that could not be written
  kFidoMsgFileTitleText = 939,  // the stored-message window, before the file name
  kFidoNoNextText = 940,
  kFidoNoPrevText = 941,
  kFidoDeleteText = 942,        // the delete question, before the file name
  kFidoWaitText = 944,          // while a packet is read
  kFidoSeparatorText = 945,     // the separator line of saved messages
  kFidoCutText = 946,           // the last line of a message text too long to show whole
};

// The help contexts.
enum : uint16_t {
  hcFidoPktMsgWindow = 48079,
  hcFidoMsgFileWindow = 48080,
  hcFidoTextView = 48081,
  hcFidoMsgViewer = 48082,
};

// The packet being viewed.
inline String PacketName;
// The address of the MSGID line of the text split last.
inline String MsgIdAddress;
// The file shown is a temporary copy that the archive layer extracted for
// it: it is erased when the viewer is done with it.
inline bool FidoTempFlag = false;
inline String FidoTempName;

// Takes over the archive layer's pending temporary file for Name: the flag
// is set only when that pending file is Name itself and lies in the
// program's private temporary directory; the pending name is emptied in
// every case. FidoTempName := Name.
void TakeFidoTempFile(std::string_view Name);
// Erases the flagged temporary file and clears the flag and the pending name.
void EraseFidoTempFile();
// The mail viewers' state as at the start.
void ResetFidoState();

// The windows' palette: 34 entries of the application palette.
TPalette FidoWindowPalette();
// The desktop's extent, the bounds of every mail window.
TRect FidoDesktopExtent();
// The window's standard vertical bar (with Options), its top Rows lower.
TScrollBar* LoweredScrollBar(TWindow& W, int32_t Rows, uint32_t Options);

// ---- Text functions ------------------------------------------------------------------

// N blanks (none for N <= 0, at most 255).
String Spaces(int32_t N);
// S cut to Width (at most 255), then for Mode 1 blanks in front up to
// Width, for 2 blanks behind, for 3 a blank on each side in turn until
// Width (the last one dropped when it overshoots); other modes: S as cut.
String AlignText(int32_t Mode, int32_t Width, std::string_view S);
// N in decimal, with a "0" in front of a single digit.
String TwoDigits(int64_t N);
// S without any C.
String StripChar(char C, std::string_view S);
// Lo <= X <= Hi.
bool InRange(int64_t Hi, int64_t Lo, int64_t X);

// ---- Message texts -------------------------------------------------------------------

// Appends the display lines of Text, which ends at its first NUL or at its
// end, to Lines (heap strings; an empty line is nil): a carriage return or
// a line feed ends a line and starts the next with itself, a line is cut
// after 78 characters; line ends are removed from stored lines. The
// address of a MSGID kludge line goes to MsgIdAddress (emptied first).
void SplitMsgText(TCollection& Lines, std::string_view Text);
// The address of a MSGID line: after its first blank, to the next blank.
String MsgIdOf(std::string_view Line);

// The line I of Lines as text (empty for a nil item or an index outside).
std::string_view LineAt(TCollection* Lines, int32_t I);

// The scrolling view of a message's display lines.
class TFidoTextView : public TScroller {
 public:
  TUnsortedStringCollection* Lines = nullptr;  // owned
  uint8_t Loaded = 0;

  // With Text (ended by its NUL or its end; nil: no text yet).
  TFidoTextView(const TRect& Bounds, TScrollBar* AHScrollBar, TScrollBar* AVScrollBar, const char* Text,
                std::size_t Length);
  void Done(bool Free) override;
  void Draw() override;
  void SetState(uint32_t AState, bool Enable) override;
  bool Valid(uint32_t Command) override;

  void SetMsgText(std::string_view Text);
  // The limits: 255 columns and the lines.
  void ApplyLimits();
  // The colour of a shown part of a line (Line: what is visible; its first
  // character 1 is dropped from it).
  static uint8_t LineAttr(std::string_view& Line, uint8_t Normal);
};

// The lines of a text view as they are saved: every character 1 removed,
// an empty line as one blank, each ended by CR LF.
std::string SavedLines(TCollection* Lines);

// Opens Name for appending (a new file, with the user's default mode,
// when there is none); nil when it cannot be written.
TStream* OpenForAppend(std::string_view Name);
// Asks for a file name and appends the text Head + the lines to it;
// text 938 with the name when it cannot be written.
void SaveToAskedFile(const std::string& Head, TCollection* Lines);

}  // namespace qor::viewers
