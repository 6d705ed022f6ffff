/*
 * Turns typed results into SAFEARRAYs inside a VARIANT, and the exception being handled into an
 * HRESULT. Each packing function checks its sizes, creates the array and passes it to FillArray,
 * which owns it from then on: it either hands the array to the caller's VARIANT or destroys it.
 */
#include "plotra/automation/automation_conventions.h"

#include <cstring>
#include <new>

namespace plotra::automation::detail {

namespace {

// Fills a new array through `fill(data)` between locking and unlocking it and
// hands it to `out` as VT_ARRAY | vt.
template <class Fill> HRESULT FillArray(SAFEARRAY *array, VARTYPE vt, VARIANT *out, Fill &&fill) {
  // The create functions return null on failure, and their callers pass that on unchecked.
  if (array == nullptr) return E_OUTOFMEMORY;
  void *data = nullptr;
  HRESULT hr = SafeArrayAccessData(array, &data);
  if (FAILED(hr)) {
    SafeArrayDestroy(array);
    return hr;
  }
  fill(data);
  hr = SafeArrayUnaccessData(array);
  if (FAILED(hr)) {
    SafeArrayDestroy(array);
    return hr;
  }
  // Written only once the array is unlocked, so a failure leaves *out untouched.
  out->vt = VARTYPE(VT_ARRAY | vt);
  out->parray = array;
  return S_OK;
}

// vt must have the size of T: the array is allocated by vt but filled with values.size_bytes()
// bytes.
template <class T> HRESULT PackNumbers(std::span<const T> values, VARTYPE vt, VARIANT *out) {
  if (values.size() > 0xFFFFFFFFu) return E_OUTOFMEMORY;
  SAFEARRAY *array = SafeArrayCreateVector(vt, 0, ULONG(values.size()));
  return FillArray(array, vt, out, [&](void *data) {
    if (!values.empty()) std::memcpy(data, values.data(), values.size_bytes());
  });
}

} // namespace

HRESULT CurrentExceptionResult() noexcept {
  try {
    // Rethrows the exception in flight to sort it by type; with none being handled, this would end
    // the program.
    throw;
  } catch (const std::bad_alloc &) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

HRESULT PackArray(std::span<const LONG> values, VARIANT *out) {
  return PackNumbers(values, VT_I4, out);
}

HRESULT PackArray(std::span<const SHORT> values, VARIANT *out) {
  return PackNumbers(values, VT_I2, out);
}

HRESULT PackVariantMatrix(std::size_t rows, std::size_t columns, bool twoDimensional,
                          void (*store)(const void *records, std::size_t row, VARIANT *fields),
                          const void *records, VARIANT *out) {
  if (columns == 0 || columns > kMaxRecordFields) return E_INVALIDARG;
  // Dividing avoids overflow in rows * columns: with 16 columns, at most 0x0FFFFFFF rows pass.
  if (rows > 0xFFFFFFFFu / columns) return E_OUTOFMEMORY;
  SAFEARRAY *array = nullptr;
  if (twoDimensional) {
    // First dimension the record, second the field.
    const SAFEARRAYBOUND bounds[2] = {{ULONG(rows), 0}, {ULONG(columns), 0}};
    array = SafeArrayCreate(VT_VARIANT, 2, bounds);
  } else {
    array = SafeArrayCreateVector(VT_VARIANT, 0, ULONG(rows * columns));
  }
  return FillArray(array, VT_VARIANT, out, [&](void *data) {
    // With 3 records of 2 fields, field 1 of record 1 lands at 1 + 1 * 3 = 4. The one-dimensional
    // index leaves out the row, so that form fits a single record.
    auto *elements = static_cast<VARIANT *>(data);
    VARIANT fields[kMaxRecordFields];
    for (std::size_t row = 0; row < rows; ++row) {
      // The previous row's contents now belong to the array through the plain copy below, so the
      // fields are reset with VariantInit; VariantClear would free what the array holds.
      for (std::size_t column = 0; column < columns; ++column)
        VariantInit(&fields[column]);
      store(records, row, fields);
      // The first index varies fastest: element (row, column) is at
      // row + column * rows; a single record is its fields in order.
      for (std::size_t column = 0; column < columns; ++column)
        elements[twoDimensional ? row + column * rows : column] = fields[column];
    }
  });
}

} // namespace plotra::automation::detail
