/*
 * Builds one stream record per persistent class of the framework and hands them to the stream
 * registry, so that objects of these classes can be stored and created again on loading. The
 * records are static objects private to this source file, set up by their initialisers;
 * RegisterUiTypes then passes them on one by one through RegisterType. No object is loaded or
 * stored here. The registration has to run before the first stream or resource with such objects
 * is read, and the two records of the monochrome selector must keep their relative order.
 */
#include "ui/registry.h"

#include "core/streams.h"
#include "ui/choices/popupchoice.h"
#include "ui/colours/colordialog.h"
#include "ui/colours/colorviews.h"
#include "ui/controls/buttons.h"
#include "ui/controls/clusters.h"
#include "ui/controls/dropdownlist.h"
#include "ui/controls/framed.h"
#include "ui/controls/hexecho.h"
#include "ui/controls/histories.h"
#include "ui/controls/inputline.h"
#include "ui/controls/kbdbutton.h"
#include "ui/controls/labels.h"
#include "ui/controls/listbox.h"
#include "ui/controls/masklines.h"
#include "ui/controls/scrollclusters.h"
#include "ui/controls/statictext.h"
#include "ui/controls/textlines.h"
#include "ui/controls/validators.h"
#include "ui/dialogs/animated.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/framing.h"
#include "ui/dialogs/scrolldialogs.h"
#include "ui/dialogs/setupdialogs.h"
#include "ui/dialogs/tabview.h"
#include "ui/lists/listviewer.h"
#include "ui/lists/scrollbars.h"
#include "ui/lists/scrollers.h"
#include "ui/menus/menuboxes.h"
#include "ui/status/statusline.h"
#include "ui/views/groups.h"
#include "ui/views/views.h"
#include "ui/windows/desktop.h"
#include "ui/windows/frames.h"
#include "ui/windows/iconlines.h"
#include "ui/windows/windows.h"

