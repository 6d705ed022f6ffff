// Identifiers of the test server's class, shared by the server and the tests.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/guid.h"

inline constexpr CLSID kTestWidgetClsid =
    platform::com::ParseGuid("{5D1E2F30-4A5B-4C6D-8E7F-9012A3B4C5D6}");
inline constexpr IID kTestEventsIid =
    platform::com::ParseGuid("{5D1E2F31-4A5B-4C6D-8E7F-9012A3B4C5D6}");
inline constexpr GUID kTestTypeLibrary =
    platform::com::ParseGuid("{5D1E2F32-4A5B-4C6D-8E7F-9012A3B4C5D6}");
inline constexpr DISPID kValueId = 1;
inline constexpr DISPID kAddId = 2;
inline constexpr DISPID kChangedEventId = 1;
