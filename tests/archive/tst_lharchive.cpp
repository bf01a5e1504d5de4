#include "archive/lharchive.h"
#include "testsupport.h"
#include <QGuiApplication>
class TestLhArchive : public QObject {
    Q_OBJECT
};
NUBO_TEST_MAIN(TestLhArchive)
#include "tst_lharchive.moc"
