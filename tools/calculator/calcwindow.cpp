/*
 * Joins the calculator dialog's expression line to the two engines and to the view of results.
 * OpenCalculator loads the dialog, swaps its plain input line for a TCalcInputLine and adds a
 * TCalculator; from then on each key that reaches the line's base handler leads to Recalculate,
 * which evaluates the text and broadcasts a value or a failure that the result view keeps and
 * draws. Calc points at the open dialog and its controls, and TellEngines copies what they hold
 * into CalcWindowState, which must happen before evaluating or formatting.
 */
#include "tools/calculator/calcwindow.h"

#include <vector>

#include "calc/expr.h"
#include "calc/notation.h"
#include "calc/rpn.h"
#include "core/history.h"
#include "core/langtext.h"
#include "core/streams.h"
#include "core/strings.h"
#include "platform/keycodes.h"
#include "ui/controls/clusters.h"
#include "ui/controls/histories.h"
#include "ui/controls/labels.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"
#include "ui/views/application.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/windows/windows.h"

namespace qor::tools {

namespace {

constexpr int32_t kTitleText = 417;
constexpr uint32_t kHistory = 136;
constexpr uint16_t hcRpnCalculator = 8068;
constexpr uint8_t kNoGrowFlag = 0x20;
constexpr uint32_t kFramedOption = 0x08;
constexpr int32_t kResultLeft = 12, kResultTop = 6, kResultRows = 8;

// The open calculator and the controls it reads.
struct TCalculatorState {
  TDialog* Dialog = nullptr;
  TInputLine* BaseLine = nullptr;
  TCluster* Conversion = nullptr;
  bool JustProduced = false;
};
TCalculatorState Calc;

// The dialog's controls in the order of its layout.
std::vector<TView*> Controls(const TGroup& G) {
  std::vector<TView*> out;
  // Each view goes in at the front, which reverses the walk from First(); FindControls relies on
  // this order for "first" and "second".
  for (TView* v = G.First(); v; v = v->NextView()) out.insert(out.begin(), v);
  return out;
}

// The custom base, the mode and the conversion option, where the engines
// and the formatter read them.
void TellEngines(const TCalcInputLine* Line) {
  CalcWindowState.Open = Calc.Dialog != nullptr;
  // Without an expression line the mode last set stays.
  CalcWindowState.RpnMode = Line ? Line->Mode == 1 : CalcWindowState.RpnMode;
  if (Calc.BaseLine) CalcWindowState.CustomBase = Calc.BaseLine->Data;
  CalcWindowState.RoundToInteger = Calc.Conversion && Calc.Conversion->Value == 0;
}

TCalcInputLine* ExpressionLine() {
  // Null also while the link still points at the plain input line that the dialog was loaded with.
  return Calc.Dialog ? dynamic_cast<TCalcInputLine*>(Calc.Dialog->Links[0]) : nullptr;
}

// Finds the base line and the conversion option among D's controls: the
// first plain input line, the second cluster.
void FindControls(TDialog& D) {
  Calc.Dialog = &D;
  Calc.BaseLine = nullptr;
  Calc.Conversion = nullptr;
  int clusters = 0;
  for (TView* v : Controls(D)) {
    // A TCalcInputLine is a TInputLine too, so without the second cast the expression line itself
    // could be taken for the base line.
    if (auto* line = dynamic_cast<TInputLine*>(v); line && !dynamic_cast<TCalcInputLine*>(v) && !Calc.BaseLine)
      Calc.BaseLine = line;
    // The count goes up only when the cast succeeds, so other controls between the clusters do not
    // matter.
    if (auto* c = dynamic_cast<TCluster*>(v); c && ++clusters == 2) Calc.Conversion = c;
  }
}

// The dialog's expression line made a calculator line in its place: every
// reference to it (the labels', the dialog's link, its history button,
// the current view) moves to the new one.
TCalcInputLine* RemakeExpressionLine(TDialog& D) {
  auto* old = dynamic_cast<TInputLine*>(D.Links[0]);
  if (!old) return nullptr;
  // The stream carries the old line's fields over: Store writes them, Seek goes back to the start
  // and Load reads them into the new object.
  Owned<TMemoryStream> s(new TMemoryStream);
  old->Store(*s);
  s->Seek(0);
  auto* line = new TCalcInputLine(kLoadTag);
  line->Load(*s);
  if (s->Status != stOk) {
    // The new line is not in the dialog yet, so freeing it leaves the dialog as it was.
    FreeObject(line);
    return nullptr;
  }
  // The flags came along with the stored state, but the dialog has not made this line current;
  // Select() at the end does that.
  line->State &= ~(sfSelected | sfFocused);
  // Must be read while the old line is still in the dialog.
  const bool current = D.Current == old;
  D.InsertBefore(line, old);
  for (TView* v : Controls(D)) {
    if (auto* label = dynamic_cast<TLabel*>(v); label && label->Link == old) label->Link = line;
    if (auto* button = dynamic_cast<THistoryButton*>(v); button && button->Link == old) {
      button->Link = line;
      line->HistoryButton = button;
    }
  }
  D.Links[0] = line;
  // The old line goes only after the labels, the history button and the dialog's link have left
  // it, or they would point at a freed object.
  D.Delete(old);
  FreeObject(old);
  if (current) line->Select();
  return line;
}

}  // namespace

TDialog* CalculatorDialog() { return Calc.Dialog; }
bool CalcJustProduced() { return Calc.JustProduced; }

void ResetCalculatorState() {
  Calc = TCalculatorState();
  // Copied out first, because the next assignment wipes the whole state.
  const String base = CalcWindowState.CustomBase;
  CalcWindowState = TCalcWindowState();
  CalcWindowState.CustomBase = base;
}

// ---------------------------------------------------------------- results

TCalculator::TCalculator(const TRect& Bounds) : TView(Bounds) {
  // Values, failures and the cancel and copy requests reach this view as broadcasts, so it asks
  // for no keys or mouse events.
  EventMask = evBroadcast;
  Options |= kFramedOption;
}

TPalette TCalculator::GetPalette() { return TPalette(std::string_view("\x10", 1)); }

void TCalculator::Draw() {
  // The custom base may have been edited since the last drawing, and the formatter reads it from
  // CalcWindowState.
  TellEngines(ExpressionLine());
  const uint8_t colour = static_cast<uint8_t>(GetColor(1));
  for (int32_t y = 0; y < Size.Y; ++y) {
    TDrawBuffer b;
    MoveChar(b.Data(), ' ', colour, Size.X);
    if (Failed) {
      if (y == 2) {
        const std::string_view text = CalcErrorTexts[CalcErrorCode];
        // A text of 20 characters in 40 columns starts at column 10; one wider than the view
        // starts at 0 and is cut on the right.
        const int32_t x = std::max<int32_t>(0, (Size.X - static_cast<int32_t>(text.size())) / 2);
        MoveStr(b.Data() + x, text.substr(0, static_cast<std::size_t>(std::max(0, Size.X - x))), colour);
      }
    } else if (y < kResultRows) {
      const String shown = FormatCalcValue(Value, y, y == kDisplayCustomBase);
      std::string_view text = shown.view();
      const auto room = static_cast<std::size_t>(std::max(0, Size.X - 1));
      // Rows are right-aligned with the last column left free, and a long one loses its front:
      // with 30 columns there is room for 29, so 35 characters drop the first 6.
      if (text.size() > room) text.remove_prefix(text.size() - room);
      MoveStr(b.Data() + (static_cast<int32_t>(room) - static_cast<int32_t>(text.size())), text, colour);
    }
    WriteLine(0, y, Size.X, 1, b.Data());
  }
}

void TCalculator::HandleEvent(TEvent& E) {
  TView::HandleEvent(E);
  if (E.What != evBroadcast) return;
  switch (E.Message.Command) {
    case cmCalcShowValue:
      Failed = 0;
      // The value is copied because the pointer leads to a local variable of Recalculate.
      if (E.Message.InfoPtr) Value = *static_cast<const Extended*>(E.Message.InfoPtr);
      DrawView();
      break;
    case cmCalcShowFailure:
      Failed = 1;
      DrawView();
      break;
    case cmCancel: {
      TEvent close;
      close.What = evCommand;
      close.Message.Command = cmClose;
      // The cancel broadcast becomes a close command put in the event queue, instead of closing
      // the dialog from within its own view.
      PutEvent(close);
      ClearEvent(E);
      break;
    }
    case cmCalcCopyResult: {
      if (!Calc.Dialog) break;
      TCalculatorRec rec;
      Calc.Dialog->GetData(&rec);
      TellEngines(ExpressionLine());
      // The mask keeps the format within 0 to 7, the eight rows shown.
      String text = FormatCalcValue(Value, static_cast<int32_t>(rec.Format & 7), true);
      if (!text.empty() && Framework.Application)
        Message(Framework.Application, evCommand, cmClipboardPut, &text);
      break;
    }
    default:
      break;
  }
}

// ---------------------------------------------------------------- the line

void TCalcInputLine::Recalculate(bool Replace) {
  // Cleared first, so that every early return leaves it off; only a finished replacement sets it
  // again.
  Calc.JustProduced = false;
  // The owner serves while no dialog is registered in Calc.
  TDialog* dialog = Calc.Dialog ? Calc.Dialog : dynamic_cast<TDialog*>(Owner);
  if (!dialog) return;
  TellEngines(this);
  String text = Data;
  // Blanks separate operands in RPN, where "1 2 +" would otherwise become "12+", so they go only
  // in infix mode.
  if (Mode == 0) DelBlanksVar(text);
  Extended value = 0;
  // An empty line counts as zero, not as a failure.
  if (text.empty()) {
    Message(dialog, evBroadcast, cmCalcShowValue, &value);
    return;
  }
  // The infix engine reports failure through this global, so an old failure must be cleared; the
  // RPN engine returns its own.
  CalcFailed = false;
  bool failed = false;
  if (Mode == 1) {
    failed = RpnEvaluate(value, text.view());
  } else {
    value = CalcEvaluate(text.view());
    failed = CalcFailed;
  }
  if (failed) {
    Message(dialog, evBroadcast, cmCalcShowFailure, nullptr);
    return;
  }
  Message(dialog, evBroadcast, cmCalcShowValue, &value);
  if (!Replace) return;
  TCalculatorRec rec;
  dialog->GetData(&rec);
  String result = FormatCalcValue(value, static_cast<int32_t>(rec.Format & 7), true);
  DelBlanksVar(result);
  // The history gets the whole result, before the line cuts it to MaxLen.
  AddHistoryLine(result.view(), kHistory);
  Data = result.view().substr(0, static_cast<std::size_t>(MaxLen));
  TEvent end;
  end.What = evKeyDown;
  end.Key.KeyCode = os::kbEnd;
  // The End key goes straight to the base class to put the cursor behind the new text; this
  // class's own handler would recalculate once more.
  TInputLine::HandleEvent(end);
  // All of it selected, the cursor staying at its end, so that a key other
  // than a digit goes on after the result.
  const int32_t first = FirstPos;
  // Selecting may scroll the line, so the first visible position is put back afterwards.
  SelectAll(true);
  CurPos = SelEnd;
  FirstPos = first;
  DrawView();
  Calc.JustProduced = true;
}

void TCalcInputLine::HandleEvent(TEvent& E) {
  // After a result of 12, "5" replaces the selected text and gives 5, while "+" first drops the
  // selection and gives 12+.
  if (E.What == evKeyDown && Calc.JustProduced && !(E.Key.CharCode() >= '0' && E.Key.CharCode() <= '9'))
    SelEnd = SelStart;
  if (E.What == evKeyDown && E.Key.KeyCode == os::kbUp) {
    ClearEvent(E);
    return;
  }
  if (E.What == evBroadcast && E.Message.Command == cmClusterChanged && Calc.Conversion &&
      E.Message.InfoPtr == Calc.Conversion) {
    Recalculate(false);
    ClearEvent(E);
    return;
  }
  const bool key = E.What == evKeyDown;
  // Kept aside because the base class may clear the event while handling it.
  const uint32_t code = key ? E.Key.KeyCode : 0;
  TInputLine::HandleEvent(E);
  if (key) {
    Recalculate(false);
    if (code == os::kbEsc) {
      AddHistoryLine(Data.view(), kHistory);
      TEvent close;
      close.What = evCommand;
      close.Message.Command = cmClose;
      PutEvent(close);
      ClearEvent(E);
    }
    return;
  }
  // The dialog's evaluate button broadcasts the command.
  if ((E.What == evCommand || E.What == evBroadcast) && E.Message.Command == cmCalcEvaluate) {
    // The expression must enter the history before Recalculate(true) overwrites it with the
    // result.
    AddHistoryLine(Data.view(), kHistory);
    Recalculate(true);
    ClearEvent(E);
  } else if (E.What == evCommand && E.Message.Command == cmGetTitle && E.Message.InfoPtr) {
    *static_cast<String*>(E.Message.InfoPtr) = LangText(kTitleText);
  }
}

void TCalcInputLine::SetData(const void* Rec) {
  TInputLine::SetData(Rec);
  Recalculate(false);
}

void TCalcInputLine::Awaken() {
  TInputLine::Awaken();
  if (auto* d = dynamic_cast<TDialog*>(Owner)) {
    FindControls(*d);
    // The help context tells the mode after a reload, since OpenCalculator gives the RPN dialog
    // its own.
    Mode = d->HelpCtx == hcRpnCalculator ? 1 : 0;
  }
  EventMask |= evBroadcast;
  Recalculate(false);
}

// Only the line of the registered dialog, or one without an owner, lets go of the shared state.
// The custom base is saved first, as its control cannot be reached once Calc is cleared.
void TCalcInputLine::Done(bool Free) {
  if (Calc.Dialog && (Calc.Dialog == Owner || !Owner)) {
    if (Calc.BaseLine) CalcWindowState.CustomBase = Calc.BaseLine->Data;
    Calc = TCalculatorState();
    CalcWindowState.Open = false;
    CalcWindowState.RpnMode = false;
  }
  TInputLine::Done(Free);
}

// ---------------------------------------------------------------- opening

void OpenCalculator(bool RpnMode) {
  MaskFpuExceptions();
  if (Calc.Dialog) {
    // A second call brings the open dialog forward and leaves its mode alone, whichever one was
    // asked for.
    Calc.Dialog->Select();
    return;
  }
  if (!Framework.Desktop) return;
  auto* d = LoadResourceObjectOf<TDialog>(RpnMode ? kRpnCalculatorDialog : kCalculatorDialog);
  if (!d) return;
  d->Number = AllocWindowNumber();
  d->Flags &= static_cast<uint8_t>(~kNoGrowFlag);
  TCalcInputLine* line = RemakeExpressionLine(*d);
  if (!line) {
    // The desktop does not own the dialog yet, so it is freed here.
    FreeObject(d);
    return;
  }
  FindControls(*d);
  if (Calc.BaseLine) {
    // Cut to what the control can hold; TellEngines later reads the base back from this control.
    Calc.BaseLine->Data = CalcWindowState.CustomBase.view().substr(0, static_cast<std::size_t>(Calc.BaseLine->MaxLen));
    Calc.BaseLine->DrawView();
  }
  line->Mode = RpnMode ? 1 : 0;
  line->EventMask |= evBroadcast;
  if (auto* button = dynamic_cast<THistoryButton*>(line->HistoryButton)) {
    TRect r = button->GetBounds();
    r.Move(1, 0);
    button->Locate(r);
    button->Options |= kFramedOption;
  }
  auto* result = new TCalculator(TRect(kResultLeft, kResultTop, d->Size.X - 2, kResultTop + kResultRows));
  // The result view has to be in the dialog before the first Recalculate below, or it would miss
  // the broadcast value.
  d->Insert(result);
  if (RpnMode) {
    d->SetTitle(std::string("RPN ") + std::string(PStrView(d->Title)));
    d->HelpCtx = hcRpnCalculator;
  }
  CalcWindowState.Open = true;
  CalcWindowState.RpnMode = RpnMode;
  line->Recalculate(false);
  InsertWindow(d);
}

}  // namespace qor::tools
