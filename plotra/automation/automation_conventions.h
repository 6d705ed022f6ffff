// The conventions every member of the automation interface follows on the
// way from a hook's typed answer to the caller's result (used by the
// generated PlotraAutomationBase; see its header for the rules).
#pragma once

#include "plotra/automation/value_types.h"

#include "platform/com/bstr.h"
#include "platform/com/safearray.h"
#include "platform/com/variant.h"

#include <span>
#include <vector>

namespace plotra::automation::detail {

// The HRESULT for the exception being handled: E_OUTOFMEMORY for
// std::bad_alloc, E_UNEXPECTED for anything else. Call only in a handler.
HRESULT CurrentExceptionResult() noexcept;

// Runs a hook that answers no value.
template <class Hook> HRESULT Perform(Hook &&hook) noexcept {
  try {
    return hook();
  } catch (...) {
    return CurrentExceptionResult();
  }
}

// Runs a hook that answers a scalar, a Boolean or a text into *out.
template <ValueType type, class Out, class Hook> HRESULT Produce(Out *out, Hook &&hook) noexcept {
  if (out == nullptr) return E_POINTER;
  try {
    if constexpr (type == ValueType::Bool) {
      *out = VARIANT_FALSE;
      bool value = false;
      const HRESULT hr = hook(value);
      if (SUCCEEDED(hr)) *out = value ? VARIANT_TRUE : VARIANT_FALSE;
      return hr;
    } else if constexpr (type == ValueType::Bstr) {
      *out = nullptr;
      platform::com::Bstr value;
      const HRESULT hr = hook(value);
      if (SUCCEEDED(hr)) *out = value.Detach();
      return hr;
    } else {
      return hook(*out);
    }
  } catch (...) {
    return CurrentExceptionResult();
  }
}

// Packs into `out` (holding nothing) a zero-based VT_ARRAY of VT_I4 or VT_I2.
// E_OUTOFMEMORY when the array cannot be made; the failure of locking or
// unlocking the array. `out` stays VT_EMPTY on failure.
HRESULT PackArray(std::span<const LONG> values, VARIANT *out);
HRESULT PackArray(std::span<const SHORT> values, VARIANT *out);

// Packs one record (rows 1) as a zero-based VT_ARRAY of VT_VARIANT, one
// element per field; or records as a two-dimensional VT_ARRAY of VT_VARIANT,
// the first index the record (0 to rows - 1), the second the field.
// `store(records, i, fields)` writes the fields of record i into VARIANTs
// that hold nothing. Failures as PackArray.
HRESULT PackVariantMatrix(std::size_t rows, std::size_t columns, bool twoDimensional,
                          void (*store)(const void *records, std::size_t row, VARIANT *fields),
                          const void *records, VARIANT *out);

template <class Record>
void StoreRecordFields(const void *records, std::size_t row, VARIANT *fields) {
  StoreFields(static_cast<const Record *>(records)[row], fields);
}

// The most fields a record of a VARIANT result may have.
inline constexpr std::size_t kMaxRecordFields = 16;

template <class Record>
concept PackedRecord = requires(const Record &record, VARIANT *fields) {
  StoreFields(record, fields);
}
&&Record::kFieldCount > 0 && Record::kFieldCount <= kMaxRecordFields;

// What a VARIANT result carries, by the hook's answer type.
inline HRESULT Pack(const std::vector<LONG> &values, VARIANT *out) {
  return PackArray(std::span<const LONG>(values), out);
}
inline HRESULT Pack(const std::vector<SHORT> &values, VARIANT *out) {
  return PackArray(std::span<const SHORT>(values), out);
}
template <PackedRecord Record> HRESULT Pack(const Record &record, VARIANT *out) {
  return PackVariantMatrix(1, Record::kFieldCount, false, &StoreRecordFields<Record>, &record, out);
}
template <PackedRecord Record> HRESULT Pack(const std::vector<Record> &records, VARIANT *out) {
  return PackVariantMatrix(records.size(), Record::kFieldCount, true, &StoreRecordFields<Record>,
                           records.data(), out);
}

// Runs a hook that answers a VARIANT result in a `Value`. The result is
// VT_EMPTY first; only an S_OK answer is packed into it.
template <class Value, class Hook> HRESULT ProduceVariant(VARIANT *out, Hook &&hook) noexcept {
  if (out == nullptr) return E_POINTER;
  VariantInit(out);
  try {
    Value value{};
    const HRESULT hr = hook(value);
    return hr == S_OK ? Pack(value, out) : hr;
  } catch (...) {
    return CurrentExceptionResult();
  }
}

} // namespace plotra::automation::detail
