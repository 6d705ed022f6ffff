// SAFEARRAY, the array type of automation: a descriptor of dimensions and
// bounds over one block of elements, with a lock count.
//
// Layout as documented: rgsabound holds the bounds in reverse order (the
// last dimension first), and the first index varies fastest in memory
// (column-major: element (i, j) of a rows x cols array is at i + j * rows).
// Index arrays (rgIndices) name the first dimension first. The descriptor
// records its element type (FADF_HAVEVARTYPE). Element types: VT_I1, VT_I2,
// VT_I4, VT_I8, VT_UI1, VT_UI2, VT_UI4, VT_UI8, VT_INT, VT_UINT, VT_R4,
// VT_R8, VT_BOOL, VT_ERROR, VT_BSTR, VT_DISPATCH, VT_UNKNOWN and VT_VARIANT.
//
// Every function takes arrays made by SafeArrayCreate, SafeArrayCreateVector
// or SafeArrayCopy, never a descriptor built by hand.
//
// Ownership: an array owns its BSTR, interface and VARIANT elements;
// SafeArrayDestroy frees them. Arrays live on the task heap, so one module
// may destroy what another created.
#pragma once

#include "platform/com/hresult.h"
#include "platform/com/variant.h"

struct SAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
};

struct SAFEARRAY {
  USHORT cDims;
  USHORT fFeatures;
  ULONG cbElements;
  ULONG cLocks;
  PVOID pvData;
  SAFEARRAYBOUND rgsabound[1]; // cDims entries, last dimension first
};
using LPSAFEARRAY = SAFEARRAY *;

inline constexpr USHORT FADF_AUTO = 0x0001;
inline constexpr USHORT FADF_STATIC = 0x0002;
inline constexpr USHORT FADF_EMBEDDED = 0x0004;
inline constexpr USHORT FADF_FIXEDSIZE = 0x0010;
inline constexpr USHORT FADF_RECORD = 0x0020;
inline constexpr USHORT FADF_HAVEIID = 0x0040;
inline constexpr USHORT FADF_HAVEVARTYPE = 0x0080;
inline constexpr USHORT FADF_BSTR = 0x0100;
inline constexpr USHORT FADF_UNKNOWN = 0x0200;
inline constexpr USHORT FADF_DISPATCH = 0x0400;
inline constexpr USHORT FADF_VARIANT = 0x0800;

// A new array of `dims` dimensions (1 to 64) with the given bounds, first
// dimension first, its elements zero (empty texts, null interfaces, VT_EMPTY
// variants). Null for an unsupported element type, a bad dimension count,
// an element count that overflows or when memory is short.
SAFEARRAY *SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND *bounds);

// A new one-dimensional array.
SAFEARRAY *SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements);

// Frees the array and its elements. Null is allowed (S_OK).
// DISP_E_ARRAYISLOCKED while locked.
HRESULT SafeArrayDestroy(SAFEARRAY *array);

// A deep copy (texts and variants duplicated, interfaces AddRef'd) into
// *result. E_INVALIDARG for null arguments, E_OUTOFMEMORY.
HRESULT SafeArrayCopy(SAFEARRAY *array, SAFEARRAY **result);

UINT SafeArrayGetDim(SAFEARRAY *array);
UINT SafeArrayGetElemsize(SAFEARRAY *array);
HRESULT SafeArrayGetVartype(SAFEARRAY *array, VARTYPE *vt);

// Bounds of dimension `dim`, counted from 1 (the first dimension). The
// upper bound of an empty dimension is the lower bound - 1.
// DISP_E_BADINDEX for a dimension that does not exist.
HRESULT SafeArrayGetLBound(SAFEARRAY *array, UINT dim, LONG *bound);
HRESULT SafeArrayGetUBound(SAFEARRAY *array, UINT dim, LONG *bound);

// Lock counting: a locked array cannot be destroyed. Unlocking an array
// that is not locked gives E_UNEXPECTED.
HRESULT SafeArrayLock(SAFEARRAY *array);
HRESULT SafeArrayUnlock(SAFEARRAY *array);

// Locks the array and gives the address of its elements; the caller calls
// SafeArrayUnaccessData when done.
HRESULT SafeArrayAccessData(SAFEARRAY *array, void **data);
HRESULT SafeArrayUnaccessData(SAFEARRAY *array);

// The address of one element (the array should be locked meanwhile).
// DISP_E_BADINDEX for an index outside its dimension's bounds.
HRESULT SafeArrayPtrOfIndex(SAFEARRAY *array, const LONG *indices, void **element);

// Copies one element out: `value` points at storage of the element type
// (a BSTR, VARIANT or interface pointer receives a new copy or reference,
// owned by the caller; a VARIANT is overwritten without being cleared).
// DISP_E_BADINDEX for an index out of bounds.
HRESULT SafeArrayGetElement(SAFEARRAY *array, const LONG *indices, void *value);

// Stores a copy of one element and frees the element it replaces. `value`
// is the BSTR itself for VT_BSTR, the interface pointer itself for
// VT_DISPATCH and VT_UNKNOWN, and points at the value for the other types
// (a VARIANT* for VT_VARIANT). DISP_E_BADINDEX for an index out of bounds,
// E_OUTOFMEMORY.
HRESULT SafeArrayPutElement(SAFEARRAY *array, const LONG *indices, void *value);
