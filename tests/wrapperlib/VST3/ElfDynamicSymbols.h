#pragma once
// The names a shared library exports: the defined global and weak symbols of its dynamic
// symbol table, read straight from the ELF file (64-bit, little-endian).

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace TarnixTest {

// False when the file is not a readable 64-bit ELF file with a dynamic symbol table.
inline bool ReadDynamicExports(const std::string& path, std::set<std::string>& names)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
    if (bytes.size() < sizeof(Elf64_Ehdr) || std::memcmp(bytes.data(), ELFMAG, SELFMAG) != 0 ||
        bytes[EI_CLASS] != ELFCLASS64)
        return false;
    Elf64_Ehdr header;
    std::memcpy(&header, bytes.data(), sizeof(header));
    auto section = [&](size_t index, Elf64_Shdr& out) {
        const size_t at = header.e_shoff + index * header.e_shentsize;
        if (index >= header.e_shnum || at + sizeof(Elf64_Shdr) > bytes.size())
            return false;
        std::memcpy(&out, bytes.data() + at, sizeof(out));
        return true;
    };
    for (size_t i = 0; i < header.e_shnum; ++i)
    {
        Elf64_Shdr symbols;
        Elf64_Shdr strings;
        if (!section(i, symbols) || symbols.sh_type != SHT_DYNSYM ||
            !section(symbols.sh_link, strings))
            continue;
        if (symbols.sh_offset + symbols.sh_size > bytes.size() ||
            strings.sh_offset + strings.sh_size > bytes.size())
            return false;
        for (size_t at = sizeof(Elf64_Sym); at + sizeof(Elf64_Sym) <= symbols.sh_size;
             at += sizeof(Elf64_Sym))
        {
            Elf64_Sym symbol;
            std::memcpy(&symbol, bytes.data() + symbols.sh_offset + at, sizeof(symbol));
            const int binding = ELF64_ST_BIND(symbol.st_info);
            if (symbol.st_shndx == SHN_UNDEF || symbol.st_name >= strings.sh_size ||
                (binding != STB_GLOBAL && binding != STB_WEAK && binding != STB_GNU_UNIQUE))
                continue;
            names.insert(std::string(bytes.data() + strings.sh_offset + symbol.st_name));
        }
        return true;
    }
    return false;
}

}  // namespace TarnixTest
