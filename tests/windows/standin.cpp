// A small Win32 window in place of tallyfold.exe while the Qt build for Windows is not there:
// the same fields, tab order, keys and result for the typical run, and the program's own
// command-line splitter, so the installer's context-menu command lines are tried for real.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <commctrl.h> // after windows.h, which it needs

#include <string>
#include <string_view>
#include <vector>

namespace platform {
std::vector<std::string> SplitCommandLine(std::string_view commandLine);
}

namespace {

enum : int { kName = 101, kExt, kFirst, kLast, kDigits, kDigitsSpin, kPlaceName, kPlaceExt };

std::string g_baseDir;
HWND g_window = nullptr;

std::string Text(int id) {
    char buffer[512] = {};
    GetDlgItemTextA(g_window, id, buffer, sizeof buffer);
    return buffer;
}

int Number(int id) {
    return static_cast<int>(GetDlgItemInt(g_window, id, nullptr, FALSE));
}

void MakeSeries() {
    const std::string name = Text(kName);
    const std::string ext = Text(kExt);
    const int digits = Number(kDigits);
    const bool afterExt = IsDlgButtonChecked(g_window, kPlaceExt) == BST_CHECKED;
    if (name.empty()) {
        return;
    }
    for (int n = Number(kFirst); n <= Number(kLast); ++n) {
        std::string number = std::to_string(n);
        if (static_cast<int>(number.size()) < digits) {
            number = std::string(digits - number.size(), '0') + number;
        }
        std::string dir = name;
        if (!afterExt) {
            dir += number;
        }
        if (!ext.empty()) {
            dir += "." + ext;
        }
        if (afterExt) {
            dir += number;
        }
        if (!CreateDirectoryA((g_baseDir + dir).c_str(), nullptr)) {
            MessageBoxA(g_window, "Cannot create directory.", "Error", MB_OK | MB_ICONSTOP);
        }
    }
}

HWND Child(const char* cls, const char* text, DWORD style, int id, int x, int y, int w) {
    return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, 22, g_window,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            MakeSeries();
            DestroyWindow(window);
            return 0;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            DestroyWindow(window);
            return 0;
        }
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    std::vector<std::string> args = platform::SplitCommandLine(GetCommandLineA());
    if (args.size() > 1) {
        g_baseDir = args.back();
        if (g_baseDir.back() != '\\') {
            g_baseDir += '\\';
        }
    }

    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
    WNDCLASSA cls{};
    cls.lpfnWndProc = WindowProc;
    cls.hInstance = instance;
    cls.hCursor = LoadCursor(nullptr, IDC_ARROW);
    cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    cls.lpszClassName = "TallyfoldStandIn";
    RegisterClassA(&cls);
    g_window = CreateWindowExA(WS_EX_CONTROLPARENT, cls.lpszClassName, "Tallyfold v.1.0",
                               WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT,
                               CW_USEDEFAULT, 320, 260, nullptr, nullptr, instance, nullptr);

    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    HWND first = Child("EDIT", "", edit, kName, 10, 10, 140);
    Child("EDIT", "", edit, kExt, 160, 10, 140);
    Child("EDIT", "0", edit | ES_NUMBER, kFirst, 10, 40, 60);
    Child("EDIT", "0", edit | ES_NUMBER, kLast, 80, 40, 60);
    HWND digits = Child("EDIT", "1", edit | ES_NUMBER, kDigits, 150, 40, 50);
    HWND spin = Child(UPDOWN_CLASSA, "", UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_ALIGNRIGHT,
                      kDigitsSpin, 0, 0, 0);
    SendMessageA(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(digits), 0);
    SendMessageA(spin, UDM_SETRANGE32, 1, 3);
    SendMessageA(spin, UDM_SETPOS32, 0, 1);
    Child("BUTTON", "Name", BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, kPlaceName, 10, 80, 100);
    Child("BUTTON", "Extension", BS_AUTORADIOBUTTON, kPlaceExt, 120, 80, 100);
    CheckRadioButton(g_window, kPlaceName, kPlaceExt, kPlaceName);
    Child("BUTTON", "Make IT!", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK, 10, 120, 100);
    Child("BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 120, 120, 100);

    ShowWindow(g_window, show);
    SetFocus(first);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageA(g_window, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return 0;
}
