/* Holds Wine's desktop open for a test session (tests/windows/session.sh): the server
 * closes a desktop a moment after its last program ends, and the next program then waits
 * seconds for a new one. A message-only window joins the desktop without being seen or
 * taking the focus. */
#include <windows.h>

int main(void) {
    if (!CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, NULL, NULL))
        return 1;
    Sleep(INFINITE);
    return 0;
}
