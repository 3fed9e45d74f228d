// Drives the Explorer command as Explorer does: made through COM from its registration, and
// handed arrays of shell items.
//   explorer-command-test check CLSID APPDIR FOLDER OTHER-FOLDER FILE DRIVE
//       title, icon, and the state for one folder, two, a file, a drive and This PC
//   explorer-command-test invoke CLSID FOLDER
//       invokes it on FOLDER and waits for what it started to end
//   explorer-command-test record CLSID APPDIR FOLDER...
//       with a recorder as APPDIR\tallyfold.exe (its record in %TALLYFOLD_RECORD%): the
//       program, command line and working directory each Invoke started, that it started
//       one program, and that the folder can be renamed afterwards
// Exit 0: passed, 1: failed, 2: could not run.
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

int failures = 0;

std::string utf8(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

// 'text', in UTF-8. (Built by appending: GCC 12 warns wrongly of a literal + a temporary.)
std::string quoted(const std::wstring& text) {
    std::string out("'");
    out.append(utf8(text)).append("'");
    return out;
}

// The record's lines on one.
std::string oneLine(const std::wstring& text) {
    std::string out = utf8(text);
    for (size_t at = 0; (at = out.find('\n', at)) != std::string::npos;) {
        out.replace(at, 1, at + 1 == out.size() ? "" : " | ");
    }
    return out;
}

void expect(bool ok, const std::string& what) {
    std::printf("explorer-command: %s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    std::fflush(stdout);
    if (!ok) {
        ++failures;
    }
}

[[noreturn]] void cannot(const char* what, HRESULT result) {
    std::printf("explorer-command: cannot %s (0x%08lx)\n", what,
                static_cast<unsigned long>(result));
    std::exit(2);
}

// An array of shell items from parsing names (paths, or "::{...}" for shell folders).
IShellItemArray* itemsOf(const std::vector<std::wstring>& names) {
    std::vector<PIDLIST_ABSOLUTE> lists;
    for (const auto& name : names) {
        PIDLIST_ABSOLUTE list = nullptr;
        const HRESULT result = SHParseDisplayName(name.c_str(), nullptr, &list, 0, nullptr);
        if (FAILED(result)) {
            cannot(("parse " + quoted(name)).c_str(), result);
        }
        lists.push_back(list);
    }
    IShellItemArray* items = nullptr;
    const HRESULT result = SHCreateShellItemArrayFromIDLists(
        static_cast<UINT>(lists.size()), const_cast<PCIDLIST_ABSOLUTE_ARRAY>(lists.data()), &items);
    for (auto list : lists) {
        CoTaskMemFree(list);
    }
    if (FAILED(result)) {
        cannot("make an item array", result);
    }
    return items;
}

// The same from one shell item, as a folder's background gives it.
IShellItemArray* itemOf(const std::wstring& name) {
    IShellItem* item = nullptr;
    HRESULT result = SHCreateItemFromParsingName(name.c_str(), nullptr, IID_PPV_ARGS(&item));
    if (FAILED(result)) {
        cannot(("make an item of " + quoted(name)).c_str(), result);
    }
    IShellItemArray* items = nullptr;
    result = SHCreateShellItemArrayFromShellItem(item, IID_PPV_ARGS(&items));
    item->Release();
    if (FAILED(result)) {
        cannot("make an item array of one item", result);
    }
    return items;
}

IExplorerCommand* command(const wchar_t* classId) {
    CLSID id = {};
    if (FAILED(CLSIDFromString(classId, &id))) {
        cannot("read the class id", E_INVALIDARG);
    }
    IExplorerCommand* made = nullptr;
    const HRESULT result = CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&made));
    if (FAILED(result)) {
        cannot("create the command through COM", result);
    }
    return made;
}

std::wstring taken(LPWSTR text) {
    std::wstring out = text != nullptr ? text : L"";
    CoTaskMemFree(text);
    return out;
}

