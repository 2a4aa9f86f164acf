/*
 * Edits working copies of the palette in use, Pal and ExtPal, and writes them back to PaletteSets
 * only when the dialog is not cancelled. EditPalette drives this: it loads the dialog from the
 * resources, fills it through SetData, runs it and stores the result. The display holds a pointer
 * to one byte inside the copies, so RefreshWorking must give it a new one whenever they are
 * replaced. Changing the palette kind or the defaults box works on the sets themselves, through
 * ResetPalette, and then refreshes the copies.
 */
#include "ui/colours/colordialog.h"

#include <algorithm>

#include "core/streams.h"
#include "ui/colours/colorviews.h"
#include "ui/colours/palettefiles.h"
#include "ui/colours/screenpalette.h"
#include "ui/controls/clusters.h"
#include "ui/controls/labels.h"
#include "ui/resources/resources.h"
#include "ui/screen/screen.h"
#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {

namespace {

// The commands that need settable colour registers.
TCommandBits VgaCommands() {
  TCommandBits bits;
  bits.Add(static_cast<uint8_t>(cmScreenPalette));
  return bits;
}

// The screen palette's commands are on only where the colour registers
// can be set; before the controls come, so that its button follows.
void FollowColorRegisters() {
  if (CanChangePalette()) EnableCommands(VgaCommands());
  else DisableCommands(VgaCommands());
  Framework.CommandSetChanged = true;
}

// A palette changed: every view shows its colours at once, also those in
// buffered groups.
void RedrawApplication() {
  if (Framework.Application) Framework.Application->RedrawAll();
}

// The cast gives null for a view that is absent or of another type, which is why the controls are
// tested before use.
template <class T>
void ReadControl(TDialog& D, TStream& S, T*& P) {
  P = dynamic_cast<T*>(D.GetSubViewPtr(S));
}

// Cuts or zero-fills to exactly kExtPaletteSize bytes; WorkingByte and Store count on that length.
std::string ExtWorkingCopy(const std::string& Ext) {
  std::string e = Ext.substr(0, kExtPaletteSize);
  e.resize(kExtPaletteSize, '\0');
  return e;
}

String MainWorkingCopy(const String& Main) {
  String p = Main;
  p.resize(kMainPaletteSize, '?');
  return p;
}

}  // namespace

TColorDialog::TColorDialog(const TRect& Bounds, std::string_view ATitle)
    : TDialog(Bounds, ATitle),
      Pal(MainWorkingCopy(DefaultMainPalette(pkColor))),
      ExtPal(ExtWorkingCopy(DefaultExtPalette(pkColor))) {
  FollowColorRegisters();
  // All three kinds are kept, as the user may switch between them and ResetPalette then needs the
  // saved set of the new kind.
  for (int k = 0; k < 3; ++k) SavedMain[k] = PaletteSets.Main[k], SavedExt[k] = PaletteSets.Ext[k];
}

TColorDialog::TColorDialog(LoadTag) : TDialog(kLoadTag) {}

void TColorDialog::Load(TStream& S) {
  FollowColorRegisters();
  TDialog::Load(S);
  // The controls must be read in the order Store writes them.
  ReadControl(*this, S, Display);
  ReadControl(*this, S, Groups);
  ReadControl(*this, S, Items);
  ReadControl(*this, S, ForLabel);
  ReadControl(*this, S, ForSel);
  ReadControl(*this, S, BakLabel);
  ReadControl(*this, S, BakSel);
  ReadControl(*this, S, MonoLabel);
  ReadControl(*this, S, MonoSel);
  ReadControl(*this, S, DefaultsBox);
  ReadControl(*this, S, BlinkBox);
  Pal = MainWorkingCopy(S.ReadString());
  ExtPal.assign(kExtPaletteSize, '\0');
  S.Read(ExtPal.data(), ExtPal.size());
  for (int k = 0; k < 3; ++k) SavedMain[k] = PaletteSets.Main[k], SavedExt[k] = PaletteSets.Ext[k];
  // GetEvent acts on any difference between a box and its setting, so both boxes start out equal
  // to theirs; otherwise the first event would already switch something.
  ResetToDefault = 0;
  if (DefaultsBox) DefaultsBox->Value = 0;
  if (BlinkBox) BlinkBox->Value = CurrentBlink ? 1 : 0;
}

