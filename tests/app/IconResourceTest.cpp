// tallyfold.exe carries the committed Windows icon as its MAINICON: the group's entries are
// the .ico's directory and each image resource is that image's bytes.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "tests/support/LittleEndian.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using testsupport::LittleEndian;

std::string Resource(HMODULE module, const char* name, const char* type) {
    HRSRC found = FindResourceA(module, name, type);
    if (found == nullptr) {
        return {};
    }
    const void* data = LockResource(LoadResource(module, found));
    return {static_cast<const char*>(data), SizeofResource(module, found)};
}

} // namespace

TEST(Icon, ProgramCarriesTheCommittedWindowsIcon) {
    std::ifstream in(TALLYFOLD_ICO, std::ios::binary);
    const std::string ico{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GE(ico.size(), 6u + 2 * 16) << TALLYFOLD_ICO;

    HMODULE exe = LoadLibraryExA(TALLYFOLD_EXE, nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(exe, nullptr) << TALLYFOLD_EXE << ": error " << GetLastError();
    const std::string group = Resource(exe, "MAINICON", MAKEINTRESOURCEA(14)); // RT_GROUP_ICON
    ASSERT_GE(group.size(), 6u);
    ASSERT_EQ(group.compare(0, 6, ico, 0, 6), 0) << "the group's header";
    const std::uint32_t count = LittleEndian(ico, 4, 2);
    EXPECT_EQ(count, 2u);
    ASSERT_EQ(group.size(), 6 + 14 * count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Width, height, colours, planes, bits and length; then the file's offset, the
        // resource's number.
        const std::size_t fileEntry = 6 + 16 * i, groupEntry = 6 + 14 * i;
        EXPECT_EQ(group.compare(groupEntry, 12, ico, fileEntry, 12), 0) << "entry " << i;
        const std::string image =
            Resource(exe, MAKEINTRESOURCEA(LittleEndian(group, groupEntry + 12, 2)),
                     MAKEINTRESOURCEA(3)); // RT_ICON
        EXPECT_EQ(image, ico.substr(LittleEndian(ico, fileEntry + 12, 4),
                                    LittleEndian(ico, fileEntry + 8, 4)))
            << "image " << i;
    }
    FreeLibrary(exe);
}
