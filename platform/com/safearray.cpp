/*
 * The array is two task-heap blocks: a descriptor with its element type stored in a prefix before
 * it, and a data block that is absent when there are no elements. Creation zeroes the data, so an
 * element can be freed before anything was stored in it. Copying, reading, storing and destroying
 * go through CopyElement and FreeElement, which deal with what each type owns. Callers name
 * dimensions first to last while the descriptor keeps them reversed, so functions taking a
 * dimension or index turn the order round. Each lock needs its unlock, because SafeArrayDestroy
 * refuses while the count is above zero.
 */
#include "platform/com/safearray.h"

#include "platform/com/task_memory.h"
#include "platform/com/unknown.h"
#include "platform/com/value_size.h"

#include <cstring>
#include <limits>

namespace {

// The element type is kept in the four bytes before the descriptor; the
// prefix is 16 bytes so that the descriptor stays aligned.
constexpr std::size_t kPrefix = 16;
// The 65535th nested lock succeeds; the next one gets E_UNEXPECTED.
constexpr ULONG kMaxLocks = 0xFFFF;
constexpr std::uint64_t kMaxDataBytes = std::numeric_limits<ULONG>::max();

// Zero means the type cannot be an element, and SafeArrayCreate refuses it on that. The switch is
// reached for types without a fixed value size: texts and interfaces take one pointer, variants a
// whole VARIANT.
ULONG ElementSize(VARTYPE vt) {
  if (const std::size_t size = platform::com::FixedValueSize(vt)) return ULONG(size);
  switch (vt) {
  case VT_BSTR:
    return sizeof(BSTR);
  case VT_DISPATCH:
  case VT_UNKNOWN:
    return sizeof(IUnknown *);
  case VT_VARIANT:
    return sizeof(VARIANT);
  default:
    return 0;
  }
}

// These flags only describe the array to callers. The functions here decide ownership by
// StoredType, so changing a flag does not change what gets freed.
USHORT FeaturesOf(VARTYPE vt) {
  switch (vt) {
  case VT_BSTR:
    return FADF_HAVEVARTYPE | FADF_BSTR;
  case VT_DISPATCH:
    return FADF_HAVEVARTYPE | FADF_DISPATCH;
  case VT_UNKNOWN:
    return FADF_HAVEVARTYPE | FADF_UNKNOWN;
  case VT_VARIANT:
    return FADF_HAVEVARTYPE | FADF_VARIANT;
  default:
    return FADF_HAVEVARTYPE;
  }
}

// Reads back what AllocateDescriptor wrote just before the descriptor, which is why an array from
// any other source must not come here.
VARTYPE StoredType(const SAFEARRAY *array) {
  DWORD vt = 0;
  std::memcpy(&vt, reinterpret_cast<const char *>(array) - sizeof(DWORD), sizeof(DWORD));
  return VARTYPE(vt);
}

SAFEARRAYBOUND *Bounds(SAFEARRAY *array) {
  return array->rgsabound;
}

// One dimension of zero elements makes the whole product zero, which matches the null pvData of
// such an array.
std::uint64_t ElementCount(SAFEARRAY *array) {
  std::uint64_t n = 1;
  for (USHORT d = 0; d < array->cDims; ++d)
    n *= Bounds(array)[d].cElements;
  return n;
}

// Frees what one element owns and zeroes it.
void FreeElement(VARTYPE vt, void *element) {
  switch (vt) {
  case VT_BSTR: {
    BSTR *b = static_cast<BSTR *>(element);
    SysFreeString(*b);
    *b = nullptr;
    break;
  }
  case VT_DISPATCH:
  case VT_UNKNOWN: {
    IUnknown **u = static_cast<IUnknown **>(element);
    if (*u) (*u)->Release();
    *u = nullptr;
    break;
  }
  case VT_VARIANT:
    VariantClear(static_cast<VARIANT *>(element));
    break;
  default:
    break;
  }
}

// Copies one element's value into storage that holds nothing.
HRESULT CopyElement(VARTYPE vt, const void *from, void *to, ULONG size) {
  switch (vt) {
  case VT_BSTR: {
    const BSTR b = *static_cast<const BSTR *>(from);
    BSTR copy = nullptr;
    if (b != nullptr) {
      // Copying by byte length keeps embedded null characters and odd byte counts that a copy up
      // to a terminator would lose.
      copy = SysAllocStringByteLen(reinterpret_cast<const char *>(b), SysStringByteLen(b));
      if (copy == nullptr) return E_OUTOFMEMORY;
    }
    *static_cast<BSTR *>(to) = copy;
    return S_OK;
  }
  case VT_DISPATCH:
  case VT_UNKNOWN: {
    IUnknown *u = *static_cast<IUnknown *const *>(from);
    if (u) u->AddRef();
    *static_cast<IUnknown **>(to) = u;
    return S_OK;
  }
  case VT_VARIANT:
    // VariantCopy clears its destination first, so raw storage has to become VT_EMPTY before the
    // call, or leftover bytes would be freed as a value.
    VariantInit(static_cast<VARIANT *>(to));
    return VariantCopy(static_cast<VARIANT *>(to), static_cast<const VARIANT *>(from));
  default:
    std::memcpy(to, from, size);
    return S_OK;
  }
}

SAFEARRAY *AllocateDescriptor(VARTYPE vt, UINT dims) {
  // SAFEARRAY already contains one bound, so only dims - 1 more are added: three dimensions need
  // room for two extra. With dims at 0 the subtraction would wrap, which SafeArrayCreate rules out
  // beforehand.
  const std::size_t size = kPrefix + sizeof(SAFEARRAY) + (dims - 1) * sizeof(SAFEARRAYBOUND);
  auto *block = static_cast<char *>(CoTaskMemAlloc(size));
  if (block == nullptr) return nullptr;
  // Zeroing also sets the lock count to 0 and pvData to null, the state SafeArrayCreate relies on
  // for an array without elements.
  std::memset(block, 0, size);
  const DWORD type = vt;
  std::memcpy(block + kPrefix - sizeof(DWORD), &type, sizeof(DWORD));
  auto *array = reinterpret_cast<SAFEARRAY *>(block + kPrefix);
  array->cDims = USHORT(dims);
  array->fFeatures = FeaturesOf(vt);
  array->cbElements = ElementSize(vt);
  return array;
}

void FreeDescriptor(SAFEARRAY *array) {
  // The allocation began kPrefix bytes before the descriptor, and only that address may go back to
  // the task heap.
  CoTaskMemFree(reinterpret_cast<char *>(array) - kPrefix);
}

} // namespace

