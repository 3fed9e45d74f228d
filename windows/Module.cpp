// The DLL's COM entry points: one class, made by one class factory. Registered by the
// package manifest, so the DLL has no registration of its own.
#include "windows/ExplorerCommand.h"

#include <new>

namespace explorer {

const CLSID& commandClassId() {
    static const CLSID id = [] {
        CLSID parsed = {};
        // A literal of the build's; IIDFromString reads no registry.
        IIDFromString(const_cast<LPOLESTR>(TALLYFOLD_EXPLORER_CLSID), &parsed);
        return parsed;
    }();
    return id;
}

namespace {

class ClassFactory final : public IClassFactory {
public:
    IFACEMETHODIMP QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // One static factory: its references are the server's locks.
    IFACEMETHODIMP_(ULONG) AddRef() override {
        lockServer(true);
        return 2;
    }
    IFACEMETHODIMP_(ULONG) Release() override {
        lockServer(false);
        return 1;
    }

    IFACEMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        if (outer != nullptr) {
            return CLASS_E_NOAGGREGATION;
        }
        auto* command = new (std::nothrow) ExplorerCommand();
        if (command == nullptr) {
            return E_OUTOFMEMORY;
        }
        const HRESULT result = command->QueryInterface(iid, object);
        command->Release();
        return result;
    }
    IFACEMETHODIMP LockServer(BOOL lock) override {
        lockServer(lock != FALSE);
        return S_OK;
    }
};

ClassFactory factory;

} // namespace

} // namespace explorer

STDAPI DllGetClassObject(REFCLSID id, REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (!IsEqualCLSID(id, explorer::commandClassId())) {
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    return explorer::factory.QueryInterface(iid, object);
}

STDAPI DllCanUnloadNow() {
    return explorer::serverInUse() ? S_FALSE : S_OK;
}
