// The hex viewer's commands: saving and dropping the patches, the byte
// operations and their operand, assembling, going to a position, the
// address base, the layouts, the value at the cursor, the line ends, the
// list of changes, the internal clipboard, the screen as a text file and
// the executable header report.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>

#include "core/arrays.h"
#include "core/boxhooks.h"
#include "core/codepage.h"
#include "core/collect.h"
#include "core/memory.h"
#include "core/numfmt.h"
#include "core/streams.h"
#include "core/strings.h"
#include "panels/clipboard.h"
#include "platform/keycodes.h"
#include "shell/app/app.h"
#include "ui/controls/listbox.h"
#include "ui/menus/menuboxes.h"
#include "ui/menus/menus.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"
#include "ui/screen/screen.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "viewers/exe/exeinfo.h"
#include "viewers/exe/exereport.h"
#include "viewers/exe/petables.h"
#include "viewers/hex/hexdialogs.h"
#include "viewers/hex/hexviewer.h"
#include "x86/assemble.h"

namespace qor {

namespace {

constexpr int32_t kTooLargeText = 1089;
constexpr int32_t kCannotCreateText = 1092;
constexpr uint16_t hcLineEndMenu = 8004;

// A list box over the pending patches, which it shows and does not own.
class TPatchListBox : public TListBox {
 public:
  using TListBox::TListBox;
  void Done(bool Free) override {
    // The collection belongs to the viewer, so the box lets go of it before the base class's Done
    // runs.
    List = nullptr;
    TListBox::Done(Free);
  }
  String GetText(int32_t Item, int32_t MaxLen) override {
    const auto* p = List ? static_cast<const TBytePatch*>(List->At(Item)) : nullptr;
    if (!p) return String();
    std::string s = HexComp(p->Pos).str() + " \xB3 " + HexByte(p->OldByte).str() + " \xB3 " + HexByte(p->NewByte).str();
    // The row is cut by bytes; a negative MaxLen counts as zero and gives an empty string.
    return String(std::string_view(s).substr(0, static_cast<std::size_t>(std::max(MaxLen, 0))));
  }
};

// The dialog's list box becomes a TPatchListBox over the same list.
void UsePatchListBox(TView* Dialog) {
  auto* d = dynamic_cast<TGroup*>(Dialog);
  if (!d) return;
  auto* old = static_cast<TListBox*>(d->FirstThat([](TView* V) { return dynamic_cast<TListBox*>(V) != nullptr; }));
  if (!old) return;
  auto* box = new TPatchListBox(old->GetBounds(), 1, old->VScrollBar);
  box->Options = old->Options;
  box->GrowMode = old->GrowMode;
  TCollection* list = old->List;
  const int32_t focused = old->Focused;
  // The old box must give up the list before it is freed, because the new box is about to show the
  // same collection. Inserting the new box in front of the old one first gives it the same place
  // in the dialog's order.
  old->List = nullptr;
  d->InsertBefore(box, old);
  d->Delete(old);
  FreeObject(old);
  box->NewList(list);
  // An empty list has no row to focus. Otherwise the old focus is kept, limited to the rows that
  // exist.
  if (box->Range > 0) box->FocusItem(std::clamp(focused, 0, box->Range - 1));
  box->Select();
}

// The header report's side in the viewer: the header bytes read with the
// patches applied, moves through the viewer, edits as patches.
class THexReportHost : public viewers::TExeReportHost {
 public:
  explicit THexReportHost(THexViewer& V) : V_(V) {}
  int64_t FileSize() override { return V_.FileSize; }
  std::span<uint8_t> HeaderBytes(int64_t Offset) override {
    // The returned span points into Bytes_, so the next call overwrites what an earlier one handed
    // out. It is shorter than the buffer when fewer bytes could be read, and empty when ReadBlock
    // answers zero or less.
    Bytes_.assign(kHexBufferSize, 0);
    const int32_t n = V_.ReadBlock(Offset, kHexBufferSize, Bytes_.data());
    return std::span<uint8_t>(Bytes_.data(), static_cast<std::size_t>(std::max(n, 0)));
  }
  TStream& FileStream() override { return *V_.Stream; }
  void MoveTo(int64_t Offset) override { V_.SetPosition(Offset, false); }
  void HeaderEdited(const std::vector<viewers::TExeByteChange>& Changes) override {
    // Changes are addressed by file offset, so they may lie outside the part on display; a single
    // refill after the last one brings the buffer up to date.
    for (const viewers::TExeByteChange& c : Changes) V_.ChangeFileByte(c.Offset, c.Old, c.New);
    V_.FillBuffer();
  }
  void Redraw() override {
    V_.Relayout();
    V_.Refresh();
  }

