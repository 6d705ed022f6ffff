#pragma once
// The control's persisted state: its extent and 30 properties, read and
// written through the control's own IDispatch (its getters and setters by
// dispatch identifier), in this fixed order.
//
// Stream layout: the extent's width and height (HIMETRIC, u32 each, little
// endian), then each property's VARIANT in table order as stream_io.h lays
// it out, of exactly its table type. Property bag: "_cx" and "_cy" (VT_I4)
// and each property under its name.
//
// Loading is all or nothing: the whole state is read and checked first
// (truncated data or a value of another type is refused with an error and
// nothing is put); then the setters run in table order. Should a setter
// fail, the values read before loading are put back and its error is
// answered. A bag may lack entries (hosts write partial bags): those keep
// their current value; one that holds a value that does not convert to its
// type refuses the load.

#include "platform/com/dispatch.h"
#include "platform/com/ole.h"
#include "platform/com/property_bag.h"
#include "platform/com/property_map.h"
#include "platform/com/stream.h"
#include "platform/com/variant.h"

#include <array>
#include <optional>
#include <span>

namespace plotra {

inline constexpr std::size_t kPersistedPropertyCount = 30;

// The persisted properties after "_cx" and "_cy", in stored order.
std::span<const platform::com::PersistedProperty, kPersistedPropertyCount> PersistedProperties();

// Whether a dispatch identifier is one of the persisted properties.
bool IsPersistedProperty(DISPID dispid);

struct PersistedState {
  std::optional<SIZEL> extent; // none: keep the current extent
  // VT_EMPTY: keep the current value (a bag without the entry).
  std::array<platform::com::Variant, kPersistedPropertyCount> values;
};

// Reads and checks a whole saved state; on failure `state` is unspecified.
HRESULT ReadPersistedState(ISequentialStream *stream, PersistedState &state);
HRESULT ReadPersistedState(IPropertyBag *bag, IErrorLog *errorLog, PersistedState &state);

// Reads the current values through `object`'s getters.
HRESULT CapturePersistedState(IDispatch *object, SIZEL extent, PersistedState &state);

// Puts the values of `state` through `object`'s setters in table order
// (empty ones skipped). On a failing setter the values of `before` are put
// back and the setter's error is answered.
HRESULT ApplyPersistedState(IDispatch *object, const PersistedState &state,
                            const PersistedState &before);

// Writes a complete state (every value present).
HRESULT WritePersistedState(ISequentialStream *stream, const PersistedState &state);
HRESULT WritePersistedState(IPropertyBag *bag, const PersistedState &state);

// The size of a saved stream of `state`.
ULONG PersistedStreamSize(const PersistedState &state);

} // namespace plotra
