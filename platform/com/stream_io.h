// Reading and writing values on a stream, and the layout in which a control
// saves its properties: for each property its VARIANT, as the VARTYPE (two
// bytes) followed by the value:
//   VT_EMPTY, VT_NULL                      nothing
//   VT_I1, VT_UI1                          1 byte
//   VT_I2, VT_UI2, VT_BOOL                 2 bytes
//   VT_I4, VT_UI4, VT_INT, VT_UINT,
//   VT_R4, VT_ERROR                        4 bytes
//   VT_I8, VT_UI8, VT_R8                   8 bytes
//   VT_BSTR                                a 4-byte byte count that includes the NUL
//                                          code unit (0 for a null BSTR), then the
//                                          UTF-16 code units and the NUL
// All numbers little-endian. Objects, arrays and references are not stored
// (DISP_E_BADVARTYPE).
//
// Errors on reading: E_FAIL when the stream ends inside a value (truncated
// data) or a text is malformed (odd byte count, no NUL at its end);
// DISP_E_BADVARTYPE for a type code that is not stored;
// DISP_E_TYPEMISMATCH when the type is not the expected one; the stream's
// own errors as they come.
#pragma once

#include "platform/com/stream.h"
#include "platform/com/variant.h"

#include <cstdint>

namespace platform::com {

// Exactly `size` bytes, or E_FAIL when the stream ends first.
HRESULT ReadExact(ISequentialStream *stream, void *data, ULONG size);
// All `size` bytes, or STG_E_MEDIUMFULL when the stream takes fewer.
HRESULT WriteExact(ISequentialStream *stream, const void *data, ULONG size);

HRESULT ReadUInt32(ISequentialStream *stream, std::uint32_t *value);
HRESULT WriteUInt32(ISequentialStream *stream, std::uint32_t value);

// Writes a value (a VT_BYREF value is written as the value it points at).
HRESULT WriteVariantToStream(ISequentialStream *stream, const VARIANT &value);

// Reads a value into `result` (a valid variant, cleared on success; left
// untouched on failure). With `expected` other than VT_EMPTY, a value of
// another type is refused after its type code has been read.
HRESULT ReadVariantFromStream(ISequentialStream *stream, VARIANT *result,
                              VARTYPE expected = VT_EMPTY);

} // namespace platform::com
