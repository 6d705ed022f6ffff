// The COM core in one include: types, HRESULTs, GUIDs, BSTR, VARIANT,
// SAFEARRAY, IDispatch and its helpers, objects and smart pointers,
// connection points, class factories, persistence, OLE embedding, ambient
// properties, registration and creation by class. (The Qt glue is apart:
// qt_ole_control.h, qt_control_host.h, qt_window_handle.h.)
//
// IObjectSafety is deliberately absent: the suite's controls do not declare
// themselves safe for untrusted callers, since their members write files
// and fetch addresses.
#pragma once

#include "platform/com/activation.h"
#include "platform/com/ambient.h"
#include "platform/com/bstr.h"
#include "platform/com/class_factory.h"
#include "platform/com/com_object.h"
#include "platform/com/com_ptr.h"
#include "platform/com/connection_point.h"
#include "platform/com/dispatch.h"
#include "platform/com/dispatch_client.h"
#include "platform/com/event_sink.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/memory_stream.h"
#include "platform/com/ole.h"
#include "platform/com/ole_control.h"
#include "platform/com/persist.h"
#include "platform/com/property_bag.h"
#include "platform/com/property_map.h"
#include "platform/com/registration.h"
#include "platform/com/registry_file.h"
#include "platform/com/safearray.h"
#include "platform/com/stream.h"
#include "platform/com/stream_io.h"
#include "platform/com/task_memory.h"
#include "platform/com/types.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"
