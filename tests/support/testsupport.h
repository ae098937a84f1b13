#pragma once

#include <QByteArray>
#include <QString>
#include <initializer_list>

namespace testsupport {

// Bytes written as a list of numbers, for byte-exact fixtures.
QByteArray bytes(std::initializer_list<int> values);

// Hex text of bytes ("FF 12 34"), so failing comparisons read well.
QString hex(const QByteArray& data);

// A fresh empty folder for one test; removed when the process ends.
QString scratchDir();

} // namespace testsupport
