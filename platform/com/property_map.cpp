/*
 * Walks a table of properties and moves each value between an object's IDispatch and a stream or
 * bag, one at a time and in table order. Values go to the stream without their names, so saving
 * and loading need tables with the same order and types. The first error ends a call, except that
 * loading from a bag passes over properties that the bag fails to read.
 */
#include "platform/com/property_map.h"

#include "platform/com/dispatch_client.h"
#include "platform/com/stream_io.h"

#include <new>
#include <string>

namespace platform::com {

namespace {

// Converts to the table's type whatever type the getter returns, which is what lets the stream
// loader insist on p.vt.
HRESULT GetAs(IDispatch *object, const PersistedProperty &p, Variant *value) {
  HRESULT hr = GetProperty(object, p.dispid, value);
  if (FAILED(hr)) return hr;
  return value->ChangeType(p.vt);
}

} // namespace

HRESULT SavePropertiesToStream(IDispatch *object, std::span<const PersistedProperty> properties,
                               ISequentialStream *stream) {
  if (object == nullptr || stream == nullptr) return E_POINTER;
  for (const PersistedProperty &p : properties) {
    Variant value;
    HRESULT hr = GetAs(object, p, &value);
    if (SUCCEEDED(hr)) hr = WriteVariantToStream(stream, value);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT LoadPropertiesFromStream(IDispatch *object, std::span<const PersistedProperty> properties,
                                 ISequentialStream *stream) {
  if (object == nullptr || stream == nullptr) return E_POINTER;
  for (const PersistedProperty &p : properties) {
    Variant value;
    HRESULT hr = ReadVariantFromStream(stream, &value, p.vt);
    if (SUCCEEDED(hr)) hr = PutProperty(object, p.dispid, static_cast<const VARIANT &>(value));
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT SavePropertiesToBag(IDispatch *object, std::span<const PersistedProperty> properties,
                            IPropertyBag *bag) {
  if (object == nullptr || bag == nullptr) return E_POINTER;
  try {
    for (const PersistedProperty &p : properties) {
      Variant value;
      HRESULT hr = GetAs(object, p, &value);
      // The table holds a string_view, which need not end in a null, so the COM call gets a
      // terminated copy; that allocation can throw, hence the catch below.
      const std::u16string name(p.name);
      if (SUCCEEDED(hr)) hr = bag->Write(name.c_str(), &value);
      if (FAILED(hr)) return hr;
    }
  } catch (const std::bad_alloc &) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT LoadPropertiesFromBag(IDispatch *object, std::span<const PersistedProperty> properties,
                              IPropertyBag *bag, IErrorLog *errorLog) {
  if (object == nullptr || bag == nullptr) return E_POINTER;
  try {
    for (const PersistedProperty &p : properties) {
      const std::u16string name(p.name);
      VARIANT value;
      VariantInit(&value);
      // Only the type is set, as the request to Read. No data stands behind it, so after a failed
      // read there is nothing to clear.
      value.vt = p.vt;
      if (FAILED(bag->Read(name.c_str(), &value, errorLog))) continue;
      // Taking ownership before the put releases the value on the failing path too.
      Variant owned = Variant::Adopt(&value);
      const HRESULT hr = PutProperty(object, p.dispid, static_cast<const VARIANT &>(owned));
      if (FAILED(hr)) return hr;
    }
  } catch (const std::bad_alloc &) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

} // namespace platform::com
