// The first-level entry of Explorer's context menu on Windows 11: a command that starts
// tallyfold.exe, the program beside this DLL, on the one folder or drive it was offered.
#pragma once

#include <windows.h>

#include <shobjidl.h>

#include <string>

namespace explorer {

// The class's own id, from the build (the package manifest names the same one).
const CLSID& commandClassId();

// The folder of a selection the program can work in: exactly one item, a folder or drive of
// the file system. Empty for anything else (several items, a file, a library, This PC).
std::wstring selectedFolder(IShellItemArray* items);

// The command line the classic verbs give: the program, then the folder, each quoted.
// "C:\" keeps its closing quote: the program's splitter has no escape character.
std::wstring commandLine(const std::wstring& program, const std::wstring& folder);

// This DLL's folder, with a trailing backslash.
std::wstring moduleFolder();

class ExplorerCommand final : public IExplorerCommand {
public:
    ExplorerCommand();
    ExplorerCommand(const ExplorerCommand&) = delete;
    ExplorerCommand& operator=(const ExplorerCommand&) = delete;

    IFACEMETHODIMP QueryInterface(REFIID iid, void** object) override;
    IFACEMETHODIMP_(ULONG) AddRef() override;
    IFACEMETHODIMP_(ULONG) Release() override;

    IFACEMETHODIMP GetTitle(IShellItemArray* items, LPWSTR* name) override;
    IFACEMETHODIMP GetIcon(IShellItemArray* items, LPWSTR* icon) override;
    IFACEMETHODIMP GetToolTip(IShellItemArray* items, LPWSTR* tip) override;
    IFACEMETHODIMP GetCanonicalName(GUID* name) override;
    IFACEMETHODIMP GetState(IShellItemArray* items, BOOL okToBeSlow, EXPCMDSTATE* state) override;
    IFACEMETHODIMP Invoke(IShellItemArray* items, IBindCtx* context) override;
    IFACEMETHODIMP GetFlags(EXPCMDFLAGS* flags) override;
    IFACEMETHODIMP EnumSubCommands(IEnumExplorerCommand** commands) override;

private:
    ~ExplorerCommand();
    LONG references_ = 1;
};

// Counts the objects alive and the server's locks, for DllCanUnloadNow.
void objectCreated();
void objectDestroyed();
void lockServer(bool lock);
bool serverInUse();

} // namespace explorer
