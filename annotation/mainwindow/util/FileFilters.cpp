/*
 * Parses the program's '|'-separated filter strings into entries and reuses that one parse in both
 * directions, so the Qt filter list and the 1-based indexes of ChosenFilterIndex and
 * ResolveSaveTarget count the same entries. The Qt strings are built again on each lookup, and a
 * selected filter is matched by its exact text.
 */
#include "FileFilters.h"

#include "PathUtils.h"

QList<FileFilterEntry> ParseFileFilter(const QString& filter)
{
    QList<FileFilterEntry> entries;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Parts are taken in pairs, and an odd last part has no patterns, so it is skipped. For
    // 'PNG|*.png;*.PNG||' the first pair gives one entry, and the empty pair from '||' stops the
    // loop.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        // "||" ends the list.
        if (description.isEmpty() && parts[i + 1].trimmed().isEmpty())
            break;
        FileFilterEntry entry;
        entry.description = description;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'))) {
            const QString p = pattern.trimmed();
            if (!p.isEmpty())
                entry.patterns << p;
        }
        // An entry without patterns is dropped, so it takes no index.
        if (!entry.patterns.isEmpty())
            entries << entry;
    }
    return entries;
}

QStringList QtFilterEntries(const QString& filter)
{
    QStringList out;
    for (const FileFilterEntry& entry : ParseFileFilter(filter)) {
        QString name = entry.description;
        // A description that already ends in its patterns, as Qt writes them, stays whole.
        for (const QChar sep : {QLatin1Char(' '), QLatin1Char(';')}) {
            const QString own = QStringLiteral("(%1)").arg(entry.patterns.join(sep));
            // For 'Bitmap (*.bmp)' with pattern '*.bmp', the own text is '(*.bmp)' and the name
            // becomes 'Bitmap'. If another bracket stands before it, the name is kept whole and
            // its brackets later turn square.
            if (name.size() > own.size() && name.endsWith(own) && !name.chopped(own.size()).contains(QLatin1Char('('))
                && !name.chopped(own.size()).contains(QLatin1Char(')'))) {
                name = name.chopped(own.size()).trimmed();
                break;
            }
        }
        if (name.size() > 2 && name.startsWith(QLatin1Char('(')) && name.endsWith(QLatin1Char(')')))
            name = name.mid(1, name.size() - 2).trimmed();
        // Qt reads the patterns from the last bracket, so none may stay in the name.
        name.replace(QLatin1Char('('), QLatin1Char('[')).replace(QLatin1Char(')'), QLatin1Char(']'));
        out << QStringLiteral("%1 (%2)").arg(name, entry.patterns.join(QLatin1Char(' ')));
    }
    return out;
}

QString ToQtFilter(const QString& filter)
{
    return QtFilterEntries(filter).join(QStringLiteral(";;"));
}

int ChosenFilterIndex(const QString& filter, const QString& qtSelected)
{
    const QStringList entries = QtFilterEntries(filter);
    const int at = entries.indexOf(qtSelected);
    // One is added because entry indexes start at 1; a string not found gives 0.
    return at < 0 ? 0 : at + 1;
}

namespace {

// The extension a pattern such as "*.png" stands for; empty for "*", "*.*" and the like.
QString PatternExtension(const QString& pattern)
{
    if (!pattern.startsWith(QLatin1String("*.")))
        return {};
    const QString extension = pattern.mid(2);
    return extension.contains(QLatin1Char('*')) || extension.contains(QLatin1Char('?')) ? QString() : extension;
}

bool EntryNames(const FileFilterEntry& entry, const QString& path)
{
    for (const QString& pattern : entry.patterns) {
        const QString extension = PatternExtension(pattern);
        if (!extension.isEmpty() && HasFileExtension(path, extension))
            return true;
    }
    return false;
}

} // namespace

SaveTarget ResolveSaveTarget(const QString& typed, const QString& filter, int chosenEntry)
{
    const QList<FileFilterEntry> entries = ParseFileFilter(filter);
    const bool chosen = chosenEntry >= 1 && chosenEntry <= entries.size();
    // The typed extension tells the type, whatever entry the list was left at.
    if (chosen && EntryNames(entries[chosenEntry - 1], typed))
        return {chosenEntry, typed};
    for (int i = 0; i < entries.size(); ++i)
        if (EntryNames(entries[i], typed))
            return {i + 1, typed};
    // With no entry chosen and no extension matched, the name is written as typed, as entry 0.
    if (!chosen)
        return {0, typed};
    const QStringList& patterns = entries[chosenEntry - 1].patterns;
    // For 'notes' with chosen entry 2 of pattern '*.png', the result is entry 2 and the name with
    // png as its extension.
    return {chosenEntry, WithFileExtension(typed, PatternExtension(patterns.front()))};
}
