#include <QTest>
class Placeholderstorage : public QObject {
    Q_OBJECT
};
QTEST_MAIN(Placeholderstorage)
#include "test_storage.moc"
