// What the Invoke fuzzers make their calls of: a reader of the input bytes
// and the maker of VARIANT arguments of every kind: scalars with any bits,
// texts of any byte length (odd ones included), objects, errors, arrays of
// one or two dimensions, references to all of these, and type codes no
// conversion knows.
#pragma once

#include "platform/com/com.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

namespace plotra::automation::fuzzing {

using platform::com::ComObject;
using platform::com::ComPtr;
using platform::com::MakeCom;
using platform::com::Variant;

class Bytes {
public:
  Bytes(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return position_ >= size_; }
  std::uint8_t Byte() { return position_ < size_ ? data_[position_++] : 0; }
  std::uint16_t U16() { return std::uint16_t(Byte() | Byte() << 8); }
  std::uint32_t U32() { return std::uint32_t(U16()) | std::uint32_t(U16()) << 16; }
  std::uint64_t U64() { return std::uint64_t(U32()) | std::uint64_t(U32()) << 32; }
  // Up to `count` bytes, fewer at the end of the input.
  std::vector<char> Take(std::size_t count) {
    const std::size_t n = std::min(count, size_ - std::min(position_, size_));
    std::vector<char> out(data_ + position_, data_ + position_ + n);
    position_ += n;
    return out;
  }

private:
  const std::uint8_t *data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

// An object whose default value (DISPID_VALUE) is a stored VARIANT: what a
// conversion of an object argument asks for.
class ValueObject : public ComObject<IDispatch> {
public:
  Variant value;
  HRESULT GetTypeInfoCount(UINT *n) override { return *n = 0, S_OK; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo **) override { return DISP_E_BADINDEX; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override {
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS *, VARIANT *result, EXCEPINFO *,
                 UINT *) override {
    if (id != DISPID_VALUE || !(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
    return result ? VariantCopy(result, &value) : S_OK;
  }
};

constexpr VARTYPE kElementTypes[] = {
    VT_I1,   VT_I2, VT_I4, VT_I8,   VT_UI1,   VT_UI2,  VT_UI4,     VT_UI8,      VT_INT,
    VT_UINT, VT_R4, VT_R8, VT_BOOL, VT_ERROR, VT_BSTR, VT_VARIANT, VT_DISPATCH, VT_UNKNOWN};

// Type codes that no operation accepts; their payload stays zero.
constexpr VARTYPE kUnknownTypes[] = {VT_CY,
                                     VT_DATE,
                                     VT_DECIMAL,
                                     VT_VOID,
                                     VT_HRESULT,
                                     0x7F,
                                     VT_TYPEMASK,
                                     VARTYPE(VT_VECTOR | VT_I4),
                                     VARTYPE(VT_RESERVED | VT_I4),
                                     VT_ILLEGAL,
                                     VARTYPE(VT_BYREF | VT_EMPTY),
                                     VARTYPE(VT_BYREF | VT_NULL),
                                     VARTYPE(VT_ARRAY | VT_EMPTY),
                                     VARTYPE(VT_ARRAY | VT_VECTOR | VT_I2)};

// Builds the arguments of one call. Every value it makes is owned here and
// freed when the maker goes; rgvarg holds shallow copies.
class ArgumentMaker {
public:
  ArgumentMaker(Bytes &in, IDispatch *self) : in_(in), self_(self) {}

  VARIANT Make(int depth = 0) {
    const std::uint8_t kind = in_.Byte();
    if (kind >= 0xF0) { // a reference to a value held here
      Variant &target = Keep(MakeOwned(depth + 1));
      VARIANT ref;
      VariantInit(&ref);
      if (kind & 1) { // VT_BYREF | VT_VARIANT
        ref.vt = VT_BYREF | VT_VARIANT;
        ref.pvarVal = &target;
      } else if (target.vt == VT_EMPTY || target.vt == VT_NULL) {
        return ref;
      } else {
        ref.vt = VARTYPE(target.vt | VT_BYREF);
        ref.byref = &target.llVal; // every member of the value union starts there
      }
      return ref;
    }
    if (kind >= 0xE0) { // a type code nothing converts
      VARIANT raw;
      VariantInit(&raw);
      raw.vt = kUnknownTypes[in_.Byte() % std::size(kUnknownTypes)];
      return raw;
    }
    VARIANT shallow = Keep(MakeOwned(depth));
    return shallow;
  }

private:
  Variant &Keep(Variant v) {
    kept_.push_back(std::move(v));
    return kept_.back();
  }

  Variant MakeOwned(int depth) {
    const std::uint8_t kind = in_.Byte();
    switch (kind % 12) {
    case 0:
      return Variant();
    case 1:
      return Variant::Null();
    case 2:
      return Text();
    case 3:
      return Object(depth);
    case 4:
      return Variant::Error(SCODE(in_.U32()));
    case 5:
      if (depth < 2) return Array(depth);
      [[fallthrough]];
    default:
      return Scalar(kElementTypes[in_.Byte() % 14]); // numbers, Booleans, errors
    }
  }

  Variant Scalar(VARTYPE vt) {
    Variant v;
    v.vt = vt;
    v.llVal = std::int64_t(in_.U64());
    if (vt == VT_R8 && (in_.Byte() & 1)) v.dblVal = double(std::int32_t(in_.U32())) / 4;
    return v;
  }

  Variant Text() {
    switch (in_.Byte() % 4) {
    case 0: { // any bytes, any length: odd lengths leave half a code unit
      const std::vector<char> bytes = in_.Take(in_.Byte());
      Variant v;
      v.vt = VT_BSTR;
      v.bstrVal = SysAllocStringByteLen(bytes.data(), UINT(bytes.size()));
      return v;
    }
    case 1: {
      Variant v;
      v.vt = VT_BSTR;
      v.bstrVal = nullptr;
      return v;
    }
    default: { // a number or a Boolean as text
      static const char16_t *const kTexts[] = {
          u"12", u" -3.5E2 ", u"True",  u"false",      u"1e400",       u"0x10", u"1,5",
          u"-0", u".5",       u"32768", u"4294967295", u"-2147483649", u"nan",  u""};
      return Variant(kTexts[in_.Byte() % std::size(kTexts)]);
    }
    }
  }

  Variant Object(int depth) {
    switch (in_.Byte() % 4) {
    case 0:
      return Variant(static_cast<IDispatch *>(nullptr));
    case 1:
      return Variant(self_);
    case 2: {
      ComPtr<ValueObject> object = MakeCom<ValueObject>();
      if (depth < 2) {
        VARIANT value = Make(depth + 1);
        VariantCopy(&object->value, &value);
      }
      return Variant(static_cast<IDispatch *>(object.Get()));
    }
    default:
      return Variant(static_cast<IUnknown *>(self_));
    }
  }

  Variant Array(int depth) {
    const VARTYPE vt = kElementTypes[in_.Byte() % std::size(kElementTypes)];
    const UINT dims = 1 + in_.Byte() % 2;
    SAFEARRAYBOUND bounds[2];
    for (UINT d = 0; d < dims; ++d)
      bounds[d] = {ULONG(in_.Byte() % 4), LONG(std::int8_t(in_.Byte()))};
    SAFEARRAY *array = SafeArrayCreate(vt, dims, bounds);
    if (array == nullptr) return Variant();
    const ULONG count = bounds[0].cElements * (dims == 2 ? bounds[1].cElements : 1);
    void *data = nullptr;
    if (count > 0 && SUCCEEDED(SafeArrayAccessData(array, &data))) {
      auto *bytes = static_cast<unsigned char *>(data);
      for (ULONG k = 0; k < count; ++k) {
        unsigned char *element = bytes + std::size_t(k) * SafeArrayGetElemsize(array);
        if (vt == VT_BSTR) {
          VARIANT text;
          Text().Detach(&text);
          *reinterpret_cast<BSTR *>(element) = text.bstrVal;
        } else if (vt == VT_VARIANT) {
          Variant inner = MakeOwned(depth + 1);
          inner.Detach(reinterpret_cast<VARIANT *>(element));
        } else if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
          if (in_.Byte() & 1) {
            self_->AddRef();
            *reinterpret_cast<IDispatch **>(element) = self_;
          }
        } else {
          const std::uint64_t bits = in_.U64();
          std::memcpy(element, &bits, SafeArrayGetElemsize(array));
        }
      }
      SafeArrayUnaccessData(array);
    }
    return Variant::AdoptArray(array, vt);
  }

  Bytes &in_;
  IDispatch *self_;
  std::deque<Variant> kept_;
};

} // namespace plotra::automation::fuzzing
