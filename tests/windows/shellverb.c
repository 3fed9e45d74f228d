/* Starts a context-menu verb the way Explorer does: reads the verb's command line from the
 * registry, puts the folder in place of %1, %L and %V, prints the result on one line and
 * hands it unchanged to CreateProcessA. Exits with the started program's exit code.
 *   shellverb.exe "Software\Classes\Directory\shell\VERB\command" FOLDER
 * The key is read under HKEY_CURRENT_USER: Wine's HKEY_CLASSES_ROOT does not show a per-user
 * install's classes. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: shellverb KEY FOLDER\n");
        return 2;
    }
    char command[4096];
    DWORD size = sizeof command;
    LONG rc = RegGetValueA(HKEY_CURRENT_USER, argv[1], NULL, RRF_RT_REG_SZ, NULL, command, &size);
    if (rc != ERROR_SUCCESS) {
        fprintf(stderr, "shellverb: cannot read %s (error %ld)\n", argv[1], rc);
        return 2;
    }

    char line[8192];
    size_t out = 0;
    const size_t folderSize = strlen(argv[2]);
    for (const char* p = command; *p != '\0'; ++p) {
        if (p[0] == '%' &&
            (p[1] == '1' || p[1] == 'L' || p[1] == 'l' || p[1] == 'V' || p[1] == 'v')) {
            if (out + folderSize >= sizeof line) {
                return 2;
            }
            memcpy(line + out, argv[2], folderSize);
            out += folderSize;
            ++p;
        } else {
            if (out + 1 >= sizeof line) {
                return 2;
            }
            line[out++] = *p;
        }
    }
    line[out] = '\0';
    printf("%s\n", line);
    fflush(stdout);

    STARTUPINFOA startup;
    PROCESS_INFORMATION process;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    if (!CreateProcessA(NULL, line, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
        fprintf(stderr, "shellverb: CreateProcessA failed (error %lu)\n", GetLastError());
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 2;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return (int)code;
}
