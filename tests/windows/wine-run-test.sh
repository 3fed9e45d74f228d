#!/usr/bin/env bash
# What wine-run.sh adds to a Wine program, inside a session or alone: a program that fails
# keeps its exit code and gets one line saying how it ended, a passing one gets nothing, and
# the program runs with the fixed address layout (fixed-layout.sh), its heap below the shared
# user data; inside a session a program that a signal ends ends the wrapper by that signal.
#   wine-run-test.sh
# Exit 0: passed, 1: failed, 77: a tool is missing (the test is skipped).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)

for tool in wine python3 setarch x86_64-w64-mingw32-gcc; do
    if ! command -v "$tool" >/dev/null; then
        echo "windows.wine.runner: skipped, $tool is missing (scripts/bootstrap installs it)"
        exit 77
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyfold-wine-run-test.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
fail() {
    echo "windows.wine.runner: FAILED: $*" >&2
    exit 1
}

bash "$here/wine-run.sh" cmd /c exit 3 >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 3 ] || fail "cmd /c exit 3 ended with $status: $(cat "$work/err")"
grep -q '^wine-run: wine cmd /c exit 3 ended with exit code 3 after [0-9.]* s ' "$work/err" ||
    fail "no report of the failing run: $(cat "$work/err")"
echo "windows.wine.runner: a failing run keeps its exit code and says so"

bash "$here/wine-run.sh" cmd /c exit 0 >"$work/out" 2>"$work/err" ||
    fail "cmd /c exit 0 failed: $(cat "$work/err")"
! grep -q '^wine-run:' "$work/err" || fail "a report for a passing run: $(cat "$work/err")"
echo "windows.wine.runner: a passing run gets no report"

# A program on Direct3D (as Qt's are) goes through wined3d to Mesa, which would keep a shader
# cache in the user's cache directory.
printf '#include <d3d11.h>\nint main(void) { ID3D11Device *d; ID3D11DeviceContext *c;
return FAILED(D3D11CreateDevice(NULL, D3D_DRIVER_TYPE_HARDWARE, NULL, 0, NULL, 0,
    D3D11_SDK_VERSION, &d, NULL, &c)) ? 2 : 0; }\n' >"$work/d3d.c"
x86_64-w64-mingw32-gcc -O2 -s -o "$work/d3d.exe" "$work/d3d.c" -ld3d11 || fail "cannot build d3d.exe"
mkdir -p "$work/home"
HOME=$work/home XDG_CACHE_HOME=$work/home/cache bash "$here/wine-run.sh" "$work/d3d.exe" \
    >"$work/out" 2>"$work/err" || fail "d3d.exe failed: $(cat "$work/err")"
[ ! -e "$work/home/cache/mesa_shader_cache" ] ||
    fail "a Wine program wrote a shader cache: $(find "$work/home/cache" -type f | head -n3)"
echo "windows.wine.runner: a Direct3D program leaves no shader cache"

# A program that waits for the end of its input: long enough to look at its process. Its
# own exe, so that Wine runs it in the process the wrapper starts (cmd would go through
# start.exe, and outlive it).
printf '#include <stdio.h>\nint main(void) { while (getchar() != EOF) {} return 0; }\n' >"$work/wait.c"
x86_64-w64-mingw32-gcc -O2 -s -o "$work/wait.exe" "$work/wait.c" || fail "cannot build wait.exe"
in_session=no
if [ -n "${TALLYFOLD_WINE_SESSION:-}" ] && [ -n "${WINEPREFIX:-}" ] &&
    [ "$TALLYFOLD_WINE_SESSION" = "$(realpath -m "$WINEPREFIX")" ]; then
    in_session=yes
fi
python3 - "$here/wine-run.sh" "$in_session" "$work/wait.exe" <<'PY' || exit 1
import os, signal, subprocess, sys, time

wrapper, in_session, waiting = sys.argv[1], sys.argv[2] == "yes", sys.argv[3]

def fail(why):
    print("windows.wine.runner: FAILED: " + why, file=sys.stderr)
    sys.exit(1)

def descendants(pid):
    found, todo = [], [pid]
    while todo:
        parent = todo.pop()
        for task in os.listdir(f"/proc/{parent}/task"):
            try:
                kids = open(f"/proc/{parent}/task/{task}/children").read().split()
            except OSError:
                continue
            found += [int(k) for k in kids]
            todo += [int(k) for k in kids]
    return found

run = subprocess.Popen(["bash", wrapper, waiting], stdin=subprocess.PIPE,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
program = None
deadline = time.time() + 120
while program is None and time.time() < deadline and run.poll() is None:
    for pid in descendants(run.pid):
        try:
            # Wine names the process after its Windows program.
            if open(f"/proc/{pid}/comm").read().strip() == "wait.exe":
                program = pid
                break
        except OSError:
            pass
    time.sleep(0.05)
if program is None:
    run.kill()
    fail("wait.exe did not start: " + run.communicate()[1].decode(errors="replace"))

personality = int(open(f"/proc/{program}/personality").read(), 16)
heap = [line.split()[0] for line in open(f"/proc/{program}/maps") if line.rstrip().endswith("[heap]")]
ADDR_NO_RANDOMIZE, SHARED_USER_DATA = 0x0040000, 0x7FFE0000
if not personality & ADDR_NO_RANDOMIZE:
    os.kill(program, signal.SIGKILL)
    fail(f"the Wine program runs with address randomisation (personality {personality:#x})")
if heap and int(heap[0].split("-")[1], 16) > SHARED_USER_DATA:
    os.kill(program, signal.SIGKILL)
    fail(f"the Wine program's heap {heap[0]} is not below the shared user data")
print("windows.wine.runner: the program runs without address randomisation, its heap at " +
      (heap[0] if heap else "none"))

os.kill(program, signal.SIGKILL)
try:
    _, err = run.communicate(timeout=60)
except subprocess.TimeoutExpired:
    left = subprocess.run(["ps", "-o", "pid,ppid,stat,args", "-p",
                           ",".join(str(p) for p in [run.pid] + descendants(run.pid))],
                          stdout=subprocess.PIPE, text=True).stdout
    run.kill()
    fail(f"the wrapper did not end within 60 s of the kill of {program}:\n{left}")
err = err.decode(errors="replace")
expected = -signal.SIGKILL if in_session else 128 + signal.SIGKILL
if run.returncode != expected:
    fail(f"the wrapper of a killed program ended with {run.returncode}, not {expected}: {err}")
if "ended with status 137 (signal SIGKILL" not in err:
    fail("no report of the killed run: " + err)
print("windows.wine.runner: a killed program's run " +
      ("ends by the same signal" if in_session else "ends with 137") + " and says so")
PY
