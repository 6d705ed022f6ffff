// The scalar and structure types that COM interfaces are declared with, under
// the names that the interface documentation uses.
//
// The sizes are those of the 64-bit Windows data model (LONG is 32 bits,
// pointers 64), so that structures keep their documented layout. Nothing
// here is Qt or Linux specific: a window handle is an opaque pointer that
// the windowing glue (platform/com/qt_window_handle.h) converts.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using CHAR = char;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using WORD = std::uint16_t;
using INT = std::int32_t;
using UINT = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using DWORD = std::uint32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using FLOAT = float;
using DOUBLE = double;
using BOOL = std::int32_t;
using SCODE = std::int32_t;
using LCID = DWORD;
using PVOID = void *;
using LPVOID = void *;
using LPCVOID = const void *;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Wide characters are UTF-16 code units.
using OLECHAR = char16_t;
using WCHAR = char16_t;
using LPOLESTR = OLECHAR *;
using LPCOLESTR = const OLECHAR *;

// An OLE colour: 0x00BBGGRR, or a system colour index with the high bit set.
using OLE_COLOR = DWORD;

// Locale identifiers. The conversions of this library always use the
// invariant rules ('.' as decimal separator, English Boolean names) whatever
// the identifier says; the identifiers are carried for the interfaces.
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_INVARIANT = 0x007F;
inline constexpr LCID LOCALE_NEUTRAL = 0x0000;

// A window. In this library a window handle is an opaque value; the Qt glue
// makes one from a QWidget pointer and back.
struct HWND__;
using HWND = HWND__ *;

struct POINT {
  LONG x;
  LONG y;
};

struct SIZE {
  LONG cx;
  LONG cy;
};
using SIZEL = SIZE;

// A rectangle in pixels; right and bottom are outside it.
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
using LPRECT = RECT *;
using LPCRECT = const RECT *;

union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};

union ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  } u;
  ULONGLONG QuadPart;
};

// 100-nanosecond intervals since 1601-01-01 UTC.
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

// A message of the windowing system. No interface of this library reads
// one; the type exists for the signatures that pass them through.
struct MSG;
using LPMSG = MSG *;