// The processes started in this job since it was made, and those still running.
struct Started {
    DWORD total;
    DWORD active;
};
Started started(HANDLE job) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info = {};
    if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &info, sizeof info,
                                   nullptr)) {
        cannot("ask the job", HRESULT_FROM_WIN32(GetLastError()));
    }
    // This program is one of them.
    return {info.TotalProcesses - 1, info.ActiveProcesses - 1};
}

HANDLE ownJob() {
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr || !AssignProcessToJobObject(job, GetCurrentProcess())) {
        cannot("make a job", HRESULT_FROM_WIN32(GetLastError()));
    }
    return job;
}

// A liveness bound only: what Invoke started ends of itself.
bool waitForStarted(HANDLE job, DWORD seconds) {
    for (DWORD waited = 0; waited < seconds * 20; ++waited) {
        if (started(job).active == 0) {
            return true;
        }
        Sleep(50);
    }
    return false;
}

std::wstring readUtf8(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return L"(no record)";
    }
    char buffer[8192];
    DWORD size = 0;
    ReadFile(file, buffer, sizeof buffer, &size, nullptr);
    CloseHandle(file);
    std::wstring out(size, L'\0');
    out.resize(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, buffer, static_cast<int>(size),
                                                       out.data(), static_cast<int>(size))));
    return out;
}

int check(const wchar_t* classId, const std::wstring& appDir, const std::wstring& folder,
          const std::wstring& other, const std::wstring& file, const std::wstring& drive) {
    IExplorerCommand* cmd = command(classId);
    LPWSTR text = nullptr;
    std::wstring title = SUCCEEDED(cmd->GetTitle(nullptr, &text)) ? taken(text) : L"(none)";
    expect(title == L"Make numbered folders here\u2026", "title " + quoted(title));

    const std::wstring program = appDir + L"\\tallyfold.exe";
    std::wstring icon = SUCCEEDED(cmd->GetIcon(nullptr, &text)) ? taken(text) : L"(none)";
    const UINT icons = ExtractIconExW(program.c_str(), -1, nullptr, nullptr, 0);
    expect(icon == program + L",0" && icons > 0,
           "icon " + quoted(icon) + ", the program's first of " + std::to_string(icons));

    struct Row {
        const char* what;
        IShellItemArray* items;
        EXPCMDSTATE want;
    };
    const Row rows[] = {
        {"one folder", itemsOf({folder}), ECS_ENABLED},
        {"one folder, as a background gives it", itemOf(folder), ECS_ENABLED},
        {"a drive", itemsOf({drive}), ECS_ENABLED},
        {"two folders", itemsOf({folder, other}), ECS_HIDDEN},
        {"a file", itemsOf({file}), ECS_HIDDEN},
        {"This PC", itemsOf({L"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}"}), ECS_HIDDEN},
        {"no items", nullptr, ECS_HIDDEN},
    };
    for (const auto& row : rows) {
        for (BOOL slow : {FALSE, TRUE}) {
            EXPCMDSTATE state = ECS_DISABLED;
            const HRESULT result = cmd->GetState(row.items, slow, &state);
            expect(result == S_OK && state == row.want,
                   std::string(row.what) + (slow ? " (slow allowed)" : "") + ": state " +
                       std::to_string(state) + ", want " + std::to_string(row.want));
        }
        if (row.items != nullptr) {
            row.items->Release();
        }
    }
    // Nothing to start for an item it hides.
    IShellItemArray* two = itemsOf({folder, other});
    expect(FAILED(cmd->Invoke(two, nullptr)), "Invoke on two folders refused");
    two->Release();

    // The DLL COM loaded stays while a command lives, and may go once none does.
    HMODULE dll = GetModuleHandleW((appDir + L"\\tallyfold-shell.dll").c_str());
    using CanUnload = HRESULT(__stdcall*)();
    using GetClass = HRESULT(__stdcall*)(REFCLSID, REFIID, void**);
    auto canUnload = reinterpret_cast<CanUnload>(
        reinterpret_cast<void*>(GetProcAddress(dll, "DllCanUnloadNow")));
    auto getClass = reinterpret_cast<GetClass>(
        reinterpret_cast<void*>(GetProcAddress(dll, "DllGetClassObject")));
    expect(dll != nullptr && canUnload != nullptr && getClass != nullptr,
           "the DLL beside the program is loaded, with its two entry points");
    if (canUnload != nullptr && getClass != nullptr) {
        expect(canUnload() == S_FALSE, "DllCanUnloadNow while a command lives: no");
        cmd->Release();
        cmd = nullptr;
        expect(canUnload() == S_OK, "DllCanUnloadNow once none does: yes");
        void* factory = nullptr;
        expect(getClass(IID_IUnknown, IID_IClassFactory, &factory) == CLASS_E_CLASSNOTAVAILABLE &&
                   factory == nullptr,
               "DllGetClassObject for another class: not available");
    }
    if (cmd != nullptr) {
        cmd->Release();
    }
    return failures == 0 ? 0 : 1;
}

