/*
 * Makes the file panels' objects storable: for each type a TStreamRec pairs the type with its load
 * and store functions, and RegisterType takes it. StreamRec<T>() builds the plain records.
 * TPanelWindow has a record written out by hand, because its loader must check the window before
 * it lets it through.
 */
#include "panels/registry.h"

#include "core/collect.h"
#include "core/streams.h"
#include "panels/dirstorage.h"
#include "panels/drive.h"
#include "panels/companions.h"
#include "panels/filerec.h"
#include "panels/panel.h"
#include "panels/panelwin.h"
#include "ui/lists/editframe.h"
#include "ui/lists/scrollbars.h"

namespace qor {

// The records are static locals, so they are built at the first call only and stay valid until the
// program ends; a later call hands RegisterType the same records again.
void RegisterPanelTypes() {
  FileCollectionType = &typeid(TFileCollection);
  static TStreamRec panelScrollBar = StreamRec<TPanelScrollBar>();
  static TStreamRec fileCollection = StreamRec<TFileCollection>();
  static TStreamRec dirStorage = StreamRec<TDirStorage>();
  static TStreamRec drive = StreamRec<TDrive>();
  RegisterType(panelScrollBar);
  RegisterType(fileCollection);
  RegisterType(dirStorage);
  RegisterType(drive);
  static TStreamRec panel = StreamRec<TFilePanel>();
  static TStreamRec sortIndicator = StreamRec<TPanelSortIndicator>();
  static TStreamRec infoLine = StreamRec<TPanelInfoLine>();
  static TStreamRec header = StreamRec<TPanelHeader>();
  static TStreamRec divider = StreamRec<TPanelDivider>();
  static TStreamRec driveLine = StreamRec<TPanelDriveLine>();
  // The braces hold pointers because an initializer list of the records themselves would hold
  // copies, which end with the loop.
  for (TStreamRec* r : {&panel, &sortIndicator, &infoLine, &header, &divider, &driveLine}) RegisterType(*r);
  // A two-panel window whose form did not resolve to its own views loads
  // as nil, and the desktop reader goes on.
  static TStreamRec panelWindow{TPanelWindow::TypeNumber, &typeid(TPanelWindow),
                                [](TStream& S) -> TBaseObject* {
                                  auto* w = static_cast<TPanelWindow*>(LoadNew<TPanelWindow>(S));
                                  // Both tests must pass. A window that fails either one is freed
                                  // here, so the caller gets nullptr and has nothing to release.
                                  if (w->Frame && w->WindowOk) return w;
                                  FreeObject(w);
                                  return nullptr;
                                },
                                &StoreAs<TPanelWindow>, nullptr, &NewBlank<TPanelWindow>};
  RegisterType(panelWindow);
  // The document windows' frame and bars.
  static TStreamRec editFrame = StreamRec<TEditFrame>();
  static TStreamRec editScrollBar = StreamRec<TEditScrollBar>();
  static TStreamRec editLightScrollBar = StreamRec<TEditLightScrollBar>();
  RegisterType(editFrame);
  RegisterType(editScrollBar);
  RegisterType(editLightScrollBar);
}

}  // namespace qor