namespace qor {

namespace {
TStreamRec RView = StreamRec<TView>();
TStreamRec RFrame = StreamRec<TFrame>();
TStreamRec RScrollBar = StreamRec<TScrollBar>();
TStreamRec RScroller = StreamRec<TScroller>();
// Its descendants give the texts; a bare list viewer could not draw.
TStreamRec RListViewer = AbstractStreamRec<TListViewer>();
TStreamRec RGroup = StreamRec<TGroup>();
// Window and dialog classes use the WindowStreamRec form, which counts on the object having a
// frame; classes that are not windows, and the one dialog class that can lack a frame, use plain
// StreamRec. Choose between the two by that rule when adding a class.
TStreamRec RWindow = WindowStreamRec<TWindow>();
TStreamRec RStaticText = StreamRec<TStaticText>();
TStreamRec RBackground = StreamRec<TBackground>();
TStreamRec RDesktop = StreamRec<TDesktop>();
TStreamRec RIconLine = StreamRec<TIconLine>();
TStreamRec RWindowIconLine = StreamRec<TWindowIconLine>();
TStreamRec RLightScrollBar = StreamRec<TLightScrollBar>();
TStreamRec RDialog = WindowStreamRec<TDialog>();
TStreamRec RInputLine = StreamRec<TInputLine>();
TStreamRec RButton = StreamRec<TButton>();
TStreamRec RListBox = StreamRec<TListBox>();
TStreamRec RLabel = StreamRec<TLabel>();
TStreamRec RParamText = StreamRec<TParamText>();
TStreamRec RFilterValidator = StreamRec<TFilterValidator>();
TStreamRec RRangeValidator = StreamRec<TRangeValidator>();
TStreamRec RAnimatedDialog = WindowStreamRec<TAnimatedDialog>();
TStreamRec RPagedDialog = WindowStreamRec<TPagedDialog>();
// Only the menu views need records. The items and submenus inside them are plain heap records, not
// stream objects, and have a stream form of their own written by StoreMenu and read by LoadMenu.
// TScrollMenuBox, which ExecXltMenu opens, has no record here; that box lives only within the one
// call.
TStreamRec RMenuBar = StreamRec<TMenuBar>();
TStreamRec RMenuBox = StreamRec<TMenuBox>();
TStreamRec RStatusLine = StreamRec<TStatusLine>();
TStreamRec RMenuPopup = StreamRec<TMenuPopup>();
TStreamRec RCheckMenuBar = StreamRec<TCheckMenuBar>();
TStreamRec RExtInputLine = StreamRec<TExtInputLine>();
TStreamRec RHistoryButton = StreamRec<THistoryButton>();
TStreamRec RExtHistoryButton = StreamRec<TExtHistoryButton>();
TStreamRec RTextLineList = StreamRec<TTextLineList>();
TStreamRec RCluster = StreamRec<TCluster>();
TStreamRec RRadioButtons = StreamRec<TRadioButtons>();
TStreamRec RCheckBoxes = StreamRec<TCheckBoxes>();
TStreamRec RMultiCheckBoxes = StreamRec<TMultiCheckBoxes>();
TStreamRec RScrollRadioButtons = StreamRec<TScrollRadioButtons>();
TStreamRec RScrollCheckBoxes = StreamRec<TScrollCheckBoxes>();
TStreamRec RDropDownCheckBoxes = StreamRec<TDropDownCheckBoxes>();
TStreamRec RPopupChoice = StreamRec<TPopupChoice>();
TStreamRec RHexEchoView = StreamRec<THexEchoView>();
TStreamRec RDropDownListBox = StreamRec<TDropDownListBox>();
TStreamRec RStringListBox = StreamRec<TStringListBox>();
TStreamRec RFramedButton = StreamRec<TFramedButton>();
TStreamRec RPlainFramedButton = StreamRec<TPlainFramedButton>();
TStreamRec RFramedHistoryButton = StreamRec<TFramedHistoryButton>();
TStreamRec RControlFrame = StreamRec<TControlFrame>();
TStreamRec RFramingDialog = WindowStreamRec<TFramingDialog>();
// A fixed dialog without a title has no frame.
TStreamRec RFixedDialog = StreamRec<TFixedDialog>();
TStreamRec RMaskInputLine = StreamRec<TMaskInputLine>();
TStreamRec RLongInputLine = StreamRec<TLongInputLine>();
TStreamRec RWordInputLine = StreamRec<TWordInputLine>();
TStreamRec RByteInputLine = StreamRec<TByteInputLine>();
TStreamRec RRealInputLine = StreamRec<TRealInputLine>();
TStreamRec RHexInputLine = StreamRec<THexInputLine>();
TStreamRec RSpinButton = StreamRec<TSpinButton>();
TStreamRec RSpinInputLine = StreamRec<TSpinInputLine>();
TStreamRec RKeyboardButton = StreamRec<TKeyboardButton>();
TStreamRec RSystemSetupDialog = WindowStreamRec<TSystemSetupDialog>();
TStreamRec RDriveFlagsBoxes = StreamRec<TDriveFlagsBoxes>();
TStreamRec RValueScrollBar = StreamRec<TValueScrollBar>();
TStreamRec RSaverSetupDialog = WindowStreamRec<TSaverSetupDialog>();
TStreamRec RSaverListBox = StreamRec<TSaverListBox>();
TStreamRec RSaverNamesBox = StreamRec<TSaverNamesBox>();
TStreamRec RCaseTableEditor = StreamRec<TCaseTableEditor>();
// Of these three scrolling containers the group takes the plain form, while the dialog and the
// window after it take the window form.
TStreamRec RScrollGroup = StreamRec<TScrollGroup>();
TStreamRec RScrollDialog = WindowStreamRec<TScrollDialog>();
TStreamRec RScrollWindow = WindowStreamRec<TScrollWindow>();
TStreamRec RTabView = StreamRec<TTabView>();
TStreamRec RColorSelector = StreamRec<TColorSelector>();
// Older files hold the monochrome selector under a second number; it is
// registered first, so that storing finds the first number.
TStreamRec RMonoSelectorOther = LoadOnlyStreamRec<TMonoSelector>(TMonoSelector::kOtherTypeNumber);
// Describes the same class as the record above, under its own type number. Both numbers therefore
// load as a TMonoSelector, while storing one writes this number, so an older file that is loaded
// and saved again moves over to it.
TStreamRec RMonoSelector = StreamRec<TMonoSelector>();
TStreamRec RColorDisplay = StreamRec<TColorDisplay>();
TStreamRec RColorGroupList = StreamRec<TColorGroupList>();
TStreamRec RColorItemList = StreamRec<TColorItemList>();
TStreamRec RColorDialog = WindowStreamRec<TColorDialog>();
}  // namespace

// A record reaches the registry only through the list below, so a new class needs both a
// definition above and its address here; with the definition alone its objects stay unknown to
// streams. Call this from ordinary start-up code, not from a static initialiser in another source
// file, because the records might not be initialised yet at that point.
void RegisterUiTypes() {
  // The list holds addresses, so RegisterType receives the static records themselves and not
  // temporary copies. Registration follows this order and not that of the definitions: RMenuBar,
  // for example, comes before RDialog here but after it above. The order that matters is
  // RMonoSelectorOther ahead of RMonoSelector; sorting the list by name would swap them.
  for (TStreamRec* r : {&RView, &RFrame, &RScrollBar, &RScroller, &RListViewer, &RGroup, &RWindow, &RStaticText,
                        &RBackground, &RDesktop, &RIconLine, &RWindowIconLine, &RLightScrollBar,
                        &RMenuBar, &RMenuBox, &RStatusLine, &RMenuPopup, &RCheckMenuBar, &RDialog, &RInputLine,
                        &RButton, &RListBox, &RLabel, &RParamText, &RFilterValidator, &RRangeValidator,
                        &RAnimatedDialog, &RPagedDialog, &RExtInputLine, &RHistoryButton, &RExtHistoryButton,
                        &RTextLineList, &RCluster, &RRadioButtons, &RCheckBoxes, &RMultiCheckBoxes,
                        &RScrollRadioButtons, &RScrollCheckBoxes, &RDropDownCheckBoxes, &RPopupChoice,
                        &RHexEchoView, &RDropDownListBox, &RStringListBox, &RFramedButton, &RPlainFramedButton,
                        &RFramedHistoryButton, &RControlFrame, &RFramingDialog, &RFixedDialog, &RMaskInputLine,
                        &RLongInputLine, &RWordInputLine, &RByteInputLine, &RRealInputLine, &RHexInputLine,
                        &RSpinButton, &RSpinInputLine, &RKeyboardButton, &RSystemSetupDialog, &RDriveFlagsBoxes,
                        &RValueScrollBar, &RSaverSetupDialog, &RSaverListBox, &RSaverNamesBox, &RCaseTableEditor,
                        &RScrollGroup, &RScrollDialog, &RScrollWindow, &RTabView, &RColorSelector,
                        &RMonoSelectorOther, &RMonoSelector, &RColorDisplay, &RColorGroupList, &RColorItemList,
                        &RColorDialog})
    RegisterType(*r);
}

}  // namespace qor
