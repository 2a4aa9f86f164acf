// The scheduler's tests on the application's desktop (today is Tuesday 5
// March 2024, 12:34:56): the tools' seams installed, the home directory's
// event file gone before the application is made, events put straight
// into the list, the event file's bytes.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "core/fileapi.h"
#include "core/progfiles.h"
#include "core/streams.h"
#include "platform/fs.h"
#include "shell/tests/scriptkit.h"
#include "testkit/testkit.h"
#include "tools/install.h"
#include "tools/scheduler/events.h"

namespace qor::tools::test {

inline String EventFileName() { return HomeDirPath() + "qor.dat"; }
inline std::string EventFileHost() {
  std::string host;
  os::ResolveHostPath(EventFileName().view(), host);
  return host;
}
inline bool EventFileExists() { return FileExists(EventFileName().view()); }

// One event, not fired.
inline TSchedulerEvent* NewEvent(int Month, int Day, int Hour, int Minute, int Second, std::string_view Text,
                                 uint16_t Flags = 0) {
  auto* e = new TSchedulerEvent;
  e->Month = static_cast<uint8_t>(Month);
  e->Day = static_cast<uint8_t>(Day);
  e->Hour = static_cast<uint8_t>(Hour);
  e->Minute = static_cast<uint8_t>(Minute);
  e->Second = static_cast<uint8_t>(Second);
  e->Text = NewStr(Text);
  e->Flags = Flags;
  return e;
}

// Appended before the placeholder.
inline void AddEvents(std::initializer_list<TSchedulerEvent*> Events) {
  for (TSchedulerEvent* e : Events) SchedulerEvents->AtInsert(SchedulerEvents->EventCount(), e);
}

// The texts of the events in the list's order, joined by '|'.
inline std::string EventTexts() {
  std::string s;
  for (int32_t i = 0; i < SchedulerEvents->EventCount(); ++i)
    s += (i ? "|" : "") + std::string(PStrView(SchedulerEvents->Event(i)->Text));
  return s;
}

class SchedulerTest : public qor::test::ScriptedAppTest {
 protected:
  void SetUp() override {
    InstallToolSeams();
    EraseFile(EventFileName().view());
    qor::test::ScriptedAppTest::SetUp();
    ASSERT_NE(SchedulerEvents, nullptr);
  }
  // The event file read again, as at the next start.
  void Reload() { InitScheduler(EventFileName().view()); }
};

}  // namespace qor::tools::test
