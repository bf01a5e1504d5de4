#pragma once
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include "scriptedprompter.h"

namespace nubo::test {

// The conformance data of other programs (../shared/testdata unless NUBO_TESTDATA says otherwise).
QString TestDataDir();
// A file below the test data folder; skips the test with a clear message when the folder is absent.
#define NUBO_TESTDATA_PATH(var, rel)                                                                                  \
    const QString var = QDir(::nubo::test::TestDataDir()).filePath(QStringLiteral(rel));                             \
    if (!QFileInfo::exists(var))                                                                                      \
        QSKIP(qPrintable(QStringLiteral("test data missing: %1 (set NUBO_TESTDATA)").arg(var)));

// The fresh program folder of this test run.
QString Home();

// Writes a file (folders made as needed); returns its path.
QString WriteFile(const QString& path, const QByteArray& bytes);

// Checks that a scripted prompter ran its script exactly.
#define NUBO_VERIFY_SCRIPT(p) QVERIFY2((p).Report().isEmpty(), qPrintable((p).Report()))

// Prepares the environment every test runs in: offscreen platform and a fresh NUBO_HOME.
void PrepareEnvironment(QTemporaryDir& home);
// Removes a temporary folder with everything in it, names that are not UTF-8 included (which
// QTemporaryDir alone would leave behind).
void RemoveTemporary(QTemporaryDir& dir);

} // namespace nubo::test

#define NUBO_TEST_MAIN_IMPL(AppClass, TestClass)                                                                     \
    int main(int argc, char** argv)                                                                                   \
    {                                                                                                                 \
        QTemporaryDir home;                                                                                           \
        ::nubo::test::PrepareEnvironment(home);                                                                       \
        AppClass app(argc, argv);                                                                                     \
        TestClass tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                    \
        const int rc = QTest::qExec(&tc, argc, argv);                                                                 \
        ::nubo::test::RemoveTemporary(home);                                                                          \
        return rc;                                                                                                    \
    }

// For engine tests (no widgets).
#define NUBO_TEST_MAIN(TestClass) NUBO_TEST_MAIN_IMPL(QGuiApplication, TestClass)
// For window tests.
#define NUBO_TEST_MAIN_UI(TestClass) NUBO_TEST_MAIN_IMPL(QApplication, TestClass)

#include <QImage>
#include <QList>

namespace nubo::test {

// A JPEG of the picture carrying an EXIF block whose orientation tag is `orientation`
// (little- or big-endian TIFF order).
QByteArray JpegWithOrientation(const QImage& picture, int orientation, bool bigEndian = false);

// A 4 x 4 GIF of one frame per entry, each one colour of the table red, green, blue, white
// (index 0 to 3), with its delay in hundredths of a second.
QByteArray AnimatedGif(const QList<int>& colours, const QList<int>& delaysCs);

} // namespace nubo::test
