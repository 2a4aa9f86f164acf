// The tab view: a group that shows one of several named pages at a time,
// with a strip of tab titles across its top three rows and a frame around
// the rest. Only the shown page's views are subviews; the other pages keep
// theirs outside the group until they are shown. Tab views come from
// streams only (the dialogs file): the type is made by its loader.
//
// The views of all pages are numbered 1, 2, 3, ... page after page, item
// after item (page-item numbers); while the pages are stored or loaded,
// peer references between views are written as these numbers, and those
// read are resolved once every page is read.
#pragma once

#include <cstdint>
#include <vector>

#include "core/strtypes.h"
#include "ui/views/groups.h"

namespace qor {

// GetPage past the end of the page list.
inline constexpr int kReNoSuchTabPage = 170;
// References read before their view exists are kept up to this number.
inline constexpr int32_t kTabFixupCount = 8192;

struct TTabItem {
  TTabItem* Next = nullptr;
  TView* View = nullptr;  // may be nil
};

struct TTabPage {
  TTabPage* Next = nullptr;
  PString Name = nullptr;  // the tab's title, "~" marks the hot key
  TTabItem* Items = nullptr;
  TView* FocusView = nullptr;  // selected when the page is shown; nil: none
  uint8_t HotKey = 0;          // upper case; 0: the page has none
};

class TTabView : public TGroup {
 public:
  static constexpr int32_t TypeNumber = kTabViewTypeNumber;
  static constexpr int kRefCount = 10;

  // Numbered references to views on the pages (ViewRefs[k - 1] is
  // reference k), for the code that runs the dialog.
  TView* ViewRefs[kRefCount] = {};
  TTabPage* Pages = nullptr;  // owned, with their views
  int32_t CurrentPage = -1;   // -1 before any page is shown
  int32_t PageCount = 0;      // recounted by SelectPage
  uint8_t Drawing = 0;

  explicit TTabView(LoadTag);
  // Frees the pages and the views on them as well.
  void Done(bool Free) override;
  // A stream without pages, or whose shown page is not one of them, is a
  // stream error.
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  void ChangeBounds(const TRect& Bounds) override;
  // Over the views of all pages, in page-item order.
  uint32_t DataSize() override;
  void GetData(void* Rec) override;
  void SetData(const void* Rec) override;
  bool Valid(uint32_t Command) override;
  void Draw() override;
  // None: the colours are the owner's.
  TPalette GetPalette() override;
  void HandleEvent(TEvent& E) override;
  void SetState(uint32_t AState, bool Enable) override;

  // Page Index, counted from 0; nil for Index = the number of pages (or
  // below 0); run-time error 170 beyond.
  virtual TTabPage* GetPage(int32_t Index);
  // Shows page Index: the views of the page shown leave the group, those
  // of Index come in, the page-change hook runs, the page's FocusView is
  // selected.
  virtual void SelectPage(int32_t Index);

  int32_t CountPages() const;
  // The view of page-item number I; nil for none.
  TView* ViewAt(int32_t I) const;
  // The page-item number of V; -1 when V is on no page.
  int32_t ItemNumberOf(const TView* V) const;

 private:
  // Walks every item of every page, in order.
  template <class F>
  void ForEachItem(F&& Action) const;
  // The start column of each tab and the width shown of its name.
  void TabColumns(std::vector<int32_t>& X, std::vector<int32_t>& W) const;
  void BuildRows(std::vector<std::vector<TDrawCell>>& Rows);
  // The page whose hot key is the key's Alt character; -1 for none.
  int32_t PageOfHotKey(uint32_t KeyCode) const;
  bool HandleTabKey(TEvent& E);
  void FreePages();
};

}  // namespace qor
