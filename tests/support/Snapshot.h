#pragma once

// What a tree holds, down to the bytes: for every entry its type, mode, owner, size,
// modification and change times, and its content's hash or a symlink's target. Two
// snapshots of a tree that nothing touched are equal. POSIX only.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

struct EntryState {
    std::string text; // everything but the times, as one comparable line
    timespec mtime{};
    timespec ctime{};
    bool directory = false;
};

using Snapshot = std::map<std::string, EntryState>;

namespace detail {

inline std::uint64_t HashOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it) {
        hash = (hash ^ static_cast<unsigned char>(*it)) * 1099511628211ull;
    }
    return hash;
}

inline bool operator==(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace detail

// The root itself is entry "." ; nothing below a symlink is followed.
inline Snapshot TakeSnapshot(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    Snapshot snapshot;
    const auto add = [&snapshot](const fs::path& path, const std::string& name) {
        struct stat info = {};
        if (lstat(path.c_str(), &info) != 0) {
            return;
        }
        std::ostringstream text;
        text << std::oct << info.st_mode << std::dec << " " << info.st_uid << ":" << info.st_gid;
        // A directory's size follows its entries, which NewEntries and Changed account for.
        if (S_ISREG(info.st_mode)) {
            text << " " << info.st_size << " hash " << std::hex << detail::HashOf(path);
        } else if (S_ISLNK(info.st_mode)) {
            text << " -> " << fs::read_symlink(path).string();
        } else if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) {
            text << " rdev " << info.st_rdev;
        }
        snapshot[name] = {text.str(), info.st_mtim, info.st_ctim, S_ISDIR(info.st_mode)};
    };
    add(root, ".");
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(root, error))) {
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            add(entry.path(), entry.path().lexically_relative(root).generic_string());
        }
    }
    return snapshot;
}

// The entries of `after` that were not in `before`, directories marked with "/".
inline std::vector<std::string> NewEntries(const Snapshot& before, const Snapshot& after) {
    std::vector<std::string> added;
    for (const auto& [name, state] : after) {
        if (before.count(name) == 0) {
            added.push_back(state.directory ? name + "/" : name);
        }
    }
    return added;
}

// The entries of `before` that are gone or differ in `after`. A directory that received
// new entries has new times for that reason alone; any other change counts.
inline std::vector<std::string> Changed(const Snapshot& before, const Snapshot& after) {
    namespace fs = std::filesystem;
    std::map<std::string, bool> grew;
    for (const auto& [name, state] : after) {
        if (before.count(name) == 0) {
            const std::string parent = fs::path(name).parent_path().generic_string();
            grew[parent.empty() ? "." : parent] = true;
        }
    }
    std::vector<std::string> changed;
    for (const auto& [name, state] : before) {
        const auto it = after.find(name);
        if (it == after.end()) {
            changed.push_back(name + " (gone)");
            continue;
        }
        const EntryState& now = it->second;
        using detail::operator==;
        const bool sameTimes = state.mtime == now.mtime && state.ctime == now.ctime;
        if (now.text != state.text || (!sameTimes && grew.count(name) == 0)) {
            changed.push_back(name);
        }
    }
    return changed;
}

} // namespace testsupport
