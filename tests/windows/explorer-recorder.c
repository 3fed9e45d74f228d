/* Stands in for a program another one starts (tallyfold.exe beside the Explorer command's
 * DLL, PowerShell for the installer): adds its own path, its command line and its working
 * directory, a line each in UTF-8, to %TALLYFOLD_RECORD%, and exits with
 * TALLYFOLD_RECORDER_EXIT (0 unless built with another). */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#ifndef TALLYFOLD_RECORDER_EXIT
#define TALLYFOLD_RECORDER_EXIT 0
#endif

static void put(HANDLE file, const wchar_t* text) {
    char buffer[4 * MAX_PATH * 4];
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer - 1, NULL, NULL);
    if (size > 0) {
        buffer[size - 1] = '\n';
        DWORD written = 0;
        WriteFile(file, buffer, (DWORD)size, &written, NULL);
    }
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR line, int show) {
    (void)instance, (void)previous, (void)line, (void)show;
    wchar_t path[MAX_PATH], self[MAX_PATH], folder[MAX_PATH];
    if (!GetEnvironmentVariableW(L"TALLYFOLD_RECORD", path, MAX_PATH) ||
        !GetModuleFileNameW(NULL, self, MAX_PATH) || !GetCurrentDirectoryW(MAX_PATH, folder))
        return 2;
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, NULL, OPEN_ALWAYS, 0, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return 2;
    SetFilePointer(file, 0, NULL, FILE_END);
    put(file, self);
    put(file, GetCommandLineW());
    put(file, folder);
    CloseHandle(file);
    return TALLYFOLD_RECORDER_EXIT;
}
