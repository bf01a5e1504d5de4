// Browser look-up on PATH: families in their order, the launcher first, nothing when none.
#include "fileops/browserlookup.h"
#include "testsupport.h"

#include <QGuiApplication>

using namespace nubo;

class TestBrowserLookup : public QObject {
    Q_OBJECT
    QString bin;

    void program(const QString& name, bool executable = true)
    {
        // Each program is a shell script in bin, given owner execute permission or only read
        // permission.
        const QString p = test::WriteFile(bin + "/" + name, "#!/bin/sh\n");
        QFile::setPermissions(
            p, executable ? QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner : QFile::ReadOwner);
    }

private Q_SLOTS:
    void init()
    {
        bin = test::Home() + "/bin";
        QDir(bin).removeRecursively();
        QDir().mkpath(bin);
        // PATH holds only bin, so nothing installed on the machine is found.
        qputenv("PATH", bin.toUtf8());
    }

    void familiesInOrder()
    {
        QCOMPARE(FindAnyBrowser(), QString());
        program("chromium");
        program("firefox-esr", false); // not executable: passed over
        // A non-executable firefox-esr is not found even though the file exists.
        QCOMPARE(FindProgramOnPath(BrowserPrograms(BrowserFamily::Firefox)), QString());
        QCOMPARE(FindAnyBrowser(), bin + "/chromium");
        program("firefox-esr");
        QCOMPARE(FindProgramOnPath(BrowserPrograms(BrowserFamily::Firefox)), bin + "/firefox-esr");
        // Once firefox-esr is executable, the Firefox family comes before chromium.
        QCOMPARE(FindAnyBrowser(), bin + "/firefox-esr");
        program("xdg-open");
        // xdg-open comes before every browser family.
        QCOMPARE(FindAnyBrowser(), bin + "/xdg-open");
    }

    void namesWithFoldersAreNotPaths()
    {
        program("firefox");
        // Entries holding a slash are never looked up, whether absolute or relative, even when the
        // absolute one is an executable file.
        QCOMPARE(FindProgramOnPath({ bin + "/firefox", "../bin/firefox" }), QString());
    }
};

NUBO_TEST_MAIN(TestBrowserLookup)
#include "tst_browserlookup.moc"
