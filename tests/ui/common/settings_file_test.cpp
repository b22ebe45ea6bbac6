// The settings file as Vorn reads and writes it: the same bytes Qt's settings write, read back
// by Qt, a byte order mark read past, and a write that fails says why and changes nothing.
// (That every other line is kept is the INI text's own test, tests/text/ini_text_test.cpp.)
#include "ui/common/settings_file.h"
#include "text/ini_text.h"
#include "ui/common/save_file.h"
#include "ui/support/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace vorn;
using namespace vorn::test;

class SettingsFileTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void valuesAreWrittenAndReadAsQtDoes_data();
    void valuesAreWrittenAndReadAsQtDoes();
    void aByteOrderMarkIsReadPastAndKept();
    void aFailedWriteSaysWhyAndChangesNothing();

private:
    QTemporaryDir m_dir;
    int m_files = 0;
};

void SettingsFileTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void SettingsFileTest::valuesAreWrittenAndReadAsQtDoes_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("a folder") << QStringLiteral("/home/ada/tables");
    QTest::newRow("spaces at both ends") << QStringLiteral(" /tmp/a b ");
    QTest::newRow("comma, semicolon, equals") << QStringLiteral("/t/a,b;c=d");
    QTest::newRow("quote and backslash") << QStringLiteral("/t/\"q\"\\x");
    QTest::newRow("beyond ASCII") << QString::fromUtf8("/home/jörg/データ/𝕎");
    QTest::newRow("leading @") << QStringLiteral("@home");
    QTest::newRow("leading @@") << QStringLiteral("@@x");
    QTest::newRow("typed value's look") << QStringLiteral("@Variant(x)");
    QTest::newRow("control characters") << QStringLiteral(
        "a\tb\nc\x01"
        "f\x7f");
    QTest::newRow("empty") << QString();
}

void SettingsFileTest::valuesAreWrittenAndReadAsQtDoes()
{
    QFETCH(QString, value);
    const std::string text = value.toStdString();
    // Ours, new: byte for byte what Qt writes for the same setting.
    const QString qts = m_dir.filePath(QStringLiteral("qt%1.conf").arg(++m_files));
    {
        QSettings settings(qts, QSettings::IniFormat);
        settings.setValue(QStringLiteral("folders/table"), value);
    }
    const QByteArray written = fileBytes(qts);
    QCOMPARE(QByteArray::fromStdString(ini::withValue("", "folders", "table", text)), written);
    // Qt's file read by us, and ours by Qt.
    QCOMPARE(ini::value(written.toStdString(), "folders", "table"), std::optional(text));
    const QString ours = m_dir.filePath(QStringLiteral("ours%1.conf").arg(m_files));
    writeBytes(ours, QByteArray::fromStdString(
                         ini::withValue("[folders]\ntable=/old\n", "folders", "table", text)));
    QCOMPARE(QSettings(ours, QSettings::IniFormat).value("folders/table").toString(), value);
}

void SettingsFileTest::aByteOrderMarkIsReadPastAndKept()
{
    // An editor may save the file with a UTF-8 byte order mark first; Qt's settings read past
    // it, and so must we, or the first section's keys would be lost to a second one.
    const std::string marked = "\xEF\xBB\xBF[folders]\r\ntable=/t\r\n";
    QCOMPARE(ini::value(marked, "folders", "table"), std::optional<std::string>("/t"));
    const std::string written = ini::withValue(marked, "folders", "chart", "/c");
    QCOMPARE(written, "\xEF\xBB\xBF[folders]\r\ntable=/t\r\nchart=/c\n");
    const QString path = m_dir.filePath(QStringLiteral("marked.conf"));
    writeBytes(path, QByteArray::fromStdString(written));
    const QSettings qt(path, QSettings::IniFormat);
    QCOMPARE(qt.value("folders/table").toString(), QStringLiteral("/t"));
    QCOMPARE(qt.value("folders/chart").toString(), QStringLiteral("/c"));
}

void SettingsFileTest::aFailedWriteSaysWhyAndChangesNothing()
{
    // The settings under a folder of their own, as QSettings finds them.
    const QString config = m_dir.filePath(QStringLiteral("config"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    const QString path = config + QStringLiteral("/vorn/vorn.conf");
    QCOMPARE(settingsFilePath(), path);
    QCOMPARE(writeSetting(QStringLiteral("folders/table"), QStringLiteral("/t, 1")), std::nullopt);
    QCOMPARE(readSetting(QStringLiteral("folders/table")), QStringLiteral("/t, 1"));
    QCOMPARE(QSettings(QStringLiteral("vorn"), QStringLiteral("vorn")).value("folders/table"),
             QVariant(QStringLiteral("/t, 1")));

    // A settings file that cannot be read is not replaced by one without its settings.
    const QByteArray good = fileBytes(path);
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    if (!QFile(path).open(QIODevice::ReadOnly)) {  // not where permissions do not bind (root)
        const std::optional<QString> unread =
            writeSetting(QStringLiteral("folders/chart"), QStringLiteral("/c"));
        QVERIFY(unread && unread->contains(QStringLiteral("Permission denied")));
    }
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(fileBytes(path), good);

    // A settings folder that cannot be made: the saved file is said to be saved, then why
    // the folder is not remembered.
    const QString blocked = m_dir.filePath(QStringLiteral("blocked"));
    writeBytes(blocked, "a file where the settings' folder would be\n");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocked);
    const std::optional<QString> failure =
        rememberSaveFolder(QStringLiteral("folders/table"), m_dir.filePath("t.csv"));
    QVERIFY(failure.has_value());
    QVERIFY2(failure->startsWith(QDir::toNativeSeparators(m_dir.filePath("t.csv")) +
                                 QStringLiteral(" was saved, but")) &&
                 failure->contains(QStringLiteral("vorn.conf was not written: Not a directory")),
             qPrintable(*failure));
    QCOMPARE(readSetting(QStringLiteral("folders/table")), QString());
}

QTEST_MAIN(SettingsFileTest)
#include "settings_file_test.moc"
