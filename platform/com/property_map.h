// Saving and loading an object's properties through its own IDispatch, one
// table of names, dispatch identifiers and types for all three ways:
//
//   const PersistedProperty kProperties[] = {
//     {u"BackColor", DISPID_BACKCOLOR, VT_UI4},
//     {u"GridOn", 120, VT_BOOL},
//   };
//
// Saving reads each property with a property get and converts it to its
// type; loading puts each one with a property put, in table order, so the
// object's own setters run. Values the object stores directly (such as its
// extent) are written by the object around these calls.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/property_bag.h"
#include "platform/com/stream.h"

#include <span>
#include <string_view>

namespace platform::com {

struct PersistedProperty {
  std::u16string_view name; // the name in a property bag
  DISPID dispid;
  VARTYPE vt;
};

// Writes each property's VARIANT in the stream layout of stream_io.h. The
// first failing get, conversion or write ends it with that error.
HRESULT SavePropertiesToStream(IDispatch *object, std::span<const PersistedProperty> properties,
                               ISequentialStream *stream);

// Reads one VARIANT per property (each must have its property's type:
// DISP_E_TYPEMISMATCH otherwise; E_FAIL when the stream ends early) and
// puts it. The first failure ends it with that error; the properties before
// it stay loaded.
HRESULT LoadPropertiesFromStream(IDispatch *object, std::span<const PersistedProperty> properties,
                                 ISequentialStream *stream);

// Writes each property under its name.
HRESULT SavePropertiesToBag(IDispatch *object, std::span<const PersistedProperty> properties,
                            IPropertyBag *bag);

// Reads each property from the bag as its type and puts it. A property the
// bag lacks, or holds in a form that does not convert, keeps its current
// value (the bag reports the latter to `errorLog`), as a host's bag may be
// incomplete or hand-edited; a failing put ends it with that error.
HRESULT LoadPropertiesFromBag(IDispatch *object, std::span<const PersistedProperty> properties,
                              IPropertyBag *bag, IErrorLog *errorLog);

} // namespace platform::com