void TColorDialog::Store(TStream& S) {
  TDialog::Store(S);
  for (TView* v : std::initializer_list<TView*>{Display, Groups, Items, ForLabel, ForSel, BakLabel, BakSel, MonoLabel,
                                                MonoSel, DefaultsBox, BlinkBox})
    PutSubViewPtr(S, v);
  // The main palette goes out as a string, the extended one as raw bytes without a length, so Load
  // has to read the same fixed size.
  S.WriteString(Pal.view());
  const std::string ext = ExtWorkingCopy(ExtPal);
  S.Write(ext.data(), ext.size());
}

uint32_t TColorDialog::DataSize() { return sizeof(TColorDialogRec); }

void TColorDialog::GetData(void* Rec) {
  static_cast<TColorDialogRec*>(Rec)->Palette = Pal;
  SavePosition();
}

void TColorDialog::SetData(const void* Rec) {
  Pal = MainWorkingCopy(static_cast<const TColorDialogRec*>(Rec)->Palette);
  RestorePosition();
  // This ends in RefreshWorking, which takes both copies from the palette in use, the same one
  // EditPalette puts in the record.
  UpdateControls(this);
}

// The block holds the focused group, the number of groups, then one item index for each group, a
// byte apiece: 3 groups take 5 bytes. Only GetData calls this, so a cancelled dialog leaves the
// remembered position as it was.
void TColorDialog::SavePosition() {
  if (!Groups) return;
  const auto n = static_cast<int32_t>(std::min<std::size_t>(Groups->GroupCount(), kMaxIndexedGroups));
  std::string block(static_cast<std::size_t>(n) + 2, '\0');
  block[0] = static_cast<char>(std::clamp(Groups->Focused, 0, 255));
  block[1] = static_cast<char>(n);
  for (int32_t i = 0; i < n; ++i)
    block[static_cast<std::size_t>(i) + 2] = static_cast<char>(std::clamp(Groups->Group(i)->Index, 0, 255));
  ColourState.ColorIndexes = block;
}

void TColorDialog::RestorePosition() {
  if (!Groups) return;
  const auto n = static_cast<int32_t>(std::min<std::size_t>(Groups->GroupCount(), kMaxIndexedGroups));
  std::string& block = ColourState.ColorIndexes;
  // A block made for another number of groups is dropped, and everything starts at 0. The cast to
  // unsigned makes counts above 127 compare correctly.
  if (block.size() < static_cast<std::size_t>(n) + 2 || static_cast<uint8_t>(block[1]) != n) {
    block.assign(static_cast<std::size_t>(n) + 2, '\0');
    block[1] = static_cast<char>(n);
  }
  for (int32_t i = 0; i < n; ++i) Groups->Group(i)->Index = static_cast<uint8_t>(block[static_cast<std::size_t>(i) + 2]);
  Groups->FocusItemNum(static_cast<uint8_t>(block[0]));
}

// Maps a 1-based colour index to its byte: 1 is the first of Pal, kExtPaletteBase + 1 the first of
// ExtPal, and an index outside both ranges gives null. The pointer holds only until the copy is
// assigned again.
uint8_t* TColorDialog::WorkingByte(int32_t Index) {
  if (Index >= 1 && Index <= static_cast<int32_t>(kMainPaletteSize))
    return reinterpret_cast<uint8_t*>(Pal.data()) + (Index - 1);
  if (Index > kExtPaletteBase && Index <= kExtPaletteBase + static_cast<int32_t>(kExtPaletteSize))
    return reinterpret_cast<uint8_t*>(ExtPal.data()) + (Index - kExtPaletteBase - 1);
  return nullptr;
}

void TColorDialog::RefreshWorking() {
  Pal = MainWorkingCopy(AppPalette());
  ExtPal = ExtWorkingCopy(AppExtPalette());
  if (Display) Display->SetColor(WorkingByte(Display->Index), Display->Index);
}

// The two check boxes are polled here, before each event is fetched, so a click takes effect
// without a message from them.
void TColorDialog::GetEvent(TEvent& E) {
  if (BlinkBox && ((BlinkBox->Value & 1) != 0) != CurrentBlink) {
    CurrentBlink = !CurrentBlink;
    SetBlink(CurrentBlink);
    UiSeams.Shell.MarkConfigChanged();
  }
  if (DefaultsBox && ((DefaultsBox->Value & 1) != 0) != (ResetToDefault != 0)) {
    // Flipped first, because ResetPalette reads it to choose between the defaults and the saved
    // set.
    ResetToDefault = !ResetToDefault;
    ResetPalette(this);
    RefreshWorking();
    RedrawApplication();
  }
  TDialog::GetEvent(E);
}

