/* The calls between QOR and its desktop bridge, libqorgate.so: the one
 * header both sides compile. QOR loads the library from its start-up
 * directory and looks each entry up by its name; an entry the library does
 * not export is answered by QOR's own substitute.
 *
 * C linkage and fixed widths only: integers are int32_t, a Boolean is one
 * byte (0 or 1), texts are code page 866. A C string ends with a zero byte;
 * a short string is a length byte followed by up to 255 characters. The
 * text XClipPaste answers comes from malloc and the caller frees it. */
#ifndef QORGATE_QORGATE_H
#define QORGATE_QORGATE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint8_t QgBool;

/* What XCheckPM answers, decided once when the library is loaded. */
enum {
  kQgNoDesktop = 1,   /* no display and no controlling terminal */
  kQgTerminal = 2,    /* no display, but a controlling terminal */
  kQgDesktop = 3      /* WAYLAND_DISPLAY or DISPLAY is set: a terminal window on a desktop */
};

/* The entries, in the order of QOR's entry table. */
typedef int32_t (*QgWinQueryObjectSh)(const char* ObjectId);
typedef QgBool (*QgWinOpenObjectSh)(int32_t Object, int32_t View, int32_t Flag);
typedef int32_t (*QgWinCreateObjectSh)(const char* ClassName, const char* Title, const char* Setup,
                                       const char* Location);
/* Sets the terminal's title to Title (the icon has no form on a terminal);
 * 1 when the title went out, 0 otherwise. */
typedef int32_t (*QgWinSetTitleAndIconSh)(const char* Title, const char* IconFile);
typedef QgBool (*QgIsBGWindow)(void);
/* The first 60 characters of the short string Title become the terminal's
 * title, control characters left out; an empty one clears it. */
typedef void (*QgXSetTitle)(const uint8_t* Title);
/* Puts Len bytes of text on the desktop's clipboard (CR LF line ends inside,
 * LF outside). True only when a clipboard program took it; where none can,
 * the text goes to the terminal's clipboard escape (which nobody can read
 * back) and the answer is false. */
typedef QgBool (*QgXClipCopy)(const char* Data, int32_t Len);
/* The clipboard's text with CR LF line ends and a zero byte behind it, in
 * memory from malloc that the caller frees; *Len := its size counting the
 * zero byte. NULL and 0 when there is no text. */
typedef char* (*QgXClipPaste)(int32_t* Len);
/* The clipboard holds text; the answer is kept for a second. */
typedef QgBool (*QgXClipCanPaste)(void);
typedef uint8_t (*QgXCheckPM)(void);
typedef int32_t (*QgWinSwitchToProgramSh)(int32_t ProcessId);
typedef int32_t (*QgWinQueryTaskTitleSh)(int32_t Session, uint8_t* Title);

/* The entries libqorgate.so exports. The Workplace Shell, task-list and
 * focus entries have no form on Linux and are not exported. */
uint8_t XCheckPM(void);
QgBool XClipCopy(const char* Data, int32_t Len);
char* XClipPaste(int32_t* Len);
QgBool XClipCanPaste(void);
void XSetTitle(const uint8_t* Title);
int32_t WinSetTitleAndIconSh(const char* Title, const char* IconFile);

#ifdef __cplusplus
}
#endif

#endif /* QORGATE_QORGATE_H */
