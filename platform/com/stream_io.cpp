/*
 * Stores a VARIANT as a two-byte type code followed by its value, and reads it back. Both
 * directions ask StoredSize how many value bytes a type has; VT_BSTR is handled apart, through a
 * byte count. The writer works on a private copy with references resolved, while the reader
 * collects the value in a local Variant and touches the caller's only at the end. Nothing seeks
 * back, so after a failure the stream stays where the last transfer left it.
 */
#include "platform/com/stream_io.h"

#include "platform/com/bstr.h"
#include "platform/com/value_size.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

namespace platform::com {

// Values are copied between the variant and the little-endian bytes bit for bit.
static_assert(std::endian::native == std::endian::little);

namespace {

// Size of the stored value of a type, 0 for none, -1 for a type not stored.
int StoredSize(VARTYPE vt) {
  // A zero from FixedValueSize means refusal below, so the two types without value bytes are
  // settled here.
  if (vt == VT_EMPTY || vt == VT_NULL) return 0;
  const std::size_t size = FixedValueSize(vt);
  return size > 0 ? int(size) : -1;
}

// Lowest byte first: 0x1234 with size 2 gives 34 12. Sizes run from 0, which writes nothing, to 8,
// the width of the shifted value.
void PutLittleEndian(std::uint8_t *out, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i)
    out[i] = std::uint8_t(value >> (8 * i));
}

std::uint64_t GetLittleEndian(const std::uint8_t *in, int size) {
  std::uint64_t value = 0;
  // A byte is widened before the shift, since shifting an int by 32 or more is undefined.
  for (int i = 0; i < size; ++i)
    value |= std::uint64_t(in[i]) << (8 * i);
  return value;
}

HRESULT ReadBstr(ISequentialStream *stream, BSTR *result) {
  std::uint32_t bytes = 0;
  HRESULT hr = ReadUInt32(stream, &bytes);
  if (FAILED(hr)) return hr;
  if (bytes == 0) {
    *result = nullptr;
    return S_OK;
  }
  // Zero is gone already, so an even count is at least 2 and the `bytes - 2` below cannot wrap.
  if (bytes % 2 != 0) return E_FAIL;
  // Read in chunks, so that a bogus count cannot allocate more than the
  // stream really holds.
  std::vector<std::uint8_t> data;
  try {
    while (data.size() < bytes) {
      // A count of 100000 is read as 65536 and then 34464 bytes.
      const std::size_t chunk = std::min<std::size_t>(bytes - data.size(), 1 << 16);
      const std::size_t at = data.size();
      data.resize(at + chunk);
      hr = ReadExact(stream, data.data() + at, ULONG(chunk));
      if (FAILED(hr)) return hr;
    }
  } catch (const std::bad_alloc &) {
    return E_OUTOFMEMORY;
  }
  if (data[bytes - 1] != 0 || data[bytes - 2] != 0) return E_FAIL;
  // The NUL is not part of the length: 6 bytes make 2 units.
  const UINT units = (bytes - 2) / 2;
  BSTR text = SysAllocStringLen(nullptr, units);
  if (text == nullptr) return E_OUTOFMEMORY;
  for (UINT i = 0; i < units; ++i)
    text[i] = char16_t(data[2 * i] | data[2 * i + 1] << 8);
  *result = text;
  return S_OK;
}

} // namespace

HRESULT ReadExact(ISequentialStream *stream, void *data, ULONG size) {
  if (stream == nullptr) return E_POINTER;
  auto *out = static_cast<std::uint8_t *>(data);
  ULONG total = 0;
  // A stream may deliver less than asked for without failing, so the rest is requested again. Size
  // 0 makes no call and succeeds, which VT_EMPTY relies on.
  while (total < size) {
    ULONG got = 0;
    const HRESULT hr = stream->Read(out + total, size - total, &got);
    if (FAILED(hr)) return hr;
    if (got == 0) return E_FAIL; // the stream has ended
    total += got;
  }
  return S_OK;
}

