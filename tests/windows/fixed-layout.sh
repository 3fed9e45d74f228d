# Sourced by the scripts that start Wine programs (session.sh, wine-run.sh, installer.sh,
# e2e.sh).
#
# Debian's wine64 has no preloader, so the kernel lays out its address space: the loader
# sits at 0x7d000000 and its heap starts anywhere in the gigabyte above it. About one start
# in 5,000 the heap's first 132 KiB cover 0x7ffe0000, where Wine must map the shared user
# data; the program then ends with exit code 1 within a few milliseconds, before any line
# of its own ("err:virtual:virtual_alloc_first_teb wine: failed to map the shared user
# data: c0000018", which WINEDEBUG=-all hides). Without address randomisation the heap
# starts right after the loader, 48 MiB below that address. The setting is inherited: it
# holds for every Wine program started from the script, the ones they start included.

# wine_fixed_layout SCRIPT [ARGS...]: runs SCRIPT anew with address randomisation off, unless
# it is off already or the system refuses it (then it says so, returns, and the script goes
# on).
wine_fixed_layout() {
    local personality
    read -r personality </proc/self/personality 2>/dev/null || return 0
    # ADDR_NO_RANDOMIZE
    (((0x$personality & 0x0040000) != 0)) && return 0
    if ! setarch "$(uname -m)" -R true 2>/dev/null; then
        echo "fixed-layout: setarch -R is refused here; about one Wine start in 5,000 may" \
            "fail at once with exit code 1" >&2
        return 0
    fi
    exec setarch "$(uname -m)" -R bash "$@"
}
