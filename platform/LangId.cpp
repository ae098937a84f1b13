/*
 * Maps a QLocale to a Windows language identifier by a first-match scan of a fixed table. It also
 * gives the user's default identifier from the system locale, unless a test has set an override.
 * In the table, each language's specific countries come before its AnyTerritory row, which matches
 * any country. A language that is not listed gives 1033.
 */
#include "LangId.h"

namespace {

// Set only through SetUserDefaultLangIdForTests; while it holds a value, UserDefaultLangId returns
// that value without reading the system locale. It is a plain global with no lock.
std::optional<uint16_t> g_userLangIdOverride;

struct LangEntry {
    QLocale::Language language;
    QLocale::Territory territory;   // AnyTerritory: the language's default
    uint16_t id;
};

// First match wins, so specific countries come before a language's default.
constexpr LangEntry kLangIds[] = {
    {QLocale::English, QLocale::UnitedStates, 1033},
    {QLocale::English, QLocale::UnitedKingdom, 2057},
    {QLocale::English, QLocale::Australia, 3081},
    {QLocale::English, QLocale::Canada, 4105},
    {QLocale::English, QLocale::NewZealand, 5129},
    {QLocale::English, QLocale::Ireland, 6153},
    {QLocale::English, QLocale::AnyTerritory, 1033},
    {QLocale::Chinese, QLocale::China, 2052},
    {QLocale::Chinese, QLocale::Taiwan, 1028},
    {QLocale::Chinese, QLocale::HongKong, 3076},
    {QLocale::Chinese, QLocale::Singapore, 4100},
    {QLocale::Chinese, QLocale::Macao, 5124},
    {QLocale::Chinese, QLocale::AnyTerritory, 2052},
    {QLocale::German, QLocale::Austria, 3079},
    {QLocale::German, QLocale::Switzerland, 2055},
    {QLocale::German, QLocale::AnyTerritory, 1031},
    {QLocale::French, QLocale::Canada, 3084},
    {QLocale::French, QLocale::Belgium, 2060},
    {QLocale::French, QLocale::Switzerland, 4108},
    {QLocale::French, QLocale::AnyTerritory, 1036},
    {QLocale::Spanish, QLocale::Mexico, 2058},
    {QLocale::Spanish, QLocale::AnyTerritory, 3082},
    {QLocale::Portuguese, QLocale::Portugal, 2070},
    {QLocale::Portuguese, QLocale::AnyTerritory, 1046},
    {QLocale::Italian, QLocale::AnyTerritory, 1040},
    {QLocale::Japanese, QLocale::AnyTerritory, 1041},
    {QLocale::Korean, QLocale::AnyTerritory, 1042},
    {QLocale::Russian, QLocale::AnyTerritory, 1049},
    {QLocale::Dutch, QLocale::AnyTerritory, 1043},
    {QLocale::Polish, QLocale::AnyTerritory, 1045},
    {QLocale::Turkish, QLocale::AnyTerritory, 1055},
    {QLocale::Arabic, QLocale::AnyTerritory, 1025},
    {QLocale::Thai, QLocale::AnyTerritory, 1054},
    {QLocale::Vietnamese, QLocale::AnyTerritory, 1066},
};

} // namespace

uint16_t LangIdForLocale(const QLocale& locale)
{
    // Chinese in Singapore finds its own row, 4100. Chinese in an unlisted country, say Japan,
    // reaches the AnyTerritory row, 2052. Traditional script with no country is read as Taiwan,
    // giving 1028.
    QLocale::Territory territory = locale.territory();
    // Traditional script without a country reads as Taiwan, as the identifiers group it.
    if (locale.language() == QLocale::Chinese && territory == QLocale::AnyTerritory &&
        locale.script() == QLocale::TraditionalChineseScript)
        territory = QLocale::Taiwan;
    // Order decides the result: a language's AnyTerritory row placed first would take every
    // country of that language.
    for (const LangEntry& e : kLangIds)
        if (e.language == locale.language() && (e.territory == territory || e.territory == QLocale::AnyTerritory))
            return e.id;
    // Languages missing from the table, and the C locale, fall back to US English.
    return 1033;
}

uint16_t UserDefaultLangId()
{
    if (g_userLangIdOverride)
        return *g_userLangIdOverride;
    return LangIdForLocale(QLocale::system());
}

void SetUserDefaultLangIdForTests(std::optional<uint16_t> id)
{
    g_userLangIdOverride = id;
}