void TColorDialog::HandleEvent(TEvent& E) {
  TDialog::HandleEvent(E);
  if (E.What != evBroadcast) return;
  switch (E.Message.Command) {
    case cmNewColorItem:
      if (Groups) GroupIndex = Groups->Focused;
      break;
    case cmPaletteColor:
    case cmPaletteBlackWhite:
    case cmPaletteMono: {
      const uint32_t c = E.Message.Command;
      // The kind is set before the calls below, since both ResetPalette and UpdateControls go by
      // it.
      PaletteSets.Kind = c == cmPaletteColor ? pkColor : c == cmPaletteBlackWhite ? pkBlackWhite : pkMonochrome;
      if (PaletteSets.Kind == pkMonochrome) UiSettings.InterfaceOptions |= kMonoInterface;
      else UiSettings.InterfaceOptions &= ~kMonoInterface;
      ResetPalette(this);
      UpdateControls(this);
      break;
    }
    case cmScreenPalette:
      EditScreenPalette();
      break;
    case cmNewColorIndex:
      if (Display) {
        const auto index = static_cast<int32_t>(E.Message.InfoLong);
        Display->SetColor(WorkingByte(index), index);
      }
      break;
    case cmColorsRefresh:
      RefreshWorking();
      break;
    default:
      break;
  }
}

// Puts back only the set of the current kind. A kind out of range counts as colour, which keeps k
// inside the three saved slots.
void ResetPalette(TColorDialog* Dialog) {
  const uint8_t k = PaletteSets.Kind <= pkMonochrome ? PaletteSets.Kind : uint8_t{pkColor};
  if (Dialog->ResetToDefault) {
    MainPalette(k) = DefaultMainPalette(k);
    ExtPalette(k) = DefaultExtPalette(k);
  } else {
    MainPalette(k) = Dialog->SavedMain[k];
    ExtPalette(k) = Dialog->SavedExt[k];
  }
}

// Monochrome swaps the foreground and background selectors for the single mono one.
void UpdateControls(TColorDialog* Dialog) {
  const bool mono = PaletteSets.Kind == pkMonochrome;
  for (TView* v : std::initializer_list<TView*>{Dialog->ForSel, Dialog->BakSel, Dialog->ForLabel, Dialog->BakLabel})
    if (v) mono ? v->Hide() : v->Show();
  for (TView* v : std::initializer_list<TView*>{Dialog->MonoSel, Dialog->MonoLabel})
    if (v) mono ? v->Show() : v->Hide();
  Dialog->RefreshWorking();
}

void EditPalette() {
  TBaseObject* o = LoadResourceObject(kColorDialog);
  auto* loaded = dynamic_cast<TColorDialog*>(o);
  if (!loaded) {
    FreeObject(o);
    return;
  }
  // From here on only the returned view counts; null ends the edit.
  auto* d = dynamic_cast<TColorDialog*>(UiSeams.Shell.VerifyNewView(loaded));
  if (!d) return;
  TColorDialogRec rec;
  rec.Palette = AppPalette();
  d->SetData(&rec);
  TGroup* host = Framework.Desktop ? Framework.Desktop : Framework.Application;
  if (host && host->ExecView(d) != cmCancel) {
    d->GetData(&rec);
    // Read after the dialog has run, because the user may have changed the kind in it.
    const uint8_t k = PaletteSets.Kind;
    MainPalette(k) = MainWorkingCopy(rec.Palette);
    std::string& ext = ExtPalette(k);
    // Padding first lets the replace overwrite exactly the first kExtPaletteSize bytes; whatever a
    // longer string holds beyond them stays.
    if (ext.size() < kExtPaletteSize) ext.resize(kExtPaletteSize, '\0');
    ext.replace(0, kExtPaletteSize, d->ExtPal);
    UiSeams.Shell.MarkConfigChanged();
  }
  FreeObject(d);
  // Reached after a cancel too, so the screen is redrawn however the dialog was closed.
  RedrawApplication();
  SetScreenPalette(VgaPalette);
}

}  // namespace qor
