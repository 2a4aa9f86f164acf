// The stored-message viewer: one FTS-0001 message to a file (a 190-byte
// header, then the text), numbered 1.msg, 2.msg ... in a directory; the
// window steps to the neighbouring numbers, deletes the message and
// appends it to a text file (docs/viewers.md, The mail viewers).
#pragma once

#include <cstdint>
#include <string_view>

#include "core/strtypes.h"
#include "ui/dialogs/dialogs.h"
#include "viewers/fido/fidotext.h"

namespace qor::viewers {

inline constexpr std::size_t kStoredMsgHeaderSize = 190;

// A file holding one of the five kludge lines MSGID, FMPT, INTL, TOPT,
// PID at a position above 0.
bool IsMsgFile(std::string_view FileName);
// The header texts and the display lines (of 77 characters at most, a
// line ended by CR, the unfinished last one left out).
void ReadMsgFile(TCollection& Lines, std::string_view FileName, String& DateText, String& Subject, String& ToText,
                 String& FromText);
// The number of a message file's name ("007.msg" is 7); false for a name
// that is no number.
bool MsgFileNumber(std::string_view FileName, uint32_t& N);
// The neighbouring message file in the directory of FileName: n + 1 only
// (below 1000), or the nearest lower number; empty when there is none.
String NextMsgFile(std::string_view FileName);
String PrevMsgFile(std::string_view FileName);

class TFidoMsgTextView : public TFidoTextView {
 public:
  PString FromText = nullptr, ToText = nullptr, DateText = nullptr, Subject = nullptr;

  TFidoMsgTextView(const TRect& Bounds, TScrollBar* AHScrollBar, TScrollBar* AVScrollBar, std::string_view FileName);
  // Erases the flagged temporary file too.
  void Done(bool Free) override;
};

class TFidoMsgFileWindow : public TDialog {
 public:
  TView* HeaderLabels[4] = {};
  PString FileName = nullptr;
  TFidoMsgTextView* TextView = nullptr;

  explicit TFidoMsgFileWindow(std::string_view AFileName);
  void Done(bool Free) override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& E) override;
  // After FileName changed: the title, the text and the heads anew.
  void Reload();

 private:
  TScrollBar* Bar = nullptr;
  void MakeTextView();
  void MakeHeads(bool Relabelled);
  void MoveTo(const String& Name);
};

// F2: the message appended to a file.
void SaveMsgFile(TFidoMsgFileWindow& W);
// The head line of a saved message: its file's name over 17 blanks
// between box lines, 75 characters.
String SavedMsgHeadLine(std::string_view FileName);

// The shell's route for a .MSG file: true when it was shown.
bool OpenMsgFile(std::string_view FileName);

}  // namespace qor::viewers