 private:
  THexViewer& V_;
  std::vector<uint8_t> Bytes_;
};

}  // namespace

uint32_t HexRunDialogDefault(int32_t Number, void* Record) { return ExecResourceDialog(Number, Record); }

// Accepts leading blanks, a sign, an optional $ for hexadecimal, digits, and one closing unit
// letter in either case. The sign must come before the $: "-$10" gives -16, while "$-10" has no
// digit after the $ and fails. Value is left untouched on failure.
bool HexParseNumber(std::string_view S, int64_t& Value) {
  std::size_t i = 0;
  while (i < S.size() && (S[i] == ' ' || S[i] == '\t')) ++i;
  const bool negative = i < S.size() && S[i] == '-';
  if (negative || (i < S.size() && S[i] == '+')) ++i;
  bool hex = false;
  if (i < S.size() && S[i] == '$') {
    hex = true;
    ++i;
  }
  uint64_t v = 0;
  std::size_t digits = 0;
  for (; i < S.size(); ++i, ++digits) {
    const char c = S[i];
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) break;
    const uint64_t base = hex ? 16 : 10;
    // Tests for overflow before multiplying, so v stays within INT64_MAX and the negation at the
    // end cannot overflow.
    if (v > (uint64_t{INT64_MAX} - static_cast<uint64_t>(d)) / base) return false;
    v = v * base + static_cast<uint64_t>(d);
  }
  if (digits == 0) return false;
  while (i < S.size() && S[i] == ' ') ++i;
  if (i < S.size()) {
    static constexpr std::string_view kUnits = "KMGT";
    // Clearing bit 0x20 turns a small letter into its capital. The letter's index sets how often
    // 1024 is multiplied in: "2M" finds index 1, runs the loop twice and gives 2097152. Anything
    // after the unit makes the number invalid.
    const std::size_t u = kUnits.find(static_cast<char>(S[i] & ~0x20));
    if (u == std::string_view::npos || i + 1 != S.size()) return false;
    for (std::size_t k = 0; k <= u; ++k) {
      if (v > uint64_t{INT64_MAX} / 1024) return false;
      v *= 1024;
    }
  }
  Value = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
  return true;
}

