// The resource files: every visible text comes by number from the language
// file, every status-line hint from the hint file, and most dialogs are
// stream objects read by number from the dialogs file. The three files of
// a language lie in the start-up directory (or the directory QORDLG
// names), english or russian by the active configuration set, with QORLNG
// put between name and extension; any of them may be packed.
//
// Dialogs file: the signature (47 bytes), the count (4 bytes, 180), one
// 4-byte offset per dialog counted from byte 47, then each dialog as a
// stream object. Language and hint files: the signature (48 or 45 bytes),
// then one string list (stream type 52) of 1252 or 447 texts.
//
// Every failure of these files is fatal: the reason goes into
// ErrorMessageText and the program stops with run-time error 219 (a dialog
// unreadable), 253 (wrong signature or count), 254 (unknown language or
// hint file format) or 255 (a file that cannot be opened or read).
//
// The state is ResourceState: ResetFramework and DoneResources close the
// files and empty the caches.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>

#include "core/objects.h"
#include "core/strtypes.h"

namespace qor {

class TCollection;
class TIdxResource;
class TStream;
class TStringList;
class TView;

// The open resource files and the text caches. Index 0 of the pairs is the
// language file, 1 the hint file.
struct TResourceState {
  TIdxResource* Dialogs = nullptr;  // owns its stream
  TStream* TextStreams[2] = {};
  TStringList* Texts[2] = {};
  // The 64 most recently used texts of each kind, the latest first.
  TCollection* Caches[2] = {};
  // The texts handed out by address, kept until their kind's cache is freed.
  std::map<int32_t, String> Pinned[2];
  ShortStr<8> LanguageName{"english"};
  // Prepares the next dialog that ExecResourceDialog runs; cleared by it.
  void (*DialogSetupHook)(TView* Dialog) = nullptr;
};
extern TResourceState ResourceState;

inline constexpr std::string_view kDialogsSignature{"Qorvanellis's Dos Tessaroth Dialogs file...\x1A\x3E\x01\x14", 47};
inline constexpr std::string_view kLanguageSignature{"Qorvanellis's Dos Tessaroth Language file...\x1A\x3E\x01\x14",
                                                     48};
inline constexpr std::string_view kHintsSignature{"Qorvanellis's Dos Tessaroth Hints file...\x1A\x3E\x01\x14", 45};
inline constexpr int32_t kDialogCount = 180;

// The kinds of text.
enum : int32_t { kLanguageTexts = 0, kHintTexts = 1 };

// The dialogs of a dialogs file, read by number.
class TIdxResource : public TBaseObject {
 public:
  TStream* Stream = nullptr;  // owned
  int32_t* Index = nullptr;   // Count offsets, counted from the end of the signature
  int32_t Count = 0;

  // Reads the signature, the count and the offsets of S (at its position
  // 0), which it then owns. A wrong signature or a count other than 180 is
  // fatal (253).
  explicit TIdxResource(TStream* S);
  void Done(bool Free) override;

  // Dialog Index with AfterLoad(true) done; nil when Index is not below
  // Count (or negative) or the object stored is nil. A stream error on the
  // way is fatal (219).
  TBaseObject* Get(int32_t Index);
  // The same, but an object stored as StoredType is made by Loader: a
  // descendant of that type the caller runs it as.
  TBaseObject* Get(int32_t Index, int32_t StoredType, TBaseObject* (*Loader)(TStream& S));
};

// The dialogs file's stream failed with status Code: "ResourceAccessError(
// Code)" goes into ErrorMessageText and the program stops with run-time
// error 219.
[[noreturn]] void ResourceAccessError(int32_t Code);

// The file name of a resource file of the active language: Ext is "dlg",
// "lng" or "hnt".
String ResourceFileName(std::string_view Ext);
// The directory QORDLG names (a host path through the drive map) with a
// trailing '\', empty without one.
String ResourceDir();
// "ENGLISH" or "RUSSIAN": the language of the active configuration set.
const ShortStr<8>& LanguageName();

// Opens the dialogs file once; nothing when it is open.
void OpenResource();
// Dialog Index of the dialogs file; nil (and a line in the program log)
// for a number outside the file.
TBaseObject* LoadResourceObject(int32_t Index);
// The same, an object stored as StoredType made by Loader (TIdxResource).
TBaseObject* LoadResourceObjectAs(int32_t Index, int32_t StoredType, TBaseObject* (*Loader)(TStream& S));
// Dialog Index when it is a T; nil (and the object freed) otherwise.
template <class T>
T* LoadResourceObjectOf(int32_t Index) {
  TBaseObject* o = LoadResourceObject(Index);
  auto* t = dynamic_cast<T*>(o);
  if (!t) FreeObject(o);
  return t;
}
// Runs dialog Index modally on the desktop (ExecResourceDialogApp: in the
// application) with the record Data (nil: none): the record is put in,
// DialogSetupHook runs once, and unless the dialog ended with 11 (cancel)
// the record is read back. Answers the command that ended the dialog; 11
// when there is no such dialog or the application refused it. The hook is
// cleared either way.
uint32_t ExecResourceDialog(int32_t Index, void* Data);
uint32_t ExecResourceDialogApp(int32_t Index, void* Data);
// The hook the next ExecResourceDialog runs on its dialog after SetData.
void SetDialogSetupHook(void (*Hook)(TView* Dialog));

// Opens the language file (IsHint false) or the hint file and loads its
// string list; run on first use.
void InitLngStream(bool IsHint);
// Text Number of the language or hint file, through the 64-entry cache of
// the most recently used texts; "" for a number that has none.
String GetString(int32_t Number);
String GetHint(int32_t Number);
// The address of text Number, valid until FreeStringCache(kLanguageTexts).
const String* GetStringPtr(int32_t Number);
// Empties the cache of Kind and forgets the texts handed out by address.
void FreeStringCache(int32_t Kind);
// Frees the dialogs resource, both string lists, their streams and caches.
void DoneResources();

// Offers {What, Command, Info} to each subview of the application except
// the desktop, in order, then to each window of the desktop, until one
// clears it. Command 169 goes out as 3038. AppMessage answers the info
// pointer of the cleared event, AppMessageView the view that cleared it;
// nil when none did.
void* AppMessage(uint32_t What, uint32_t Command, void* Info);
TView* AppMessageView(uint32_t What, uint32_t Command, void* Info);
// The command {Command, Info} to each subview of the application, the
// desktop included, then to each window of the desktop, until one clears
// it; its info pointer, or nil. No number is translated.
void* AppCommand(uint32_t Command, void* Info);

// Where the framework starts: the core's language texts and delayed
// application messages come through GetString and AppMessage
// (CoreSeams.Ui.LangText, CoreSeams.Ui.AppMessage).
void InstallResourceHooks();

}  // namespace qor
