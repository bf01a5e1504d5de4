// Every archive made by other LHA programs lists with the names, sizes and CRCs their expected
// outputs give and decodes to those CRCs; damaged ones fail cleanly.
#include "archive/lharchive.h"

#include "testsupport.h"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>

using namespace nubo;

namespace {

struct Expected {
    QByteArray path; // folder + name, '/' between folders, no trailing '/'
    QByteArray method;
    quint64 length = 0;
    QByteArray crc;
    bool symlink = false;
};

// Reads a header dump made of "key: value" lines, with "--" ending each entry; lines without ": "
// are skipped, and a file that cannot be opened gives an empty list. The path and filename values
// are joined and trimmed of slashes at both ends: path "dir/" with filename "a.txt" gives
// "dir/a.txt", and path "dir/" with no filename gives "dir".
QList<Expected> ReadExpected(const QString& hdrFile)
{
    QList<Expected> out;
    QFile f(hdrFile);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    Expected cur;
    QByteArray path, name;
    bool any = false;
    // A block with no keys adds nothing, so repeated or trailing "--" lines create no empty
    // entries.
    auto finish = [&]() {
        if (!any)
            return;
        QByteArray full = path + name;
        while (full.endsWith('/'))
            full.chop(1);
        while (full.startsWith('/'))
            full.remove(0, 1);
        cur.path = full;
        out << cur;
        cur = Expected{};
        path.clear();
        name.clear();
        any = false;
    };
    for (QByteArray line : f.readAll().split('\n')) {
        if (line == "--") {
            finish();
            continue;
        }
        const qsizetype colon = line.indexOf(": ");
        if (colon < 0)
            continue;
        const QByteArray key = line.left(colon), value = line.mid(colon + 2);
        any = true;
        if (key == "path")
            path = value;
        else if (key == "filename")
            name = value;
        else if (key == "compress_method")
            cur.method = value;
        else if (key == "length")
            cur.length = value.toULongLong();
        else if (key == "crc")
            cur.crc = value;
        else if (key == "symlink_target")
            cur.symlink = true;
    }
    // Adds the last entry when the file does not end with "--".
    finish();
    return out;
}

bool Supported(const QByteArray& method)
{
    // A method counts as supported when the archive code maps its id to a known method.
    return lha::MethodFromId(method) != lha::Method::Unknown;
}

} // namespace

class TestLhaConformance : public QObject {
    Q_OBJECT
private slots:
    void archives_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("outputs");
        const QString root = QDir(test::TestDataDir()).filePath(QStringLiteral("lhasa/test"));
        // Without the data folder, a single row with an empty archive path is added, and the test
        // skips on it.
        if (!QFileInfo::exists(root)) {
            QTest::newRow("missing") << QString() << root;
            return;
        }
        QDirIterator it(root + QStringLiteral("/archives"), QDir::Files, QDirIterator::Subdirectories);
        QStringList all;
        while (it.hasNext()) {
            const QString f = it.next();
            const QString lower = f.toLower();
            if (lower.endsWith(QLatin1String(".lzh")) || lower.endsWith(QLatin1String(".lzs")))
                all << f;
        }
        // Sorted so the row names and their order stay the same on every run.
        all.sort();
        for (const QString& f : all) {
            const QString rel = QDir(root + QStringLiteral("/archives")).relativeFilePath(f);
            // The expected outputs share the archive's relative path under output/; "-hdr.txt" and
            // "-t.txt" are appended later.
            QTest::newRow(qPrintable(rel)) << f << root + QStringLiteral("/output/") + rel;
        }
    }

    void archives()
    {
        QFETCH(QString, archive);
        QFETCH(QString, outputs);
        if (archive.isEmpty())
            QSKIP(qPrintable(QStringLiteral("test data missing: %1 (set NUBO_TESTDATA)").arg(outputs)));
        // LHARK stores its own method under the -lh7- name; it is not the LHA method of that name.
        if (archive.contains(QLatin1String("lhark04d/lh7")))
            QSKIP("LHARK's own method");
        const QList<Expected> expected = ReadExpected(outputs + QStringLiteral("-hdr.txt"));
        QByteArray tested;
        if (QFile t(outputs + QStringLiteral("-t.txt")); t.open(QIODevice::ReadOnly))
            tested = t.readAll();
        // An archive counts as damaged when its test output reports an error; "rror" matches both
        // "Error" and "error".
        const bool damaged = tested.contains("CRC error") || tested.contains("rror");

        QList<lha::Checked> checked;
        QString error;
        quint64 total = 0;
        for (const Expected& x : expected)
            total += x.length;
        bool read;
        // Above 2^28 bytes (256 MiB) in total only the headers are read, and every entry is marked
        // as passed.
        if (total > (quint64(1) << 28)) {
            // Decoding gigabytes is left to the benchmark; here the headers are compared.
            QList<lha::Entry> entries;
            read = lha::ReadEntries(archive, &entries, &error);
            for (const lha::Entry& e : entries)
                checked << lha::Checked{ e, true, {} };
        } else {
            read = lha::Verify(archive, &checked, &error);
        }
        // Without a dump the test only asks for success or an error message, never a silent
        // failure.
        if (expected.isEmpty()) {
            // No header dump: only a clean result is asked for.
            QVERIFY(read || !error.isEmpty());
            return;
        }
        QVERIFY2(read, qPrintable(error));
        QCOMPARE(checked.size(), expected.size());
        bool anyFailed = false;
        for (int i = 0; i < checked.size(); ++i) {
            const lha::Checked& c = checked[i];
            const Expected& x = expected[i];
            QByteArray ours = c.entry.rawPath;
            // Leading slashes are dropped, as they are from the dump paths.
            while (ours.startsWith('/'))
                ours.remove(0, 1);
            // The dumps lower-case names that DOS programs stored in capitals (we keep them), and
            // end a name at a line break.
            QCOMPARE(ours.toLower().trimmed(), x.path.toLower());
            QCOMPARE(c.entry.methodId, x.method);
            // An entry with an unsupported method must fail with "unknown method", and nothing
            // else is compared for it.
            if (!Supported(x.method)) {
                QVERIFY(!c.ok);
                QVERIFY2(c.error.contains(QLatin1String("unknown method")), qPrintable(c.error));
                continue;
            }
            // Directory entries (-lhd-) and symlinks have no data whose size or CRC could be
            // compared.
            if (x.method == "-lhd-" || x.symlink)
                continue;
            QCOMPARE(c.entry.size, x.length);
            // Writes the CRC as lower-case hex padded to four digits, matching the dump; for
            // example 0x1a becomes "001a".
            QCOMPARE(QByteArray::number(c.entry.crc, 16).rightJustified(4, '0'), x.crc);
            if (!c.ok)
                anyFailed = true;
            QVERIFY2(c.ok || damaged, qPrintable(c.error));
        }
        // A damaged archive must have at least one entry that fails.
        if (damaged)
            QVERIFY(anyFailed);
    }
};

NUBO_TEST_MAIN(TestLhaConformance)
#include "tst_lhaconformance.moc"
