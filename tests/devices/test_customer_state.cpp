#include <QTest>
class Placeholdercustomer_state : public QObject {
    Q_OBJECT
};
QTEST_MAIN(Placeholdercustomer_state)
#include "test_customer_state.moc"
