#include "windows/ExplorerCommand.h"

#include <shlwapi.h>

namespace explorer {

namespace {

constexpr wchar_t title[] = L"Make numbered folders here\u2026";
constexpr wchar_t programName[] = L"tallyfold.exe";

// A folder of the file system: a zip file or a library answers as a folder too, but a zip
// file is a stream and a library has no file-system path.
constexpr SFGAOF folderMask = SFGAO_FILESYSTEM | SFGAO_FOLDER | SFGAO_STREAM;
constexpr SFGAOF folderAttributes = SFGAO_FILESYSTEM | SFGAO_FOLDER;

LONG liveObjects = 0;
LONG serverLocks = 0;

} // namespace

std::wstring selectedFolder(IShellItemArray* items) {
    DWORD count = 0;
    if (items == nullptr || FAILED(items->GetCount(&count)) || count != 1) {
        return {};
    }
    IShellItem* item = nullptr;
    if (FAILED(items->GetItemAt(0, &item))) {
        return {};
    }
    std::wstring folder;
    SFGAOF attributes = 0;
    // S_FALSE: not all of the mask's attributes are set; the ones that are are given.
    if (SUCCEEDED(item->GetAttributes(folderMask, &attributes)) &&
        (attributes & folderMask) == folderAttributes) {
        LPWSTR path = nullptr;
        if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
            folder = path;
            CoTaskMemFree(path);
        }
    }
    item->Release();
    return folder;
}

std::wstring commandLine(const std::wstring& program, const std::wstring& folder) {
    return L"\"" + program + L"\" \"" + folder + L"\"";
}

std::wstring moduleFolder() {
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&moduleFolder), &self)) {
        return {};
    }
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const auto slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

ExplorerCommand::ExplorerCommand() {
    objectCreated();
}

ExplorerCommand::~ExplorerCommand() {
    objectDestroyed();
}

IFACEMETHODIMP ExplorerCommand::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IExplorerCommand)) {
        *object = static_cast<IExplorerCommand*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

IFACEMETHODIMP_(ULONG) ExplorerCommand::AddRef() {
    return InterlockedIncrement(&references_);
}

IFACEMETHODIMP_(ULONG) ExplorerCommand::Release() {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) {
        delete this;
    }
    return left;
}

IFACEMETHODIMP ExplorerCommand::GetTitle(IShellItemArray*, LPWSTR* name) {
    return SHStrDupW(title, name);
}

IFACEMETHODIMP ExplorerCommand::GetIcon(IShellItemArray*, LPWSTR* icon) {
    const std::wstring folder = moduleFolder();
    if (folder.empty()) {
        *icon = nullptr;
        return E_FAIL;
    }
    return SHStrDupW((folder + programName + L",0").c_str(), icon);
}

IFACEMETHODIMP ExplorerCommand::GetToolTip(IShellItemArray*, LPWSTR* tip) {
    *tip = nullptr;
    return E_NOTIMPL;
}

IFACEMETHODIMP ExplorerCommand::GetCanonicalName(GUID* name) {
    *name = commandClassId();
    return S_OK;
}

IFACEMETHODIMP ExplorerCommand::GetState(IShellItemArray* items, BOOL, EXPCMDSTATE* state) {
    // The attributes and the path come from the items themselves, not from the disk: quick
    // enough on Explorer's own thread.
    *state = selectedFolder(items).empty() ? ECS_HIDDEN : ECS_ENABLED;
    return S_OK;
}

IFACEMETHODIMP ExplorerCommand::Invoke(IShellItemArray* items, IBindCtx*) {
    const std::wstring folder = selectedFolder(items);
    const std::wstring programFolder = moduleFolder();
    if (folder.empty() || programFolder.empty()) {
        return E_INVALIDARG;
    }
    // The program by its full path, so no search can find another one; the folder as its
    // working directory too, as Explorer starts the classic verbs.
    const std::wstring program = programFolder + programName;
    std::wstring line = commandLine(program, folder);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &process)) {
        return HRESULT_FROM_WIN32(GetLastError());
    }
    // Nothing of the program or the folder is kept.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return S_OK;
}

IFACEMETHODIMP ExplorerCommand::GetFlags(EXPCMDFLAGS* flags) {
    *flags = ECF_DEFAULT;
    return S_OK;
}

IFACEMETHODIMP ExplorerCommand::EnumSubCommands(IEnumExplorerCommand** commands) {
    *commands = nullptr;
    return E_NOTIMPL;
}

void objectCreated() {
    InterlockedIncrement(&liveObjects);
}
void objectDestroyed() {
    InterlockedDecrement(&liveObjects);
}
void lockServer(bool lock) {
    if (lock) {
        InterlockedIncrement(&serverLocks);
    } else {
        InterlockedDecrement(&serverLocks);
    }
}
bool serverInUse() {
    return liveObjects != 0 || serverLocks != 0;
}

} // namespace explorer