SAFEARRAY *SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND *bounds) {
  const ULONG size = ElementSize(vt);
  if (size == 0 || dims == 0 || dims > 64 || bounds == nullptr) return nullptr;
  std::uint64_t count = 1;
  for (UINT d = 0; d < dims; ++d) {
    count *= bounds[d].cElements;
    // Checking in every round keeps the 64-bit product from wrapping: the previous byte total fits
    // in a ULONG, and multiplying it by another ULONG still fits. For example, 65536 x 65536
    // one-byte elements give 2^32, one more than the limit, and are refused.
    if (count * size > kMaxDataBytes) return nullptr;
  }
  SAFEARRAY *array = AllocateDescriptor(vt, dims);
  if (array == nullptr) return nullptr;
  // Reverses the order: bounds {rows, cols} are stored as {cols, rows}.
  for (UINT d = 0; d < dims; ++d)
    Bounds(array)[dims - 1 - d] = bounds[d];
  const std::size_t bytes = std::size_t(count * size);
  if (bytes > 0) {
    array->pvData = CoTaskMemAlloc(bytes);
    if (array->pvData == nullptr) {
      FreeDescriptor(array);
      return nullptr;
    }
    // Zero is VT_EMPTY, a null BSTR and a null interface alike.
    std::memset(array->pvData, 0, bytes);
  }
  return array;
}