void THexViewer::HandleCommand(TEvent& Event) {
  const uint32_t cmd = Event.Message.Command;
  const bool txt = Mode == hmTxt;
  // The cursor's place as an index into Buffer: the start of its row plus the cursor's offset in
  // that row. Before any rows are laid out it is 0.
  const int32_t offset = Rows.empty() ? 0 : Rows[static_cast<std::size_t>(CursorRow)].Offset + CursorOffset();
  // A case that ends in break reaches the Refresh at the bottom, while one that returns skips it.
  switch (cmd) {
    case cmQuit:
    case cmClose:
      // Clearing the event is what stops the close, and this happens only if SaveChanges(true)
      // answers true. With no patches the event passes on untouched.
      if (HasPatches() && SaveChanges(true)) ClearEvent(Event);
      return;
    case cmScrollBarChanged:
    case cmHexGoTo:
      SetPosition(Event.Message.InfoLong, false);
      break;
    case cmHexSave:
      if (!HasPatches()) return;
      SaveChanges(false);
      FillBuffer();
      Relayout();
      break;
    case cmHexUndoAll:
      DropPatches();
      // The refill has to follow the dropping, so that the buffer is read without the patches
      // before the rows are laid out again.
      FillBuffer();
      Relayout();
      break;
    case cmHexOperand:
      if (txt) return;
      {
        THexOperandRec rec{ByteOperandText};
        if (HexRunDialog(kHexOperandDialog, &rec) == cmCancel) break;
        ByteOperandText = rec.Text;
        // Only the low byte of the parsed value is kept, so 300 becomes 44.
        ByteOperand = static_cast<uint8_t>(StrToSize(ByteOperandText.view()));
      }
      break;
    case cmHexNotOperand:
      ByteOperand = static_cast<uint8_t>(~ByteOperand);
      break;
    case cmHexNegateOperand:
      // Negation wraps within a byte: 1 becomes 255, and 0 stays 0.
      ByteOperand = static_cast<uint8_t>(-ByteOperand);
      break;
    case cmHexRandomOperand: {
      std::mt19937 random(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
      ByteOperand = static_cast<uint8_t>(random() & 0xFF);
      break;
    }
    case cmHexAnd:
    case cmHexOr:
    case cmHexXor:
    case cmHexSetOperand:
    case cmHexNot:
    case cmHexNop:
    case cmHexIncrement:
    case cmHexDecrement:
    case cmHexAdd:
    case cmHexSubtract: {
      // Byte operations need edit mode and a cursor on a byte that is really in the buffer; at the
      // end of the data there is nothing to change.
      if (txt || !EditMode || offset >= BufSize) return;
      const uint8_t v = Buffer[static_cast<std::size_t>(offset)], o = ByteOperand;
      uint8_t n = v;
      switch (cmd) {
        case cmHexAnd: n = v & o; break;
        case cmHexOr: n = v | o; break;
        case cmHexXor: n = v ^ o; break;
        case cmHexSetOperand: n = o; break;
        case cmHexNot: n = static_cast<uint8_t>(~v); break;
        // 0x90 is the one-byte x86 NOP instruction.
        case cmHexNop: n = 0x90; break;
        case cmHexIncrement: n = static_cast<uint8_t>(v + 1); break;
        case cmHexDecrement: n = static_cast<uint8_t>(v - 1); break;
        case cmHexAdd: n = static_cast<uint8_t>(v + o); break;
        default: n = static_cast<uint8_t>(v - o); break;
      }
      // The arithmetic above wraps within a byte, so incrementing 0xFF stores 0. The cursor is put
      // back on the changed byte after the new layout, then a simulated Right key moves it on, so
      // repeating the command works through successive bytes.
      ChangeByte(offset, n);
      Relayout();
      SetCursorOffset(offset);
      HandleKey(os::kbRight);
      break;
    }
    case cmHexAssemble:
      if (!txt && EditMode) Assemble();
      else if (!txt) return;
      break;
    case cmHexGoToDialog:
      if (txt) return;
      GoToDialog();
      break;
    case cmHexAddressBase:
      if (txt) return;
      {
        THexAddressBaseRec rec{AddressBaseText};
        if (HexRunDialog(kHexAddressBaseDialog, &rec) != cmOK) break;
        std::string t(rec.Text.view());
        // Both common hexadecimal spellings are rewritten to the $ form that HexParseNumber knows:
        // "401000h" and "0x401000" each become "$401000". The rewritten text is also what the
        // dialog shows next time.
        if (!t.empty() && (t.back() == 'H' || t.back() == 'h')) {
          t.pop_back();
          t.insert(0, "$");
        } else if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
          t.replace(0, 2, "$");
        }
        AddressBaseText = std::string_view(t).substr(0, 18);
        int64_t base = 0;
        // HexParseNumber refuses values above INT64_MAX, such as $FFFFFFFF80000000; those and
        // other texts it cannot read go to StrToSize instead.
        AddressBase = HexParseNumber(AddressBaseText.view(), base) ? base : StrToSize(AddressBaseText.view());
        Relayout();
      }
      break;
    case cmHexLayout:
      if (Mode == hmAsm) return;
      LayoutDialog();
      break;
    case cmHexValue:
      ValueDialog();
      break;
    case cmHexLineEndMenu:
      LineEndMenu();
      Relayout();
      break;
    case cmXlatChooseFile:
      Xlat->ChooseFile();
      break;
    case cmXlatNextFile:
      Xlat->NextFile();
      break;
    case cmXlatMenu:
      Xlat->Menu();
      break;
    case cmXlatNextCodePage:
      Xlat->NextCodePage(EditorUsedCodePages);
      break;
    case cmHexExeReport:
      if (ExeInfo) {
        THexReportHost host(*this);
        viewers::RunExeReport(*ExeInfo, host);
        // The report may have turned header edits into patches, so the rows are laid out again
        // once it closes.
        Relayout();
      }
      break;
    case cmHexVirtualAddresses:
      VirtualAddresses ^= 1;
      if (VirtualAddresses) ReadHeaderBuffer();
      break;
    case cmHexGoToRva:
      if (!ExeInfo) return;
      ReadHeaderBuffer();
      // The conversion works from HeaderBuffer, which is therefore read afresh just before it.
      SetPosition(viewers::ExeRvaToFileOffset(*ExeInfo, HeaderBuffer, viewers::hlInner, Event.Message.InfoLong), false);
      break;
    default:
      // Remaining commands are offered to the search handler first and to the file handler only if
      // that declines. One that neither takes leaves without a redraw.
      if (!HandleSearchCommand(cmd) && !HandleFileCommand(cmd)) return;
      break;
  }
  Refresh(Event);
}