int invoke(const wchar_t* classId, const std::wstring& folder) {
    HANDLE job = ownJob();
    IExplorerCommand* cmd = command(classId);
    IShellItemArray* items = itemsOf({folder});
    const HRESULT result = cmd->Invoke(items, nullptr);
    items->Release();
    cmd->Release();
    expect(result == S_OK, "Invoke on " + quoted(folder));
    expect(waitForStarted(job, 120), "the started program ended");
    return failures == 0 ? 0 : 1;
}

int record(const wchar_t* classId, const std::wstring& appDir,
           const std::vector<std::wstring>& folders) {
    wchar_t recordPath[MAX_PATH];
    if (GetEnvironmentVariableW(L"TALLYFOLD_RECORD", recordPath, MAX_PATH) == 0) {
        cannot("read TALLYFOLD_RECORD", E_INVALIDARG);
    }
    HANDLE job = ownJob();
    IExplorerCommand* cmd = command(classId);
    const std::wstring program = appDir + L"\\tallyfold.exe";
    for (const auto& folder : folders) {
        DeleteFileW(recordPath);
        const DWORD before = started(job).total;
        IShellItemArray* items = itemsOf({folder});
        const HRESULT result = cmd->Invoke(items, nullptr);
        items->Release();
        expect(result == S_OK, "Invoke on " + quoted(folder));
        expect(waitForStarted(job, 60), "the started program ended");
        expect(started(job).total - before == 1,
               "programs started: " + std::to_string(started(job).total - before));
        const std::wstring want =
            program + L"\n\"" + program + L"\" \"" + folder + L"\"\n" + folder + L"\n";
        const std::wstring got = readUtf8(recordPath);
        expect(got == want, "started (program | command line | folder): " + oneLine(got) +
                                (got == want ? "" : ", want " + oneLine(want)));
        // No handle of the command's keeps the folder: it can be renamed (a drive cannot).
        if (folder.size() > 3) {
            const std::wstring moved = folder + L" moved";
            const bool renamed = MoveFileW(folder.c_str(), moved.c_str()) != FALSE;
            expect(renamed && MoveFileW(moved.c_str(), folder.c_str()) != FALSE,
                   quoted(folder) + " renamed and back while the command lives");
        }
    }
    cmd->Release();
    return failures == 0 ? 0 : 1;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 2 ? argv[1] : L"";
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        cannot("start COM", E_FAIL);
    }
    int status = 2;
    if (mode == L"check" && argc == 8) {
        status = check(argv[2], argv[3], argv[4], argv[5], argv[6], argv[7]);
    } else if (mode == L"invoke" && argc == 4) {
        status = invoke(argv[2], argv[3]);
    } else if (mode == L"record" && argc >= 5) {
        status = record(argv[2], argv[3], std::vector<std::wstring>(argv + 4, argv + argc));
    } else {
        std::fprintf(stderr, "usage: explorer-command-test check|invoke|record CLSID ...\n");
    }
    CoUninitialize();
    return status;
}