SAFEARRAY *SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements) {
  const SAFEARRAYBOUND bound{elements, lowerBound};
  return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY *array) {
  if (array == nullptr) return S_OK;
  // Tested before anything is freed, so a refused call leaves the array fully usable.
  if (array->cLocks > 0) return DISP_E_ARRAYISLOCKED;
  const VARTYPE vt = StoredType(array);
  if (array->pvData != nullptr) {
    const std::uint64_t count = ElementCount(array);
    auto *data = static_cast<char *>(array->pvData);
    // Other types own nothing and need no walk. A new owning type must be added here as well as in
    // FreeElement and CopyElement.
    if (vt == VT_BSTR || vt == VT_DISPATCH || vt == VT_UNKNOWN || vt == VT_VARIANT)
      for (std::uint64_t i = 0; i < count; ++i)
        FreeElement(vt, data + i * array->cbElements);
    CoTaskMemFree(array->pvData);
  }
  FreeDescriptor(array);
  return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY *array, SAFEARRAY **result) {
  if (array == nullptr || result == nullptr) return E_INVALIDARG;
  *result = nullptr;
  const VARTYPE vt = StoredType(array);
  SAFEARRAYBOUND bounds[64];
  const UINT dims = array->cDims;
  // SafeArrayCreate reverses the bounds again, so they are first put back in caller order;
  // otherwise the copy would have its dimensions swapped.
  for (UINT d = 0; d < dims; ++d)
    bounds[d] = Bounds(array)[dims - 1 - d];
  SAFEARRAY *copy = SafeArrayCreate(vt, dims, bounds);
  if (copy == nullptr) return E_OUTOFMEMORY;
  const std::uint64_t count = ElementCount(array);
  const auto *from = static_cast<const char *>(array->pvData);
  auto *to = static_cast<char *>(copy->pvData);
  for (std::uint64_t i = 0; i < count; ++i) {
    const HRESULT hr = CopyElement(vt, from + i * array->cbElements, to + i * array->cbElements,
                                   array->cbElements);
    // The elements not yet reached are still zero, so destroying the partly filled copy releases
    // only what was copied so far.
    if (FAILED(hr)) {
      SafeArrayDestroy(copy);
      return hr;
    }
  }
  *result = copy;
  return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY *array) {
  return array == nullptr ? 0 : array->cDims;
}

UINT SafeArrayGetElemsize(SAFEARRAY *array) {
  return array == nullptr ? 0 : array->cbElements;
}

HRESULT SafeArrayGetVartype(SAFEARRAY *array, VARTYPE *vt) {
  if (array == nullptr || vt == nullptr) return E_INVALIDARG;
  *vt = StoredType(array);
  return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY *array, UINT dim, LONG *bound) {
  if (array == nullptr || bound == nullptr) return E_INVALIDARG;
  if (dim < 1 || dim > array->cDims) return DISP_E_BADINDEX;
  *bound = Bounds(array)[array->cDims - dim].lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY *array, UINT dim, LONG *bound) {
  if (array == nullptr || bound == nullptr) return E_INVALIDARG;
  if (dim < 1 || dim > array->cDims) return DISP_E_BADINDEX;
  // A lower bound of 1 with 3 elements gives 3, and with 0 elements gives 0. The sum is done in 64
  // bits because mixing LONG and ULONG would turn a negative lower bound unsigned.
  const SAFEARRAYBOUND &b = Bounds(array)[array->cDims - dim];
  *bound = LONG(std::int64_t(b.lLbound) + std::int64_t(b.cElements) - 1);
  return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY *array) {
  if (array == nullptr) return E_INVALIDARG;
  if (array->cLocks >= kMaxLocks) return E_UNEXPECTED;
  ++array->cLocks;
  return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY *array) {
  if (array == nullptr) return E_INVALIDARG;
  if (array->cLocks == 0) return E_UNEXPECTED;
  --array->cLocks;
  return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY *array, void **data) {
  if (array == nullptr || data == nullptr) return E_INVALIDARG;
  // The lock comes first, so on failure *data is untouched and no unaccess call is due.
  const HRESULT hr = SafeArrayLock(array);
  if (FAILED(hr)) return hr;
  *data = array->pvData;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY *array) {
  return SafeArrayUnlock(array);
}

