// The built Windows exe, read as a PE file: its architecture, subsystem,
// imports, symbols and size. Usage: pe_test [gtest flags] 32|64 exe
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

// Set by main before RUN_ALL_TESTS; each test reloads the file from exe_path, and bits picks the
// expected values.
std::string exe_path;
int bits = 0;

struct Pe {
    std::string bytes;
    uint32_t header = 0;   // offset of "PE\0\0"
    uint32_t optional = 0; // offset of the optional header

    uint32_t u16(uint32_t at) const { return read(at, 2); }
    uint32_t u32(uint32_t at) const { return read(at, 4); }

    // Reads little-endian by folding bytes from the highest address down, so bytes 0x4c 0x01 give
    // 0x014c; throws out_of_range instead of reading past the file.
    uint32_t read(uint32_t at, uint32_t size) const
    {
        if (at + size > bytes.size())
            throw std::out_of_range("read past the end of the file");
        uint32_t value = 0;
        for (uint32_t i = size; i-- > 0;)
            value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return value;
    }

    uint32_t machine() const { return u16(header + 4); }
    uint32_t magic() const { return u16(optional); }
    uint32_t subsystem() const { return u16(optional + 68); }
    uint32_t symbol_count() const { return u32(header + 12); }

    // File offset of a relative virtual address, through the section table.
    uint32_t offset_of(uint32_t rva) const
    {
        // The section table follows the optional header, whose size is the 16-bit field at
        // header+20; each section entry is 40 bytes.
        uint32_t sections = optional + u16(header + 20);
        for (uint32_t i = 0; i < u16(header + 6); ++i) {
            uint32_t section = sections + 40 * i;
            // A section spans the larger of its virtual size (+8) and raw size (+16) from its
            // virtual address (+12); e.g. rva 0x2010 in a section at 0x2000 with raw pointer 0x600
            // maps to 0x610.
            uint32_t start = u32(section + 12), size = std::max(u32(section + 8), u32(section + 16));
            if (rva >= start && rva < start + size)
                return rva - start + u32(section + 20);
        }
        throw std::out_of_range("address outside every section");
    }

    std::set<std::string> imported_dlls() const
    {
        // Data directories start 112 bytes into a PE32+ optional header and 96 into PE32; the
        // import directory is entry 1, so its RVA sits 8 bytes in.
        uint32_t directories = optional + (magic() == 0x20b ? 112 : 96);
        uint32_t import_rva = u32(directories + 8);
        std::set<std::string> dlls;
        // Walks 20-byte import descriptors until one whose name RVA (+12) is zero, which ends the
        // table.
        for (uint32_t entry = offset_of(import_rva); u32(entry + 12) != 0; entry += 20) {
            // The name runs up to its NUL; lowering it makes the set's comparisons ignore case.
            std::string name = bytes.c_str() + offset_of(u32(entry + 12));
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            dlls.insert(name);
        }
        return dlls;
    }
};

Pe load()
{
    std::ifstream in(exe_path, std::ios::binary);
    Pe pe;
    pe.bytes.assign(std::istreambuf_iterator<char>(in), {});
    // The 32-bit value at 0x3c locates the PE signature; the optional header follows the 4-byte
    // signature and 20-byte COFF header.
    pe.header = pe.u32(0x3c);
    pe.optional = pe.header + 24;
    return pe;
}

bool is_system_dll(const std::string &name)
{
    static const std::set<std::string> system = {"kernel32.dll", "msvcrt.dll", "comdlg32.dll"};
    // rfind with position 0 is a prefix test, so any api-ms-win-crt-* DLL counts.
    return system.count(name) || name.rfind("api-ms-win-crt-", 0) == 0;
}

TEST(exe, is_a_pe_of_the_right_architecture)
{
    Pe pe = load();
    ASSERT_EQ(pe.bytes.substr(0, 2), "MZ");
    ASSERT_EQ(pe.bytes.substr(pe.header, 4), std::string("PE\0\0", 4));
    EXPECT_EQ(pe.machine(), bits == 32 ? 0x14cu : 0x8664u); // Intel 80386, x86-64
    EXPECT_EQ(pe.magic(), bits == 32 ? 0x10bu : 0x20bu);    // PE32, PE32+
}

TEST(exe, is_a_console_program)
{
    EXPECT_EQ(load().subsystem(), 3u); // Windows CUI
}

TEST(exe, imports_system_dlls_only)
{
    std::set<std::string> dlls = load().imported_dlls();
    EXPECT_TRUE(dlls.count("comdlg32.dll"));
    EXPECT_TRUE(dlls.count("kernel32.dll"));
    for (const std::string &dll : dlls)
        EXPECT_TRUE(is_system_dll(dll)) << dll;
}

TEST(exe, is_stripped_and_small)
{
    Pe pe = load();
    // A COFF symbol count of zero shows a stripped file; the size cap applies only to the 32-bit
    // build.
    EXPECT_EQ(pe.symbol_count(), 0u);
    if (bits == 32) {
        EXPECT_LE(pe.bytes.size(), 64u * 1024);
    }
}

} // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest removes its own flags first, so exactly bits and the exe path must remain;
    // otherwise it exits with 2 and runs no tests.
    if (argc != 3 || (std::strcmp(argv[1], "32") != 0 && std::strcmp(argv[1], "64") != 0)) {
        fprintf(stderr, "usage: pe_test 32|64 exe\n");
        return 2;
    }
    bits = std::atoi(argv[1]);
    exe_path = argv[2];
    return RUN_ALL_TESTS();
}