void THexViewer::Assemble() {
  TAssemblerRec& rec = Framework.AssemblerRec;
  if (HexRunDialog(kHexAssembleDialog, &rec) != cmOK) return;
  const uint8_t mode = rec.Mode == 0 ? 16 : rec.Mode == 1 ? 32 : 64;
  const int64_t at = CursorFilePos();
  if (!AssembleLine(mode, static_cast<uint32_t>(at), rec.Text.view())) {
    std::string message(AsmMessage.view());
    if (!message.empty()) message[0] = UpCaseChar(message[0]);
    ShowMessageBox("\x03" + message + ".", {}, kErrorOK);
    return;
  }
  // The code overwrites bytes and never lengthens the file: a 5-byte instruction placed where 3
  // bytes remain changes just those 3. The bytes now present are read first because ChangeFileByte
  // wants the old value beside the new one.
  const auto n = static_cast<int32_t>(std::min<uint32_t>(AsmCount, 255));
  uint8_t present[256];
  const int32_t got = ReadBlock(at, 256, present);
  for (int32_t i = 0; i < std::min(n, got); ++i)
    ChangeFileByte(at + i, present[i], AsmCode[i]);
  FillBuffer();
  Relayout();
  // The file position is turned into a buffer offset only now, with the BufFilePos that holds
  // after the refill.
  SetCursorOffset(static_cast<int32_t>(at - BufFilePos));
}

void THexViewer::GoToDialog() {
  if (HexRunDialog(kHexGoToDialog, &HexGoToRec) != cmOK) return;
  std::string t(HexGoToRec.Text.view());
  // A leading dot marks a virtual address, which counts only for origin 0 and when executable
  // information is available. The dot goes before the H suffix is handled, so ".401000h" ends up
  // as "$401000".
  const bool virt = !t.empty() && t[0] == '.';
  if (virt) t.erase(0, 1);
  if (!t.empty() && (t.back() == 'H' || t.back() == 'h')) {
    t.pop_back();
    t.insert(0, "$");
  }
  int64_t value = 0;
  if (!HexParseNumber(t, value)) return;
  switch (HexGoToRec.Origin) {
    case 0:
      if (virt && ExeInfo) {
        ReadHeaderBuffer();
        const int64_t first = viewers::ExeRvaToFileOffset(*ExeInfo, HeaderBuffer, viewers::hlInner, value);
        const int64_t base = viewers::ExeImageBase(*ExeInfo);
        // The number is first tried as an address relative to the image base. If the conversion
        // hands it back unchanged and it is not below the base, it is tried as an absolute one:
        // with a base of 0x400000, 0x401000 is looked up again as 0x1000.
        value = first == value && base <= value
                    ? viewers::ExeRvaToFileOffset(*ExeInfo, HeaderBuffer, viewers::hlInner, value - base)
                    : first;
      }
      break;
    // Origin 1 counts from the cursor and origin 2 from the file's end, where -16 means sixteen
    // bytes before it. Any other origin is a percentage: 50 in a file of 2000 bytes gives 1000. A
    // positive percentage whose product would exceed INT64_MAX yields -1.
    case 1: value += CursorFilePos(); break;
    case 2: value += FileSize; break;
    default: value = FileSize > 0 && value > INT64_MAX / FileSize ? -1 : value * FileSize / 100; break;
  }
  SetPosition(value, false);
}

