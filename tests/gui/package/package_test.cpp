// The release zip, unpacked by the fixture test Gui.Package.Unpack: what it holds, the
// exe's version, and that the unpacked tool runs, first alone and then with the
// simulated library copied beside it as its README says.

#include "command_steps.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace gui_tests {
namespace {

const fs::path unpacked = fs::path(GUI_PACKAGE_UNPACKED);
const fs::path sources = fs::path(GUI_PACKAGE_SOURCES);

std::string bytes_of(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + gui::narrow(file.wstring()));
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The Machine field of a PE file's header.
WORD machine_of(const fs::path& file)
{
    const std::string image = bytes_of(file);
    if (image.size() < 0x40 || image.compare(0, 2, "MZ") != 0) {
        return 0;
    }
    const auto pe = static_cast<size_t>(*reinterpret_cast<const LONG*>(image.data() + 0x3C));
    if (pe + 6 > image.size() || image.compare(pe, 4, std::string("PE\0\0", 4)) != 0) {
        return 0;
    }
    return *reinterpret_cast<const WORD*>(image.data() + pe + 4);
}

TEST(Zip, HoldsExactlyTheToolItsTextsAndTheSimulatedLibrary)
{
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(unpacked)) {
        if (entry.is_regular_file()) {
            files.insert(fs::relative(entry.path(), unpacked).generic_string());
        }
    }
    const std::set<std::string> expected = {"LICENSE", "README.md", "sample.exe", "tessik.exe", "simulated-library/README.txt",
        "simulated-library/Tessik.dll"};
    EXPECT_EQ(files, expected);

    struct Copy {
        const char* in_zip;
        const char* source;
    };
    const Copy texts[] = {
        {"README.md", "README.md"},
        {"LICENSE", "LICENSE"},
        {"simulated-library/README.txt", "packaging/SIMULATED-LIBRARY.txt"},
    };
    for (const Copy& text : texts) {
        EXPECT_TRUE(bytes_of(unpacked / text.in_zip) == bytes_of(sources / text.source))
            << text.in_zip << " is not a copy of " << text.source;
    }
    // Both binaries are of this build's bitness: a 32-bit Tessik.dll needs the x86 tool.
    const WORD machine = sizeof(void*) == 4 ? IMAGE_FILE_MACHINE_I386 : IMAGE_FILE_MACHINE_AMD64;
    EXPECT_EQ(machine_of(unpacked / "sample.exe"), machine);
    EXPECT_EQ(machine_of(unpacked / "tessik.exe"), machine);
    EXPECT_EQ(machine_of(unpacked / "simulated-library" / "Tessik.dll"), machine);
}

std::wstring version_string(const std::vector<char>& info, const std::wstring& name)
{
    struct Translation {
        WORD language;
        WORD code_page;
    };
    Translation* translation = nullptr;
    UINT size = 0;
    if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &size)
        || size < sizeof(Translation)) {
        return L"(no translation)";
    }
    wchar_t path[64];
    swprintf(path, 64, L"\\StringFileInfo\\%04x%04x\\", translation->language, translation->code_page);
    wchar_t* value = nullptr;
    if (!VerQueryValueW(info.data(), (path + name).c_str(), reinterpret_cast<void**>(&value), &size)) {
        return L"(no " + name + L")";
    }
    return value;
}

TEST(Zip, ToolCarriesItsNameAndVersion)
{
    const std::wstring exe = (unpacked / "sample.exe").wstring();
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), nullptr);
    ASSERT_GT(size, 0u) << "no version information";
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));

    EXPECT_EQ(version_string(info, L"ProductName"), L"Init TESSIK");
    EXPECT_EQ(version_string(info, L"FileVersion"), gui::widen(GUI_PACKAGE_VERSION));
    EXPECT_EQ(version_string(info, L"ProductVersion"), gui::widen(GUI_PACKAGE_VERSION));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixed_size = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixed_size));
    const std::wstring numbers = std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"."
        + std::to_wstring(LOWORD(fixed->dwFileVersionMS)) + L"." + std::to_wstring(HIWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(numbers, gui::widen(GUI_PACKAGE_VERSION));
}

// A copy of the whole unpacked tree, so the fixture stays as unpacked for the other tests.
class UnpackedCopy {
public:
    UnpackedCopy() { fs::copy(unpacked, folder_.app_dir(), fs::copy_options::recursive); }
    [[nodiscard]] fs::path dir() const { return folder_.app_dir(); }
    [[nodiscard]] fs::path state_file() const { return folder_.root() / L"state.txt"; }

private:
    gui::RunFolder folder_;
};

Session start_unpacked(const UnpackedCopy& copy)
{
    return Session({.program_in_place = copy.dir() / "sample.exe",
        .environment = {{L"TESSIK_SIM_STATE", copy.state_file().wstring()}}});
}

TEST(Unpacked, RunsAloneAndWithTheSimulatedLibraryBesideIt)
{
    const UnpackedCopy copy;
    {
        SCOPED_TRACE("as unpacked: the library in simulated-library/ must not be picked up");
        Session session = start_unpacked(copy);
        EXPECT_EQ(gui::wait_for_list_count(session.list(), 1), Lines{not_found_line});
        const auto exit_code = session.close();
        ASSERT_TRUE(exit_code.has_value());
        EXPECT_EQ(*exit_code, 0u);
    }
    fs::copy_file(copy.dir() / "simulated-library" / "Tessik.dll", copy.dir() / "Tessik.dll");
    {
        SCOPED_TRACE("with simulated-library/Tessik.dll copied beside sample.exe");
        Session session = start_unpacked(copy);
        EXPECT_EQ(session.log(), Lines{});
        EXPECT_EQ(write_block(session, 1, L"from the zip"), (Lines{found_line, default_uid, write_ok_line}));
        EXPECT_EQ(read_block(session, 1).back(), read_label + L"from the zip");
        const auto exit_code = session.close();
        ASSERT_TRUE(exit_code.has_value());
        EXPECT_EQ(*exit_code, 0u);
    }
    // The simulator kept its state where it was told, not in the user's profile.
    EXPECT_TRUE(fs::exists(copy.state_file()));
}

} // namespace
} // namespace gui_tests
