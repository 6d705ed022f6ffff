// IStream, the byte stream that objects save themselves to and load from.
#pragma once

#include "platform/com/unknown.h"

// The order of the virtual functions here and in IStream fixes their vtable slots. Separately
// built libraries call through those slots, so inserting or reordering a function breaks them.
struct ISequentialStream : IUnknown {
  // Reads up to `cb` bytes; fewer (with S_OK) at the end of the stream.
  virtual HRESULT Read(void *pv, ULONG cb, ULONG *pcbRead) = 0;
  virtual HRESULT Write(const void *pv, ULONG cb, ULONG *pcbWritten) = 0;
};

// Origins for Seek. The move is signed, so a negative one goes back from the current position or
// the end.
inline constexpr DWORD STREAM_SEEK_SET = 0;
inline constexpr DWORD STREAM_SEEK_CUR = 1;
inline constexpr DWORD STREAM_SEEK_END = 2;

inline constexpr DWORD STGTY_STORAGE = 1;
inline constexpr DWORD STGTY_STREAM = 2;
// With STATFLAG_NONAME, Stat leaves out pwcsName, so there is no name for the caller to free.
inline constexpr DWORD STATFLAG_DEFAULT = 0;
inline constexpr DWORD STATFLAG_NONAME = 1;
inline constexpr DWORD STGC_DEFAULT = 0;
// Access modes are values, not bits to combine: STGM_READ | STGM_WRITE is 1, plain write access,
// so reading and writing needs STGM_READWRITE.
inline constexpr DWORD STGM_READ = 0x0;
inline constexpr DWORD STGM_WRITE = 0x1;
inline constexpr DWORD STGM_READWRITE = 0x2;

// Filled by the stream and read by the caller, possibly in different libraries, so field order and
// types must stay as they are.
struct STATSTG {
  LPOLESTR pwcsName; // freed by the caller with CoTaskMemFree
  DWORD type;
  ULARGE_INTEGER cbSize;
  FILETIME mtime;
  FILETIME ctime;
  FILETIME atime;
  DWORD grfMode;
  DWORD grfLocksSupported;
  CLSID clsid;
  DWORD grfStateBits;
  DWORD reserved;
};

struct IStream : ISequentialStream {
  virtual HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER *plibNewPosition) = 0;
  virtual HRESULT SetSize(ULARGE_INTEGER libNewSize) = 0;
  virtual HRESULT CopyTo(IStream *pstm, ULARGE_INTEGER cb, ULARGE_INTEGER *pcbRead,
                         ULARGE_INTEGER *pcbWritten) = 0;
  virtual HRESULT Commit(DWORD grfCommitFlags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT LockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
  virtual HRESULT UnlockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
  virtual HRESULT Stat(STATSTG *pstatstg, DWORD grfStatFlag) = 0;
  virtual HRESULT Clone(IStream **ppstm) = 0;
};
using LPSTREAM = IStream *;

// Being constexpr, both identifiers are parsed at compile time.
inline constexpr IID IID_ISequentialStream =
    platform::com::ParseGuid("{0C733A30-2A1C-11CE-ADE5-00AA0044773D}");
inline constexpr IID IID_IStream =
    platform::com::ParseGuid("{0000000C-0000-0000-C000-000000000046}");
DECLARE_COM_INTERFACE(ISequentialStream, IUnknown, IID_ISequentialStream)
DECLARE_COM_INTERFACE(IStream, ISequentialStream, IID_IStream)