void THexViewer::LayoutDialog() {
  if (Mode == hmTxt) {
    THexTextLayoutRec rec{TextLayout, VideoLineWidth};
    if (HexRunDialog(kHexTextLayoutDialog, &rec) == cmCancel) return;
    TextLayout = std::clamp(rec.Layout, 0, 2);
    VideoLineWidth = static_cast<uint16_t>(std::clamp(rec.LineWidth, 2, 255));
    // Any layout but the first makes the view read-only; going back to 0 restores the state the
    // file was opened with. The grouping branch does the same, and edit mode is switched off after
    // either.
    ReadOnly = TextLayout != 0 ? 1 : OpenedReadOnly;
  } else {
    THexGroupingRec rec{Grouping};
    if (HexRunDialog(kHexGroupingDialog, &rec) == cmCancel) return;
    Grouping = std::clamp(rec.Grouping, 0, 4);
    ReadOnly = Grouping != 0 ? 1 : OpenedReadOnly;
    SetLayout();
  }
  EditMode = 0;
  Relayout();
}

void THexViewer::ValueDialog() {
  uint8_t b[32] = {};
  const int32_t n = ReadBlock(CursorFilePos(), 32, b);
  String texts[12];
  // Fills one unsigned slot and its signed partner six places further on. Both show a question
  // mark when the file has fewer bytes left than the value needs.
  auto put = [&](int Slot, int Bytes) {
    if (n < Bytes) {
      texts[Slot] = texts[Slot + 6] = "?";
      return;
    }
    uint64_t u = 0;
    // Goes from the highest byte down, since the value is stored least significant byte first: 34
    // 12 gives 0x1234, or 4660.
    for (int i = Bytes; i-- > 0;) u = (u << 8) | b[i];
    int64_t s = static_cast<int64_t>(u);
    // Extends the sign bit through the upper bytes, so a single FF reads 255 unsigned and -1
    // signed. Eight-byte values are left out because they already fill the word, and shifting by
    // 64 bits is undefined.
    if (Bytes < 8 && (u >> (8 * Bytes - 1)) & 1) s = static_cast<int64_t>(u | (~uint64_t{0} << (8 * Bytes)));
    texts[Slot] = std::to_string(u);
    texts[Slot + 6] = std::to_string(s);
  };
  put(0, 1);
  put(1, 2);
  put(2, 4);
  put(3, 8);
  for (int i : {4, 5, 10, 11}) texts[i] = "?";
  THexValueRec rec;
  // The record gets the addresses of the local texts, so they must outlive the dialog.
  for (int i = 0; i < 12; ++i) rec.Values[i] = ParamSlot::Text(&texts[i]);
  HexRunDialog(kHexValueDialog, &rec);
}

void THexViewer::LineEndMenu() {
  static constexpr const char* kItems[] = {"~C~rLf", "C~r~", "~L~f", "L~f~Cr", "~M~ixed", "~N~ULL"};
  TMenuItem* items = nullptr;
  TMenuItem* chosen = nullptr;
  // Each item is linked in front of those made before it, so counting down leaves the menu in the
  // order of kItems. An entry's index is both its command offset and its LineEndMode value, so the
  // entries must not be reordered on their own.
  for (int i = 5; i >= 0; --i) {
    items = NewItem(kItems[i], {}, 0, cmHexLineEndFirst + static_cast<uint32_t>(i), hcLineEndMenu, items);
    if (i == LineEndMode) chosen = items;
  }
  TMenu* menu = NewMenu(items);
  menu->Default = chosen;
  auto* box = new TMenuBox(TRect(1, 1, 20, 8), menu, nullptr, "Line Feed");
  box->Options |= ofCentered;
  box->HelpCtx = hcLineEndMenu;
  const uint32_t c = Framework.Desktop ? Framework.Desktop->ExecView(box) : cmCancel;
  FreeObject(box);
  DisposeMenu(menu);
  // Cancelling returns a command outside this range and keeps the current mode.
  if (c >= cmHexLineEndFirst && c <= cmHexLineEndFirst + static_cast<uint32_t>(leNul)) LineEndMode = static_cast<int32_t>(c - cmHexLineEndFirst);
}

