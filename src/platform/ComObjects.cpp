/*
 * Converts GUIDs to and from text, answers the late-binding slots with E_NOTIMPL, and makes
 * objects from a table of class factories. Once a thread has called CoInitialize and a factory is
 * registered, CoCreateInstance copies that factory out of the table, runs it and asks the new
 * object for the wanted interface. The initialisation count belongs to the thread, while the table
 * is shared by the process and guarded by one mutex.
 */
#include "platform/ComObjects.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdio>
#include <vector>

const IID IID_IUnknown = GUID::FromString("{00000000-0000-0000-C000-000000000046}");
const IID IID_IDispatch = GUID::FromString("{00020400-0000-0000-C000-000000000046}");

GUID GUID::FromString(const char* text)
{
    GUID id;
    unsigned d1 = 0, d2 = 0, d3 = 0;
    unsigned b[8] = {};
    char close = 0;
    // The closing brace is read as a twelfth conversion, because sscanf's count would not show a
    // mismatch in literal text after the last number. Null text counts as 0 conversions and ends
    // in the zero id.
    const int n = text ? std::sscanf(text, "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x%c", &d1, &d2, &d3, &b[0], &b[1],
                                     &b[2], &b[3], &b[4], &b[5], &b[6], &b[7], &close)
                       : 0;
    if (n != 12 || close != '}' || QByteArray(text).size() != 38)
        return GUID();
    id.data1 = d1;
    id.data2 = std::uint16_t(d2);
    id.data3 = std::uint16_t(d3);
    for (int i = 0; i < 8; ++i)
        id.data4[i] = std::uint8_t(b[i]);
    return id;
}

QString GUID::ToString() const
{
    return QString::asprintf("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", data1, data2, data3, data4[0],
                             data4[1], data4[2], data4[3], data4[4], data4[5], data4[6], data4[7]);
}

HRESULT IComDispatch::GetTypeInfoCount(unsigned* count)
{
    if (count)
        *count = 0;
    return E_NOTIMPL;
}
HRESULT IComDispatch::GetTypeInfo(unsigned, unsigned, void**) { return E_NOTIMPL; }
HRESULT IComDispatch::GetIDsOfNames(const IID&, const char**, unsigned, unsigned, DISPID*) { return E_NOTIMPL; }
HRESULT IComDispatch::Invoke(DISPID, const IID&, unsigned, unsigned short, void*, void*, void*, unsigned*)
{
    return E_NOTIMPL;
}

namespace {
thread_local int t_initCount = 0;

struct ClassEntry {
    CLSID clsid;
    ComClassFactory factory;
};

// Registered classes live for the process; tests register their own and take them away again.
QMutex& tableLock()
{
    // Built on first use, so a static initialiser elsewhere can already register a class.
    static QMutex lock;
    return lock;
}
std::vector<ClassEntry>& classTable()
{
    static std::vector<ClassEntry> table;
    return table;
}
}

HRESULT CoInitialize(void*)
{
    return t_initCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    // An unmatched call leaves the count at 0; a negative count would get past the test for 0 in
    // CoCreateInstance.
    if (t_initCount > 0)
        --t_initCount;
}

int CoInitializeCount() { return t_initCount; }

void CoRegisterClass(const CLSID& clsid, ComClassFactory factory)
{
    QMutexLocker lock(&tableLock());
    for (ClassEntry& entry : classTable())
        if (entry.clsid == clsid) {
            entry.factory = std::move(factory);
            return;
        }
    classTable().push_back({clsid, std::move(factory)});
}

void CoUnregisterClass(const CLSID& clsid)
{
    QMutexLocker lock(&tableLock());
    std::erase_if(classTable(), [&](const ClassEntry& entry) { return entry.clsid == clsid; });
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, DWORD, const IID& iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (t_initCount == 0)
        return CO_E_NOTINITIALIZED;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    // The factory is copied under the lock but run after it is released. QMutex is not recursive,
    // so a factory that registers or creates another class would otherwise deadlock.
    ComClassFactory factory;
    {
        QMutexLocker lock(&tableLock());
        for (const ClassEntry& entry : classTable())
            if (entry.clsid == clsid)
                factory = entry.factory;
    }
    if (!factory)
        return REGDB_E_CLASSNOTREG;
    // A registered class may still refuse to be made (a component missing what it needs).
    IUnknown* object = factory();
    if (!object)
        return E_FAIL;
    const HRESULT hr = object->QueryInterface(iid, out);
    // Drops the factory's reference whatever QueryInterface answered: on success the one behind
    // *out remains, on failure nothing here holds the object any longer.
    object->Release();
    return hr;
}
