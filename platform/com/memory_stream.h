// An IStream over bytes in memory: what a host saves an object's state into
// and loads it back from.
//
// Reads past the end return fewer bytes (S_OK with the count), as a memory
// stream does; a seek before the start is STG_E_INVALIDFUNCTION; a seek past
// the end is allowed and a write there fills the gap with zeros. Clones
// share the bytes and have their own position. The stream holds at most
// kMaxMemoryStreamSize bytes (STG_E_MEDIUMFULL beyond). Region locks are
// not supported; Commit and Revert do nothing (the stream is not
// transacted). One thread at a time.
#pragma once

#include "platform/com/com_object.h"
#include "platform/com/stream.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace platform::com {

inline constexpr std::uint64_t kMaxMemoryStreamSize = std::uint64_t(1) << 30;

class MemoryStream final : public ComObject<IStream> {
public:
  MemoryStream() : MemoryStream(std::vector<std::uint8_t>()) {}
  explicit MemoryStream(std::vector<std::uint8_t> bytes);
  explicit MemoryStream(std::span<const std::uint8_t> bytes)
      : MemoryStream(std::vector<std::uint8_t>(bytes.begin(), bytes.end())) {}

  const std::vector<std::uint8_t> &Bytes() const noexcept { return *bytes_; }
  std::uint64_t Position() const noexcept { return position_; }

  HRESULT Read(void *pv, ULONG cb, ULONG *pcbRead) override;
  HRESULT Write(const void *pv, ULONG cb, ULONG *pcbWritten) override;
  HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER *plibNewPosition) override;
  HRESULT SetSize(ULARGE_INTEGER libNewSize) override;
  HRESULT CopyTo(IStream *pstm, ULARGE_INTEGER cb, ULARGE_INTEGER *pcbRead,
                 ULARGE_INTEGER *pcbWritten) override;
  HRESULT Commit(DWORD grfCommitFlags) override;
  HRESULT Revert() override;
  HRESULT LockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) override;
  HRESULT UnlockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) override;
  HRESULT Stat(STATSTG *pstatstg, DWORD grfStatFlag) override;
  HRESULT Clone(IStream **ppstm) override;

private:
  MemoryStream(std::shared_ptr<std::vector<std::uint8_t>> bytes, std::uint64_t position)
      : bytes_(std::move(bytes)), position_(position) {}

  std::shared_ptr<std::vector<std::uint8_t>> bytes_;
  std::uint64_t position_ = 0;
};

} // namespace platform::com