void THexViewer::ListChanges() {
  TListBoxRec rec{Patches, 0};
  // The hook swaps in the patch list box while the dialog is being set up. It is removed straight
  // afterwards so that later dialogs keep their own list boxes.
  SetDialogSetupHook(UsePatchListBox);
  const uint32_t ended = HexRunDialog(kHexChangesDialog, &rec);
  SetDialogSetupHook(nullptr);
  // The focus is checked against the list before use, since an empty list has no patch to go to.
  if (ended == cmYes && rec.Focused >= 0 && rec.Focused < Patches->Count)
    SetPosition(Patches->PatchAt(rec.Focused)->Pos, false);
}

void THexViewer::CopyBlock() {
  if (Mode == hmTxt || BlockState == 0 || BlockEnd <= BlockStart) return;
  // BlockEnd lies one past the last marked byte, so the difference is the size.
  const int64_t size = BlockEnd - BlockStart;
  if (size > kHexBufferSize) {
    HexErrorBox(kTooLargeText);
    return;
  }
  if (MemAvail() <= size) {
    if (TShellApp* app = Application()) app->OutOfMemory();
    return;
  }
  std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
  const int32_t n = ReadBlock(BlockStart, static_cast<int32_t>(size), bytes.data());
  auto* list = new TStreamList;
  list->InsertBuf(bytes.data(), n, -1);
  // The previous clipboard is freed only after its successor has been filled, so a copy refused
  // above leaves it usable.
  FreeAndClear(InternalClipboard);
  InternalClipboard = list;
}

void THexViewer::Paste() {
  if (!EditMode || !InternalClipboard || InternalClipboard->Count == 0) return;
  // Only the clipboard's last entry is pasted, and at most 255 bytes of it.
  const std::string line = InternalClipboard->GetStr(InternalClipboard->Count - 1).substr(0, 255);
  const int64_t at = CursorFilePos();
  std::vector<uint8_t> present(kHexBufferSize);
  const int32_t n = ReadBlock(at, kHexBufferSize, present.data());
  // Pasting overwrites and never inserts: ten bytes pasted where four remain in the file change
  // four.
  const int32_t k = std::min<int32_t>(static_cast<int32_t>(line.size()), n);
  for (int32_t i = 0; i < k; ++i)
    ChangeFileByte(at + i, present[static_cast<std::size_t>(i)], static_cast<uint8_t>(line[static_cast<std::size_t>(i)]));
  FillBuffer();
  Relayout();
  SetCursorOffset(static_cast<int32_t>(at - BufFilePos));
}

void THexViewer::ScreenToFile() {
  if (HexRunDialog(kHexScreenFileDialog, &HexScreenFileRec) != cmOK) return;
  TPoint at;
  MakeGlobal(TPoint{0, 0}, at);
  std::string text;
  // The text is taken from the screen's own cells, so the mouse pointer is hidden while they are
  // read.
  HideMouse();
  for (int32_t y = 0; y < Size.Y; ++y) {
    for (int32_t x = 0; x < Size.X; ++x) {
      const int32_t sx = at.X + x, sy = at.Y + y;
      // Parts of the view that lie beyond the screen's edges are written as blanks, which keeps
      // every line at the view's full width.
      const TDrawCell c = ScreenBuffer && sx >= 0 && sy >= 0 && sx < ScreenWidth && sy < ScreenHeight
                              ? ScreenBuffer[static_cast<std::size_t>(sy) * ScreenWidth + static_cast<std::size_t>(sx)]
                              : TDrawCell{' '};
      char ch = static_cast<char>(c & 0xFF);
      // NUL, tab, line feed and carriage return can stand on the screen as glyphs, but in a text
      // file they would upset the columns or break the line.
      if (ch == 0 || ch == 9 || ch == 10 || ch == 13) ch = ' ';
      text += ch;
    }
    text += "\r\n";
  }
  ShowMouse();
  Local<TBufFileStream> f(HexScreenFileRec.FileName.view(), stCreate, 4096);
  if (f.Status == stOk) f.Write(text.data(), text.size());
  // Flushing pushes buffered data out while its failure can still be noticed, so the single check
  // below covers creating, writing and flushing.
  if (f.Status == stOk) f.Flush();
  if (f.Status != stOk) HexErrorBox(kCannotCreateText);
}

}  // namespace qor
