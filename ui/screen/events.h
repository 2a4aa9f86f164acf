// The event record that travels through the views.
//
// The record holds a native pointer (the message's info), so it is laid
// out by the compiler, not packed: the fields overlap as the classes
// expect (the key code where the command is, the reserved field of a key
// event is the message's), and events are copied whole, never stored as
// bytes.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/objects.h"

namespace qor {

// Event classes (What).
enum : uint32_t {
  evNothing = 0x0000,
  evMouseDown = 0x0001,
  evMouseUp = 0x0002,
  evMouseMove = 0x0004,
  evMouseAuto = 0x0008,
  evMouseWheel = 0x0010,
  evKeyDown = 0x0020,
  evCommand = 0x0100,
  evBroadcast = 0x0200,
  evTick = 0x1000,
  // Masks the views use.
  evMouse = 0x001F,
  evKeyboard = 0x0020,
  evMessage = 0xFF00,
  evPositional = 0x001F,
  evFocused = 0x0120,
  evDefaultMask = 0x0131,
};

// Mouse buttons; on wheel events mbWheelBack is one step up or left.
enum : uint8_t { mbLeftButton = 0x01, mbRightButton = 0x02, mbWheelBack = 0x08 };

// The shift byte of key events and of ShiftState.
enum : uint8_t {
  kbRightShift = 0x01,
  kbLeftShift = 0x02,
  kbCtrlShift = 0x04,
  kbAltShift = 0x08,
  kbScrollState = 0x10,
  kbNumState = 0x20,
  kbCapsState = 0x40,
  kbInsState = 0x80,
};

struct TKeyEventData {
  uint32_t KeyCode = 0;   // character, scan code << 8, modifier bits << 16
  uint8_t ShiftByte = 0;  // keyboard shift state at the key
  uint8_t Double = 0;     // the same key came twice within the double-press time

  uint8_t CharCode() const { return static_cast<uint8_t>(KeyCode); }
  uint8_t ScanCode() const { return static_cast<uint8_t>(KeyCode >> 8); }
};

struct TMouseEventData {
  uint8_t Buttons = 0;
  uint8_t Double = 0;
  TPoint Where;
};

struct TMessageEventData {
  uint32_t Command = 0;
  union {
    void* InfoPtr = nullptr;
    int64_t InfoLong;
    int32_t InfoInt;
  };
  uint32_t Reserved = 0;
};

struct TTickEventData {
  uint32_t Unused = 0;
  uint32_t Ticks = 0;  // millisecond counter / 55
};

struct TEvent {
  uint32_t What = evNothing;
  uint8_t Source = 0;  // 1 for a key from the keyboard
  union {
    TMessageEventData Message;
    TKeyEventData Key;
    TMouseEventData Mouse;
    TTickEventData Tick;
  };

  // Every byte zero: the key event's shift byte and double flag lie where
  // the message has padding, and a key made in code must not find them set.
  TEvent() : Message() { std::memset(static_cast<void*>(this), 0, sizeof *this); }
};

}  // namespace qor
