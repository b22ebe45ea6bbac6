// Whole files as bytes for the window tests, by the QString paths Qt's dialogs and folders give.
#pragma once

#include "data/test_files.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

namespace vorn::test {

// The whole file at path; empty when it cannot be opened.
inline QByteArray fileBytes(const QString& path)
{
    return QByteArray::fromStdString(readBytes(QFile::encodeName(path).toStdString()));
}

// Writes bytes as the whole file at path, failing the test where it cannot.
inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

}  // namespace vorn::test
