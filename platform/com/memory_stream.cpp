/*
 * Serves stream calls from a byte vector held by shared pointer, so a write or resize through one
 * clone shows at once in the others. Read, Write and CopyTo start at position_ and advance it,
 * Seek replaces it, and SetSize changes the vector but not the position. The position can
 * therefore lie past the end, so reading code compares it with the current size first.
 */
#include "platform/com/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platform::com {

MemoryStream::MemoryStream(std::vector<std::uint8_t> bytes)
    : bytes_(std::make_shared<std::vector<std::uint8_t>>(std::move(bytes))) {}

HRESULT MemoryStream::Read(void *pv, ULONG cb, ULONG *pcbRead) {
  if (pcbRead != nullptr) *pcbRead = 0;
  if (pv == nullptr && cb > 0) return STG_E_INVALIDPOINTER;
  const std::uint64_t size = bytes_->size();
  // The position is tested first because size - position_ is unsigned and would wrap past the end.
  // With size 10, position 8 and cb 5, n is 2; with position 12 it is 0.
  const ULONG n = position_ >= size ? 0 : ULONG(std::min<std::uint64_t>(cb, size - position_));
  if (n > 0) std::memcpy(pv, bytes_->data() + position_, n);
  position_ += n;
  if (pcbRead != nullptr) *pcbRead = n;
  return S_OK;
}

HRESULT MemoryStream::Write(const void *pv, ULONG cb, ULONG *pcbWritten) {
  if (pcbWritten != nullptr) *pcbWritten = 0;
  if (pv == nullptr && cb > 0) return STG_E_INVALIDPOINTER;
  const std::uint64_t end = position_ + cb;
  if (end > kMaxMemoryStreamSize) return STG_E_MEDIUMFULL;
  try {
    // Growth comes before the copy and before position_ moves, so a failed allocation leaves the
    // position unchanged and the reported count at 0.
    if (end > bytes_->size()) bytes_->resize(std::size_t(end));
  } catch (const std::bad_alloc &) {
    return STG_E_MEDIUMFULL;
  }
  if (cb > 0) std::memcpy(bytes_->data() + position_, pv, cb);
  position_ = end;
  if (pcbWritten != nullptr) *pcbWritten = cb;
  return S_OK;
}

HRESULT MemoryStream::Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin,
                           ULARGE_INTEGER *plibNewPosition) {
  std::int64_t base = 0;
  switch (dwOrigin) {
  case STREAM_SEEK_SET:
    break;
  case STREAM_SEEK_CUR:
    base = std::int64_t(position_);
    break;
  case STREAM_SEEK_END:
    base = std::int64_t(bytes_->size());
    break;
  default:
    return STG_E_INVALIDFUNCTION;
  }
  // Comparing the move with the room on either side avoids forming base + move before it is known
  // to fit. From base 10, a move of -11 is refused and -10 lands on 0.
  const std::int64_t move = dlibMove.QuadPart;
  // The target must lie in 0 .. kMaxMemoryStreamSize (no overflow either way).
  if (move < -base || move > std::int64_t(kMaxMemoryStreamSize) - base)
    return STG_E_INVALIDFUNCTION;
  position_ = std::uint64_t(base + move);
  if (plibNewPosition != nullptr) plibNewPosition->QuadPart = position_;
  return S_OK;
}

HRESULT MemoryStream::SetSize(ULARGE_INTEGER libNewSize) {
  if (libNewSize.QuadPart > kMaxMemoryStreamSize) return STG_E_MEDIUMFULL;
  try {
    bytes_->resize(std::size_t(libNewSize.QuadPart));
  } catch (const std::bad_alloc &) {
    return STG_E_MEDIUMFULL;
  }
  return S_OK;
}

HRESULT MemoryStream::CopyTo(IStream *pstm, ULARGE_INTEGER cb, ULARGE_INTEGER *pcbRead,
                             ULARGE_INTEGER *pcbWritten) {
  if (pcbRead != nullptr) pcbRead->QuadPart = 0;
  if (pcbWritten != nullptr) pcbWritten->QuadPart = 0;
  if (pstm == nullptr) return STG_E_INVALIDPOINTER;
  const std::uint64_t size = bytes_->size();
  std::uint64_t left =
      position_ >= size ? 0 : std::min<std::uint64_t>(cb.QuadPart, size - position_);
  std::uint64_t read = 0, written = 0;
  HRESULT hr = S_OK;
  // In chunks: the destination may be this stream's own clone.
  std::vector<std::uint8_t> chunk;
  while (left > 0 && SUCCEEDED(hr)) {
    // A copy of 70000 bytes takes chunks of 65536 and 4464. Each is copied out because writing to
    // a clone may resize the shared vector and invalidate pointers into it.
    const ULONG n = ULONG(std::min<std::uint64_t>(left, 1 << 16));
    chunk.assign(bytes_->begin() + std::ptrdiff_t(position_),
                 bytes_->begin() + std::ptrdiff_t(position_ + n));
    // The source advances before the write, so after a failure the read count can exceed the
    // written count.
    position_ += n;
    read += n;
    left -= n;
    ULONG done = 0;
    hr = pstm->Write(chunk.data(), n, &done);
    written += done;
    // A short write reported as success becomes an error, which also ends the loop.
    if (SUCCEEDED(hr) && done < n) hr = STG_E_MEDIUMFULL;
  }
  if (pcbRead != nullptr) pcbRead->QuadPart = read;
  if (pcbWritten != nullptr) pcbWritten->QuadPart = written;
  return hr;
}

HRESULT MemoryStream::Commit(DWORD) {
  return S_OK;
}

HRESULT MemoryStream::Revert() {
  return S_OK;
}

HRESULT MemoryStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
  return STG_E_INVALIDFUNCTION;
}

HRESULT MemoryStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
  return STG_E_INVALIDFUNCTION;
}

HRESULT MemoryStream::Stat(STATSTG *pstatstg, DWORD) {
  if (pstatstg == nullptr) return STG_E_INVALIDPOINTER;
  *pstatstg = STATSTG{};
  pstatstg->type = STGTY_STREAM;
  pstatstg->cbSize.QuadPart = bytes_->size();
  pstatstg->grfMode = STGM_READWRITE;
  return S_OK;
}

HRESULT MemoryStream::Clone(IStream **ppstm) {
  if (ppstm == nullptr) return STG_E_INVALIDPOINTER;
  *ppstm = nullptr;
  try {
    *ppstm = new MemoryStream(bytes_, position_);
  } catch (const std::bad_alloc &) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

} // namespace platform::com
