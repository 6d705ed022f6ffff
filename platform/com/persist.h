// Persistence interfaces: an object saves its state to a stream or to a
// property bag and is initialised from one (or as new) before first use.
//
// IObjectSafety is deliberately not part of this library: the suite's
// controls do not declare themselves safe for untrusted callers, since their
// members write files and fetch addresses.
#pragma once

#include "platform/com/property_bag.h"
#include "platform/com/stream.h"
#include "platform/com/unknown.h"

struct IPersist : IUnknown {
  virtual HRESULT GetClassID(CLSID *pClassID) = 0;
};

struct IPersistStreamInit : IPersist {
  // S_OK when changed since the last save, S_FALSE otherwise.
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT Load(LPSTREAM pStm) = 0;
  virtual HRESULT Save(LPSTREAM pStm, BOOL fClearDirty) = 0;
  virtual HRESULT GetSizeMax(ULARGE_INTEGER *pCbSize) = 0;
  virtual HRESULT InitNew() = 0;
};

struct IPersistPropertyBag : IPersist {
  virtual HRESULT InitNew() = 0;
  virtual HRESULT Load(IPropertyBag *pPropBag, IErrorLog *pErrorLog) = 0;
  virtual HRESULT Save(IPropertyBag *pPropBag, BOOL fClearDirty, BOOL fSaveAllProperties) = 0;
};

inline constexpr IID IID_IPersist =
    platform::com::ParseGuid("{0000010C-0000-0000-C000-000000000046}");
inline constexpr IID IID_IPersistStreamInit =
    platform::com::ParseGuid("{7FD52380-4E07-101B-AE2D-08002B2EC713}");
inline constexpr IID IID_IPersistPropertyBag =
    platform::com::ParseGuid("{37D84F60-42CB-11CE-8135-00AA004BB851}");
DECLARE_COM_INTERFACE(IPersist, IUnknown, IID_IPersist)
DECLARE_COM_INTERFACE(IPersistStreamInit, IPersist, IID_IPersistStreamInit)
DECLARE_COM_INTERFACE(IPersistPropertyBag, IPersist, IID_IPersistPropertyBag)
