#include "FileFilters.h"

QList<FileFilterEntry> ParseFileFilter(const QString& filter)
{
    QList<FileFilterEntry> entries;
    const QStringList parts = filter.split(QLatin1Char('|'));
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
    return at < 0 ? 0 : at + 1;
}
