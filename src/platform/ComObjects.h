// A small in-process object model in the shape the spelling component is called through:
// per-thread initialisation counts, a class table keyed by class id, reference-counted
// interfaces whose operations answer an HRESULT, and the exception a failing HRESULT becomes.
#pragma once

#include "platform/WinTypes.h"

#include <QString>

#include <array>
#include <cstdint>
#include <exception>
#include <functional>

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
// The failing codes are negative 32-bit numbers.
inline constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
inline constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
inline constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = HRESULT(0x80040110u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = HRESULT(0x80040154u);
inline constexpr HRESULT CO_E_NOTINITIALIZED = HRESULT(0x800401F0u);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

enum : DWORD { CLSCTX_INPROC_SERVER = 0x1 };

struct GUID {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};
    bool operator==(const GUID&) const = default;
    // The registry form "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"; an all-zero id for anything else.
    static GUID FromString(const char* text);
    QString ToString() const;
};
using CLSID = GUID;
using IID = GUID;

// The three reference-counting slots every interface starts with.
class IUnknown {
public:
    virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    // Objects go away through Release only.
    virtual ~IUnknown() = default;
};
extern const IID IID_IUnknown;
extern const IID IID_IDispatch;

// The four late-binding slots of a dual interface. Callers of this program bind early, so the
// stand-in answers them with E_NOTIMPL; they stay so that the operations after them keep their
// slot numbers. (The PDF writer's binding has a dispatch interface of its own, by name only.)
class IComDispatch : public IUnknown {
public:
    virtual HRESULT GetTypeInfoCount(unsigned* count);
    virtual HRESULT GetTypeInfo(unsigned index, unsigned locale, void** info);
    virtual HRESULT GetIDsOfNames(const IID& iid, const char** names, unsigned count, unsigned locale, DISPID* ids);
    virtual HRESULT Invoke(DISPID id, const IID& iid, unsigned locale, unsigned short flags, void* params,
                           void* result, void* exception, unsigned* argError);
};

// Per-thread initialisation: the first call on a thread answers S_OK, further ones S_FALSE;
// every successful call needs its CoUninitialize.
HRESULT CoInitialize(void* reserved);
void CoUninitialize();
// How many CoInitialize calls of this thread are not balanced yet.
int CoInitializeCount();

// The class table: a factory per class id, making one object with a reference held.
using ComClassFactory = std::function<IUnknown*()>;
void CoRegisterClass(const CLSID& clsid, ComClassFactory factory);
void CoUnregisterClass(const CLSID& clsid);
// Answers the interface asked for, with one reference, or REGDB_E_CLASSNOTREG, E_FAIL (the
// factory made nothing), E_NOINTERFACE,
// CLASS_E_NOAGGREGATION (an outer object was given) or CO_E_NOTINITIALIZED (the thread has
// not called CoInitialize); *out is null on failure.
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, DWORD context, const IID& iid, void** out);

// A failing HRESULT of an early-bound call, thrown so the failure convention ends the caller.
class CComException : public std::exception {
public:
    explicit CComException(HRESULT hr) : m_hr(hr) {}
    HRESULT Error() const { return m_hr; }
    const char* what() const noexcept override { return "component call failed"; }

private:
    HRESULT m_hr;
};
// Throws CComException for a failing code, passes the others through.
inline HRESULT ComCheck(HRESULT hr)
{
    if (FAILED(hr))
        throw CComException(hr);
    return hr;
}

// Holds one reference and releases it on every path out of a scope.
template <typename T> class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { Reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    T* operator->() const { return m_p; }
    T* Get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // For the out argument of CoCreateInstance; drops any reference held before.
    void** Receive() { Reset(); return reinterpret_cast<void**>(&m_p); }
    void Reset()
    {
        if (m_p)
            m_p->Release();
        m_p = nullptr;
    }

private:
    T* m_p = nullptr;
};

// CoInitialize for a scope, with the matching CoUninitialize when it succeeded.
class ComScope {
public:
    ComScope() : m_hr(CoInitialize(nullptr)) {}
    ~ComScope()
    {
        if (SUCCEEDED(m_hr))
            CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    HRESULT Result() const { return m_hr; }

private:
    HRESULT m_hr;
};
