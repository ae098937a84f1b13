// The built program names none of the libraries it loads only when a feature is first used:
// each would be mapped and relocated before the first frame again.

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>

namespace {

// The DT_NEEDED names of a 64-bit little-endian ELF file; empty when it is not one.
QStringList NeededLibraries(const QByteArray& file)
{
    QStringList names;
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.constData());
    const size_t size = size_t(file.size());
    if (size < sizeof(Elf64_Ehdr) || std::memcmp(bytes, ELFMAG, SELFMAG) != 0 || bytes[EI_CLASS] != ELFCLASS64)
        return names;
    Elf64_Ehdr header;
    std::memcpy(&header, bytes, sizeof header);
    auto programHeader = [&](int i, Elf64_Phdr& out) {
        const size_t at = size_t(header.e_phoff) + size_t(i) * header.e_phentsize;
        if (at + sizeof out > size)
            return false;
        std::memcpy(&out, bytes + at, sizeof out);
        return true;
    };
    // Addresses in the dynamic section are the loaded image's; the file offset is found
    // through the segment that holds them.
    auto offsetOf = [&](Elf64_Addr address, size_t& offset) {
        Elf64_Phdr p;
        for (int i = 0; i < header.e_phnum && programHeader(i, p); ++i)
            if (p.p_type == PT_LOAD && address >= p.p_vaddr && address < p.p_vaddr + p.p_filesz) {
                offset = size_t(address - p.p_vaddr + p.p_offset);
                return true;
            }
        return false;
    };
    Elf64_Phdr dynamic{};
    bool found = false;
    for (int i = 0; i < header.e_phnum && !found; ++i)
        found = programHeader(i, dynamic) && dynamic.p_type == PT_DYNAMIC;
    if (!found || dynamic.p_offset + dynamic.p_filesz > size)
        return names;
    std::vector<Elf64_Dyn> entries(size_t(dynamic.p_filesz / sizeof(Elf64_Dyn)));
    std::memcpy(entries.data(), bytes + dynamic.p_offset, entries.size() * sizeof(Elf64_Dyn));
    size_t strings = 0;
    bool haveStrings = false;
    for (const Elf64_Dyn& e : entries)
        if (e.d_tag == DT_STRTAB)
            haveStrings = offsetOf(e.d_un.d_ptr, strings);
    if (!haveStrings)
        return names;
    for (const Elf64_Dyn& e : entries) {
        if (e.d_tag == DT_NULL)
            break;
        if (e.d_tag == DT_NEEDED && strings + e.d_un.d_val < size)
            names << QString::fromLatin1(reinterpret_cast<const char*>(bytes + strings + e.d_un.d_val));
    }
    return names;
}

TEST(InkoraLibraries, TheProgramStartsWithoutTheLibrariesLoadedOnFirstUse)
{
    QFile program(QCoreApplication::applicationDirPath() + QStringLiteral("/Inkora"));
    ASSERT_TRUE(program.open(QIODevice::ReadOnly)) << program.fileName().toStdString();
    const QStringList needed = NeededLibraries(program.readAll());
    // The program's own toolkit is there: the list was read.
    ASSERT_TRUE(needed.contains(QStringLiteral("libQt6Widgets.so.6"))) << needed.join(' ').toStdString();
    for (const char* late : {"libhidapi-hidraw", "libudev", "libXtst", "libXext", "libgif", "libpoppler",
                             "libQt6Multimedia", "libQt6PrintSupport", "libespeak", "libzinnia"})
        for (const QString& name : needed)
            EXPECT_FALSE(name.startsWith(QLatin1String(late))) << name.toStdString();
}

} // namespace
