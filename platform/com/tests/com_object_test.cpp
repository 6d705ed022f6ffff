/*
 * Tests the object framework with Thing, a small class that joins one interface chain and a mixin
 * with two more. The tests follow interface lookup and identity, the references ComPtr takes and
 * gives, objects made through a class factory, and the text form of GUIDs. The module's object and
 * lock counts are shared by the whole program, so a test has to release what it creates or a later
 * check of them fails.
 */
#include "com_test_util.h"

namespace platform::com {
namespace {

// A dual interface of our own, to see that QueryInterface walks base
// interfaces.
struct IThing : IDispatch {
  virtual HRESULT Touch(LONG *count) = 0;
};
constexpr IID IID_IThing = ParseGuid("{3B2C7F10-5E8A-4D6C-9B1F-2A4E6C8D0F12}");

} // namespace
} // namespace platform::com

// Names IDispatch as the base, the link by which a request for IID_IDispatch can be answered from
// IThing. It stands at global scope, hence the closed namespaces, and before Thing, the first
// class built on the interface.
DECLARE_COM_INTERFACE(platform::com::IThing, IDispatch, platform::com::IID_IThing)

namespace platform::com {
namespace {

// A mixin that brings two interfaces of its own.
struct PersistMixin : IPersistStreamInit, IPersistPropertyBag {
  using Interfaces = InterfaceList<IPersistStreamInit, IPersistPropertyBag>;
  // The comma stores the result and then yields S_OK; Thing's stubs do likewise. IID_IThing
  // doubles as a class id here and in the factory test.
  HRESULT GetClassID(CLSID *id) override { return *id = IID_IThing, S_OK; }
  HRESULT IsDirty() override { return S_FALSE; }
  HRESULT Load(LPSTREAM) override { return S_OK; }
  HRESULT Save(LPSTREAM, BOOL) override { return S_OK; }
  HRESULT GetSizeMax(ULARGE_INTEGER *) override { return E_NOTIMPL; }
  HRESULT InitNew() override { return S_OK; }
  HRESULT Load(IPropertyBag *, IErrorLog *) override { return S_OK; }
  HRESULT Save(IPropertyBag *, BOOL, BOOL) override { return S_OK; }
};

class Thing : public ComObject<IThing, PersistMixin> {
public:
  // The counter lives outside the object, so it can still be read after the object has gone. Null
  // means that nobody is counting.
  explicit Thing(int *destroyed = nullptr) : destroyed_(destroyed) {}
  ~Thing() override {
    // Handing itself around during destruction must not free it twice.
    AddRef();
    Release();
    // Counts instead of setting a flag, so a second destruction would show as 2.
    if (destroyed_) ++*destroyed_;
  }
  HRESULT Touch(LONG *count) override { return *count = ++touches_, S_OK; }
  HRESULT GetTypeInfoCount(UINT *n) override { return *n = 0, S_OK; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *,
                 UINT *) override {
    return DISP_E_MEMBERNOTFOUND;
  }

private:
  int *destroyed_;
  LONG touches_ = 0;
};

TEST(ComObject, AnswersItsInterfacesTheirBasesAndOneIdentity) {
  // Taken as a base because the count covers the whole module, not just this test.
  const long before = ModuleObjectCount();
  int destroyed = 0;
  ComPtr<Thing> thing = MakeCom<Thing>(&destroyed);
  EXPECT_EQ(ModuleObjectCount(), before + 1);
  EXPECT_EQ(ModuleCanUnloadNow(), S_FALSE);
  struct Case {
    const IID &iid;
    void *expected;
  };
  // With several base interfaces the same object has several addresses, so the casts spell out the
  // exact pointer expected. Both mixin interfaces derive from IPersist, which makes a direct cast
  // ambiguous; the expected answer goes through the one listed first. IStream stands for an
  // interface the object lacks.
  const Case cases[] = {
      {IID_IThing, static_cast<IThing *>(thing.Get())},
      {IID_IDispatch, static_cast<IDispatch *>(thing.Get())},
      {IID_IPersistStreamInit, static_cast<IPersistStreamInit *>(thing.Get())},
      {IID_IPersistPropertyBag, static_cast<IPersistPropertyBag *>(thing.Get())},
      {IID_IPersist, static_cast<IPersist *>(static_cast<IPersistStreamInit *>(thing.Get()))},
      {IID_IUnknown, thing->GetUnknown()},
      {IID_IStream, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(GuidToString(c.iid));
    // A non-null marker, so that the IStream case proves the pointer is cleared on refusal.
    void *got = reinterpret_cast<void *>(1);
    EXPECT_EQ(thing->QueryInterface(c.iid, &got), c.expected ? S_OK : E_NOINTERFACE);
    EXPECT_EQ(got, c.expected);
    // A successful query hands out a reference; keeping it would upset the exact counts checked
    // later.
    if (got) static_cast<IUnknown *>(got)->Release();
  }
  // Every interface gives the same identity.
  ComPtr<IPersistPropertyBag> bag;
  ASSERT_EQ(thing.As(&bag), S_OK);
  IUnknown *identity = nullptr;
  // Asked through the mixin's second interface, whose own address differs from the identity
  // pointer expected.
  ASSERT_EQ(bag->QueryInterface(IID_PPV_ARGS(&identity)), S_OK);
  EXPECT_EQ(identity, thing->GetUnknown());
  identity->Release();
  EXPECT_EQ(thing->QueryInterface(IID_IThing, nullptr), E_POINTER);

  ComPtr<IThing> asThing = QueryAs<IThing>(bag.Get());
  LONG touches = 0;
  asThing->Touch(&touches);
  EXPECT_EQ(touches, 1);
  // Held by `thing`, `bag` and `asThing`; the identity pointer has already been released.
  EXPECT_EQ(thing->RefCount(), 3u);
  bag.Reset();
  asThing.Reset();
  EXPECT_EQ(thing->RefCount(), 1u);
  thing.Reset();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(ModuleObjectCount(), before);
}

TEST(ComPtr, CountsEveryReferenceItTakesAndGives) {
  ComPtr<Thing> thing = MakeCom<Thing>();
  // An uncounted pointer for reading the count. `thing` keeps the object alive throughout.
  Thing *raw = thing.Get();
  {
    ComPtr<IThing> copy = thing; // converting copy
    ComPtr<IThing> other = copy;
    // One reference each for `thing`, `copy` and `other`. The move that follows passes a reference
    // on, so the count stays at 3.
    EXPECT_EQ(raw->RefCount(), 3u);
    ComPtr<IThing> moved = std::move(other);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(raw->RefCount(), 3u);
    moved = copy; // the same object: no change
    EXPECT_EQ(raw->RefCount(), 3u);
    IThing *out = nullptr;
    // CopyTo hands out a counted reference, hence 4. Attach takes it over without adding one and
    // Detach gives it up without releasing, so the explicit Release is what brings the count back
    // to 3.
    ASSERT_EQ(copy.CopyTo(&out), S_OK);
    EXPECT_EQ(raw->RefCount(), 4u);
    ComPtr<IThing> adopted;
    adopted.Attach(out);
    EXPECT_EQ(raw->RefCount(), 4u);
    IThing *detached = adopted.Detach();
    EXPECT_EQ(raw->RefCount(), 4u);
    detached->Release();
    ComPtr<IStream> none;
    EXPECT_EQ(copy.As(&none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
  }
  EXPECT_EQ(raw->RefCount(), 1u);
  ComPtr<IThing> empty;
  ComPtr<IDispatch> d;
  // Asking an empty pointer is an error of its own, distinct from an interface that is lacking.
  EXPECT_EQ(empty.As(&d), E_POINTER);
}

TEST(ClassFactory, MakesObjectsOfItsClassAndNoAggregates) {
  static const ClassObjectEntry kClasses[] = {{IID_IThing, &CreateComInstance<Thing>}};
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(GetClassObjectFromTable(kClasses, IID_IThing, IID_IClassFactory,
                                    reinterpret_cast<void **>(factory.ReleaseAndGetAddressOf())),
            S_OK);
  void *object = reinterpret_cast<void *>(1);
  EXPECT_EQ(GetClassObjectFromTable(kClasses, IID_IDispatch, IID_IClassFactory, &object),
            CLASS_E_CLASSNOTAVAILABLE);
  // The marker set above must have been cleared by the failed lookup.
  EXPECT_EQ(object, nullptr);
  ComPtr<IThing> thing;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_PPV_ARGS(thing.ReleaseAndGetAddressOf())), S_OK);
  // A non-null outer object is a request for aggregation.
  EXPECT_EQ(factory->CreateInstance(thing.Get(), IID_IThing, &object), CLASS_E_NOAGGREGATION);
  // Read while the factory and `thing` are alive, so only the object of the failed call could
  // change it.
  const long objects = ModuleObjectCount();
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IStream, &object), E_NOINTERFACE);
  EXPECT_EQ(ModuleObjectCount(), objects) << "an object that lacks the interface is gone again";
  // The lock belongs to the module, not to this factory: it persists after both objects have gone,
  // and another factory lifts it below.
  factory->LockServer(TRUE);
  thing.Reset();
  factory.Reset();
  EXPECT_EQ(ModuleCanUnloadNow(), S_FALSE) << "locked";
  ComPtr<IClassFactory> again;
  GetClassObjectFromTable(kClasses, IID_IThing, IID_IClassFactory,
                          reinterpret_cast<void **>(again.ReleaseAndGetAddressOf()));
  again->LockServer(FALSE);
  again.Reset();
  // Needs every object in the program to be gone, including those of tests that ran earlier.
  EXPECT_EQ(ModuleCanUnloadNow(), S_OK);
}

TEST(Guid, ReadsAndWritesTheRegistryForm) {
  // Lower-case digits are accepted, while writing gives capitals. The static_assert makes the
  // compiler do the parsing.
  constexpr GUID g = ParseGuid("{00020400-0000-0000-c000-000000000046}");
  static_assert(g == IID_IDispatch);
  EXPECT_EQ(GuidToString(IID_IDispatch), "{00020400-0000-0000-C000-000000000046}");
  OLECHAR text[39];
  // The text has 38 characters, and both the buffer size and the returned count include the NUL.
  // With room for 38 the answer is 0.
  EXPECT_EQ(StringFromGUID2(IID_IDispatch, text, 39), 39);
  EXPECT_EQ(std::u16string_view(text), u"{00020400-0000-0000-C000-000000000046}");
  EXPECT_EQ(StringFromGUID2(IID_IDispatch, text, 38), 0);
  // In order: no braces, a digit short, a letter that is not hexadecimal, a wrong separator, no
  // closing brace, nothing at all.
  const char *bad[] = {
      "00020400-0000-0000-C000-000000000046",   "{00020400-0000-0000-C000-00000000004}",
      "{00020400-0000-0000-C000-00000000004G}", "{00020400+0000-0000-C000-000000000046}",
      "{00020400-0000-0000-C000-000000000046",  ""};
  for (const char *text : bad)
    EXPECT_FALSE(GuidFromString(std::string_view(text))) << text;
  IID iid{};
  EXPECT_EQ(IIDFromString(u"{B196B284-BAB4-101A-B69C-00AA00341D07}", &iid), S_OK);
  EXPECT_EQ(iid, IID_IConnectionPointContainer);
  // Unlike CLSIDFromString, this takes no names, only the braced form.
  EXPECT_EQ(IIDFromString(u"IConnectionPointContainer", &iid), E_INVALIDARG);
}

} // namespace
} // namespace platform::com
