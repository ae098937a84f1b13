#pragma once
// Windows language identifiers (LANGID), the numbers that language files and the language
// settings store: 1033 US English, 2052 simplified Chinese, and so on.

#include <QLocale>

#include <cstdint>
#include <optional>

// The identifier of a locale; a language without a known country takes its primary
// identifier with the default sublanguage; an unknown language (and the C locale) 1033.
uint16_t LangIdForLocale(const QLocale& locale);

// The user's language as an identifier, from the system locale.
uint16_t UserDefaultLangId();
void SetUserDefaultLangIdForTests(std::optional<uint16_t> id);   // nullopt restores the real one