HRESULT WriteExact(ISequentialStream *stream, const void *data, ULONG size) {
  if (stream == nullptr) return E_POINTER;
  ULONG written = 0;
  const HRESULT hr = stream->Write(data, size, &written);
  if (FAILED(hr)) return hr;
  return written == size ? S_OK : STG_E_MEDIUMFULL;
}

HRESULT ReadUInt32(ISequentialStream *stream, std::uint32_t *value) {
  std::uint8_t b[4];
  const HRESULT hr = ReadExact(stream, b, 4);
  if (SUCCEEDED(hr)) *value = std::uint32_t(GetLittleEndian(b, 4));
  return hr;
}

HRESULT WriteUInt32(ISequentialStream *stream, std::uint32_t value) {
  std::uint8_t b[4];
  PutLittleEndian(b, value, 4);
  return WriteExact(stream, b, 4);
}

HRESULT WriteVariantToStream(ISequentialStream *stream, const VARIANT &value) {
  if (stream == nullptr) return E_POINTER;
  Variant plain;
  // Follows a VT_BYREF, so the type tested below is that of the target.
  HRESULT hr = VariantCopyInd(&plain, &value);
  if (FAILED(hr)) return hr;
  const int size = StoredSize(plain.vt);
  if (size < 0 && plain.vt != VT_BSTR) return DISP_E_BADVARTYPE;
  std::uint8_t head[2 + 8];
  PutLittleEndian(head, plain.vt, 2);
  if (plain.vt != VT_BSTR) {
    std::uint64_t bits = 0;
    // The union's members share one address, so the first `size` bytes are the value whatever its
    // type.
    std::memcpy(&bits, &plain.llVal, std::size_t(size));
    PutLittleEndian(head + 2, bits, size);
    return WriteExact(stream, head, ULONG(2 + size));
  }
  const UINT units = SysStringLen(plain.bstrVal);
  // Null gives 0, an empty text 2 and "ab" 6, which keeps null and empty apart.
  const std::uint32_t bytes = plain.bstrVal == nullptr ? 0 : (units + 1) * 2;
  PutLittleEndian(head + 2, bytes, 4);
  hr = WriteExact(stream, head, 6);
  if (FAILED(hr) || bytes == 0) return hr;
  try {
    // Filled with zeros, so the last two bytes already are the NUL.
    std::vector<std::uint8_t> data(bytes, 0);
    for (UINT i = 0; i < units; ++i)
      PutLittleEndian(&data[2 * i], plain.bstrVal[i], 2);
    return WriteExact(stream, data.data(), bytes);
  } catch (const std::bad_alloc &) {
    return E_OUTOFMEMORY;
  }
}

HRESULT ReadVariantFromStream(ISequentialStream *stream, VARIANT *result, VARTYPE expected) {
  if (stream == nullptr || result == nullptr) return E_POINTER;
  std::uint8_t head[8];
  HRESULT hr = ReadExact(stream, head, 2);
  if (FAILED(hr)) return hr;
  const VARTYPE vt = VARTYPE(GetLittleEndian(head, 2));
  const int size = StoredSize(vt);
  if (size < 0 && vt != VT_BSTR) return DISP_E_BADVARTYPE;
  if (expected != VT_EMPTY && vt != expected) return DISP_E_TYPEMISMATCH;
  Variant value;
  if (vt == VT_BSTR) {
    BSTR text = nullptr;
    hr = ReadBstr(stream, &text);
    if (FAILED(hr)) return hr;
    value.vt = VT_BSTR;
    value.bstrVal = text;
  } else {
    hr = ReadExact(stream, head, ULONG(size));
    if (FAILED(hr)) return hr;
    const std::uint64_t bits = GetLittleEndian(head, size);
    value.vt = vt;
    std::memcpy(&value.llVal, &bits, std::size_t(size));
  }
  // Reading is complete by now; what the caller's variant held is released before Detach hands the
  // new value over.
  hr = VariantClear(result);
  if (FAILED(hr)) return hr;
  value.Detach(result);
  return S_OK;
}

} // namespace platform::com
