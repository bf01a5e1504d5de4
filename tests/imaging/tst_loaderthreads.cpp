// The pure loader from several threads at once, over a picture of every reader family: each
// thread must get exactly what a lone load gets.
#include "imaging/formattable.h"
#include "imaging/imagingerrors.h"
#include "imaging/loadpicture.h"
#include "imaging/picturecodec.h"
#include "imaging/surface.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <atomic>
#include <thread>

using namespace nubo;

namespace {

// Builds a 48 x 32 gradient whose channels all stay within 0..255. Red tops out at 47 * 5 = 235,
// green at 31 * 7 = 217 and blue at (47 + 31) * 3 = 234, so no value wraps.
QImage Picture()
{
    QImage img(48, 32, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x * 5, y * 7, (x + y) * 3));
    return img;
}

// Picks the file suffix for a format code. A few codes get their own suffix, 66 to 68 share one,
// and every other code falls back to "pic".
QString Suffix(int code)
{
    switch (code) {
    case 4:
        return QStringLiteral("tga");
    case 51:
        return QStringLiteral("mac");
    case 56:
        return QStringLiteral("pct");
    case 66:
    case 67:
    case 68:
        return QStringLiteral("fax");
    default:
        return QStringLiteral("pic");
    }
}

} // namespace

class TestLoaderThreads : public QObject {
    Q_OBJECT

    QStringList files;

private Q_SLOTS:
    void initTestCase()
    {
        // Pictures are written under the test home, and their paths are collected in files, which
        // both tests then read.
        const QString dir = test::Home() + QStringLiteral("/pics");
        QDir().mkpath(dir);
        // One file per writable code: Qt, libjpeg, libtiff, GraphicsMagick and the own readers.
        // EPS is left out: it is rendered by a separate program, not in this process.
        for (int code : WritableFormats()) {
            if (code == 16)
                continue;
            // Each format is written once, at its preset depth. The picture is first brought to
            // that depth and must convert and encode without error before it is saved as
            // f<code>.<suffix>.
            const int bits = PresetDepth(code);
            QImage img;
            QVERIFY(ConvertToBits(Picture(), bits, &img) == 0);
            QByteArray data;
            QCOMPARE(EncodePicture(img, code, bits, 20, &data), 0);
            const QString path = dir + QStringLiteral("/f%1.%2").arg(code).arg(Suffix(code));
            files << test::WriteFile(path, data);
        }
        // Files of other programs, when the test data is there.
        const QString data = test::TestDataDir();
        // An empty data folder only narrows the set to the written pictures. Listed files that are
        // absent are skipped one by one rather than failing the test.
        if (!data.isEmpty()) {
            for (const char* name : { "hopper.gif", "hopper.ico", "hopper.dcx", "hopper.msp", "hopper.psd",
                     "hopper.ras", "hopper.png", "hopper.jpg", "g4-multi.tiff" }) {
                const QString p = data + QStringLiteral("/images/") + QLatin1String(name);
                if (QFile::exists(p))
                    files << p;
            }
        } else {
            qWarning("NUBO_TESTDATA not set: only pictures written by the test are loaded");
        }
    }

    void twoThreadsGetWhatOneGets()
    {
        // The reference results come from single-threaded loads, and each must succeed with a
        // non-null image. A later mismatch can then only come from running in parallel.
        QList<QImage> expected;
        QList<int> errors;
        for (const QString& f : std::as_const(files)) {
            const LoadedPicture lp = LoadPicture(f);
            QVERIFY2(lp.error == 0 && !lp.image.isNull(), qPrintable(f + QStringLiteral(" %1").arg(lp.error)));
            expected << lp.image;
            errors << lp.error;
        }
        std::atomic<int> mismatches { 0 };
        // Each pass visits every file once, starting at offset and wrapping with the modulo. With
        // 10 files the second thread starts at 5, so the two threads mostly load different files
        // at the same moment. Any change in error code or pixels counts as a mismatch.
        auto run = [&](int offset) {
            for (int round = 0; round < 15; ++round) {
                for (qsizetype i = 0; i < files.size(); ++i) {
                    const qsizetype k = (i + offset) % files.size();
                    const LoadedPicture lp = LoadPicture(files[k]);
                    if (lp.error != errors[k] || lp.image != expected[k])
                        ++mismatches;
                }
            }
        };
        std::thread a(run, 0), b(run, int(files.size() / 2));
        a.join();
        b.join();
        // Both threads bump the atomic count, and it is read only after both joins.
        QCOMPARE(mismatches.load(), 0);
    }

    // Writers run beside TIFF reads without taking turns (only the TIFF ones do): every format
    // at every depth writes what a lone write gives while another thread reads the TIFF files.
    void writesBesideTiffReads()
    {
        // TIFF files are picked either by the format GetFileInfo reports as 3 or by a .tiff
        // suffix.
        QStringList tiffs;
        for (const QString& f : std::as_const(files)) {
            PictureInfo info;
            if (nubo::GetFileInfo(f, &info) == 0 && (info.format == 3 || f.endsWith(QLatin1String(".tiff"))))
                tiffs << f;
        }
        QVERIFY(!tiffs.isEmpty());
        struct Job {
            int code, bits;
            QImage image;
            qsizetype size;
        };
        QList<Job> jobs;
        // Every writable code at every depth it saves is encoded once here, alone, and its byte
        // count is kept as the expected result. Code 16 is not skipped in this list.
        for (int code : WritableFormats()) {
            for (int bits : SaveDepths(code)) {
                QImage img;
                QVERIFY(ConvertToBits(Picture(), bits, &img) == 0);
                QByteArray data;
                QCOMPARE(EncodePicture(img, code, bits, 20, &data), 0);
                jobs.append({ code, bits, img, data.size() });
            }
        }
        std::atomic<int> failures { 0 };
        std::atomic<bool> writing { true };
        // The reader keeps loading all TIFF files until the writer clears writing. It may finish
        // one more pass after that before its loop ends.
        std::thread reader([&] {
            while (writing)
                for (const QString& f : std::as_const(tiffs))
                    if (LoadPicture(f).error != 0)
                        ++failures;
        });
        std::thread writer([&] {
            for (int round = 0; round < 3; ++round)
                for (const Job& j : std::as_const(jobs)) {
                    QByteArray data;
                    // Only the size of each repeated encode is compared with the lone one, not its
                    // bytes.
                    if (EncodePicture(j.image, j.code, j.bits, 20, &data) != 0 || data.size() != j.size)
                        ++failures;
                }
            writing = false;
        });
        // The writer is joined first. Its last step clears writing, which lets the reader's loop
        // end so that its join returns.
        writer.join();
        reader.join();
        QCOMPARE(failures.load(), 0);
    }
};

NUBO_TEST_MAIN(TestLoaderThreads)
#include "tst_loaderthreads.moc"
