#include <QTest>
class Placeholderrights_editor : public QObject {
    Q_OBJECT
};
QTEST_MAIN(Placeholderrights_editor)
#include "test_rights_editor.moc"
