// Drives IDispatch::Invoke of the automation interface (on the recording
// implementation of its hooks) with calls made of arbitrary bytes: any
// dispatch identifier and kind of call, any argument count, named arguments,
// and arguments of every VARIANT type: scalars with any bits, texts of any
// byte length (odd ones included), objects, errors, arrays of one or two
// dimensions, references to all of these, and type codes no conversion
// knows. The hooks answer with varying HRESULTs, throw, and the container
// reports varying ambient UserModes.
//
// Checked beyond the sanitizers: a call that returns S_OK or S_FALSE ran
// exactly one hook, one that was refused ran none, and every result is a
// VARIANT that can be freed.
//
// Input: a sequence of calls. Each starts with a settings byte (the hooks'
// answer, exceptions, null texts, the ambient UserMode), then the dispatch
// identifier, the flags, the argument and named-argument counts, the
// arguments and what the caller passes for the result, the exception
// information and the argument error.
#include "plotra/automation/fuzz/fuzz_arguments.h"
#include "plotra/automation/members.h"
#include "plotra/automation/recording_plotra.h"

#include "platform/com/com.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace plotra::automation;
using namespace plotra::automation::fuzzing;
using platform::com::ClientSite;
using platform::com::ComPtr;
using platform::com::MakeCom;
using platform::com::Variant;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

constexpr HRESULT kAnswers[] = {S_OK, S_FALSE, E_FAIL, HRESULT(0xFFFFFFFFu)};

bool IsRefusal(HRESULT hr) {
  return hr == DISP_E_MEMBERNOTFOUND || hr == DISP_E_BADPARAMCOUNT || hr == DISP_E_TYPEMISMATCH ||
         hr == DISP_E_OVERFLOW || hr == DISP_E_PARAMNOTFOUND || hr == DISP_E_NONAMEDARGS ||
         hr == DISP_E_UNKNOWNINTERFACE || hr == E_INVALIDARG;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  Bytes in(data, size);
  ComPtr<RecordingPlotra> object = MakeCom<RecordingPlotra>();
  for (int call = 0; call < 16 && !in.Empty(); ++call) {
    const std::uint8_t settings = in.Byte();
    object->answer = kAnswers[settings & 3];
    object->throwBadAlloc = (settings & 0x0C) == 0x0C;
    object->canned.nullText = settings & 0x10;
    switch ((settings >> 5) & 3) {
    case 0:
      object->site.Reset();
      break;
    default: {
      ComPtr<ClientSite> site = MakeCom<ClientSite>();
      const int mode = (settings >> 5) & 3;
      site->SetAmbient(DISPID_AMBIENT_USERMODE, mode == 1   ? Variant(false)
                                                : mode == 2 ? Variant(true)
                                                            : Variant(0));
      object->site = site;
      break;
    }
    }

    const std::uint8_t pick = in.Byte();
    DISPID dispid;
    if (pick < 0xC0)
      dispid = kMembers[in.U16() % kMembers.size()].dispid;
    else if (pick < 0xE0)
      dispid = DISPID(std::int16_t(in.U16()) % 700);
    else
      dispid = DISPID(in.U32());
    const WORD flags = WORD(in.Byte() & 0x1F);
    const UINT count = in.Byte() % 15;
    UINT named = in.Byte() % 4;

    ArgumentMaker maker(in, object.Get());
    std::vector<VARIANT> rgvarg;
    for (UINT i = 0; i < count; ++i)
      rgvarg.push_back(maker.Make());
    std::vector<DISPID> names;
    for (UINT i = 0; i < named; ++i) {
      const std::uint8_t which = in.Byte();
      names.push_back(which < 0xC0 ? DISPID_PROPERTYPUT : DISPID(std::int8_t(which)));
    }
    DISPPARAMS params{rgvarg.empty() ? nullptr : rgvarg.data(),
                      names.empty() ? nullptr : names.data(), count, named};

    const std::uint8_t outputs = in.Byte();
    Variant result;
    EXCEPINFO info;
    std::memset(&info, 0xCC, sizeof info);
    UINT argErr = 0xFFFFFFFF;
    const std::size_t callsBefore = object->calls.size();
    const HRESULT hr =
        object->Invoke(dispid, (outputs & 8) ? IID_IPlotra : IID_NULL, LOCALE_USER_DEFAULT, flags,
                       &params, (outputs & 1) ? &result : nullptr, (outputs & 2) ? &info : nullptr,
                       (outputs & 4) ? &argErr : nullptr);
    const std::size_t ran = object->calls.size() - callsBefore;
    if (hr == S_OK || hr == S_FALSE) Check(ran == 1);
    if (IsRefusal(hr)) Check(ran == 0);
    if (argErr != 0xFFFFFFFF) Check(argErr < count);
    if (hr == DISP_E_EXCEPTION && (outputs & 2)) platform::com::ClearExcepInfo(&info);
    Check(SUCCEEDED(VariantClear(&result)));
    if (object->calls.size() > 64) object->calls.clear();
  }
  return 0;
}