HRESULT SafeArrayPtrOfIndex(SAFEARRAY *array, const LONG *indices, void **element) {
  if (array == nullptr || indices == nullptr || element == nullptr) return E_INVALIDARG;
  // indices[0] belongs to the first dimension, stored last; it varies fastest.
  std::uint64_t offset = 0, stride = 1;
  // With 3 rows and 2 columns, both starting at 1, indices (3, 2) add 2 * 1 and then 1 * 3, giving
  // element 5, or byte 20 for four-byte elements.
  for (UINT d = 0; d < array->cDims; ++d) {
    const SAFEARRAYBOUND &b = Bounds(array)[array->cDims - 1 - d];
    const std::int64_t i = std::int64_t(indices[d]) - b.lLbound;
    if (i < 0 || i >= std::int64_t(b.cElements)) return DISP_E_BADINDEX;
    offset += std::uint64_t(i) * stride;
    stride *= b.cElements;
  }
  *element = static_cast<char *>(array->pvData) + offset * array->cbElements;
  return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY *array, const LONG *indices, void *value) {
  if (value == nullptr) return E_INVALIDARG;
  void *element = nullptr;
  HRESULT hr = SafeArrayPtrOfIndex(array, indices, &element);
  if (FAILED(hr)) return hr;
  // Held only while copying, so the array cannot be destroyed in between. The caller's storage is
  // not written if the lock fails.
  hr = SafeArrayLock(array);
  if (FAILED(hr)) return hr;
  hr = CopyElement(StoredType(array), element, value, array->cbElements);
  SafeArrayUnlock(array);
  return hr;
}

HRESULT SafeArrayPutElement(SAFEARRAY *array, const LONG *indices, void *value) {
  void *element = nullptr;
  HRESULT hr = SafeArrayPtrOfIndex(array, indices, &element);
  if (FAILED(hr)) return hr;
  const VARTYPE vt = StoredType(array);
  // For these types `value` is the pointer itself, so null is a legal element that empties the
  // slot; for the others it would leave nothing to read.
  const bool byValue = vt == VT_BSTR || vt == VT_DISPATCH || vt == VT_UNKNOWN;
  if (value == nullptr && !byValue) return E_INVALIDARG;
  hr = SafeArrayLock(array);
  if (FAILED(hr)) return hr;
  // The copy is made before the old element is freed, so that storing an
  // element onto itself keeps it.
  BSTR text = static_cast<BSTR>(value);
  IUnknown *object = static_cast<IUnknown *>(value);
  // CopyElement reads through the address of a slot, so a pointer passed by value is first given a
  // local slot to point at.
  const void *from = vt == VT_BSTR ? static_cast<const void *>(&text)
                     : byValue     ? static_cast<const void *>(&object)
                                   : value;
  // Large and aligned enough for every element type. It is never cleaned up, because its bytes,
  // and the ownership in them, move into the array below.
  alignas(VARIANT) unsigned char copy[sizeof(VARIANT)];
  hr = CopyElement(vt, from, copy, array->cbElements);
  // When copying fails, the old element stays in place.
  if (SUCCEEDED(hr)) {
    FreeElement(vt, element);
    std::memcpy(element, copy, array->cbElements);
  }
  SafeArrayUnlock(array);
  return hr;
}
