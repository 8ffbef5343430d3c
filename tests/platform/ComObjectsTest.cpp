/*
 * Exercises initialisation counting, object creation through a class table, the turning of failing
 * results into exceptions, and the parsing of class ids. The creation test registers a factory
 * whose objects raise and lower the fixture's counter, so a leaked or doubly released reference
 * shows up as a wrong count. Registration and initialisation outlive a single test, so the fixture
 * undoes both after each one.
 */
#include "platform/ComObjects.h"

#include <gtest/gtest.h>

namespace {

const CLSID kClass = GUID::FromString("{11111111-2222-3333-4444-555555555555}");

// Counts its references so a test sees every one given back.
class Counted final : public IUnknown {
public:
    explicit Counted(int* alive) : m_alive(alive) { ++*m_alive; }
    HRESULT QueryInterface(const IID& iid, void** out) override
    {
        // Refusing everything but IID_IUnknown gives the creation test its E_NOINTERFACE case.
        if (iid != IID_IUnknown) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = this;
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++m_refs; }
    std::uint32_t Release() override
    {
        if (--m_refs == 0) {
            // The counter is lowered before the delete because m_alive is itself a member; for the
            // same reason the literal 0 is returned instead of m_refs.
            --*m_alive;
            delete this;
            return 0;
        }
        return m_refs;
    }

private:
    // Being private, it leaves Release as the way for outside code to destroy an object.
    ~Counted() override = default;
    int* m_alive;
    // The first reference belongs to the creator, so the factory returns a new object without
    // calling AddRef.
    std::uint32_t m_refs = 1;
};

class ComObjects : public ::testing::Test {
protected:
    void TearDown() override
    {
        CoUnregisterClass(kClass);
        while (CoInitializeCount() > 0)
            CoUninitialize();
    }
    int alive = 0;
};

TEST_F(ComObjects, InitialisationCountsPerThread)
{
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    EXPECT_EQ(CoInitializeCount(), 2);
    CoUninitialize();
    CoUninitialize();
    CoUninitialize(); // one too many changes nothing
    EXPECT_EQ(CoInitializeCount(), 0);
    {
        ComScope scope;
        EXPECT_EQ(scope.Result(), S_OK);
        EXPECT_EQ(CoInitializeCount(), 1);
    }
    EXPECT_EQ(CoInitializeCount(), 0);
}

TEST_F(ComObjects, CreationThroughTheClassTable)
{
    // Starts non-null so that the check after the failing call proves the pointer was cleared.
    void* out = &alive;
    // The class is not registered yet either, so this also fixes which of the two errors comes
    // first.
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out), CO_E_NOTINITIALIZED);
    EXPECT_EQ(out, nullptr);
    ComScope scope;
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out), REGDB_E_CLASSNOTREG);

    CoRegisterClass(kClass, [this]() -> IUnknown* { return new Counted(&alive); });
    {
        // The inner block ends before the final count is checked, so that both ComPtr objects have
        // let go by then.
        ComPtr<IUnknown> object;
        ASSERT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.Receive()), S_OK);
        EXPECT_EQ(alive, 1);
        ComPtr<IUnknown> other;
        EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, other.Receive()),
                  E_NOINTERFACE);
        EXPECT_FALSE(other);
        EXPECT_EQ(alive, 1) << "the refused object is released";
        EXPECT_EQ(CoCreateInstance(kClass, object.Get(), CLSCTX_INPROC_SERVER, IID_IUnknown, other.Receive()),
                  CLASS_E_NOAGGREGATION);
    }
    EXPECT_EQ(alive, 0);

    // Registering the same class again replaces the earlier factory; one that returns null yields
    // E_FAIL.
    CoRegisterClass(kClass, []() -> IUnknown* { return nullptr; });
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out), E_FAIL);
}

TEST_F(ComObjects, FailingResultsThrow)
{
    EXPECT_EQ(ComCheck(S_FALSE), S_FALSE);
    try {
        ComCheck(E_NOTIMPL);
        FAIL() << "no exception";
    } catch (const CComException& e) {
        EXPECT_EQ(e.Error(), E_NOTIMPL);
    }
}

TEST_F(ComObjects, ClassIdsReadTheRegistryForm)
{
    const GUID id = GUID::FromString("{826A9497-C74F-4C62-918E-4C32444D2C16}");
    EXPECT_EQ(id.data1, 0x826A9497u);
    EXPECT_EQ(id.data4[7], 0x16);
    EXPECT_EQ(id.ToString(), QStringLiteral("{826A9497-C74F-4C62-918E-4C32444D2C16}"));
    // Missing braces, a digit too few or a trailing character must give a default GUID, not a
    // partly filled one.
    for (const char* bad : {"", "826A9497-C74F-4C62-918E-4C32444D2C16", "{826A9497-C74F-4C62-918E-4C32444D2C1}",
                            "{826A9497-C74F-4C62-918E-4C32444D2C16}x"})
        EXPECT_EQ(GUID::FromString(bad), GUID()) << bad;
}

}
