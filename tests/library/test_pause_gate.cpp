/*
 * Builds a test executable whose only test class declares no test functions, so running it
 * executes none.
 */
#include <QtTest>
class Placeholder : public QObject { Q_OBJECT };
// Runs the class without creating any application object.
QTEST_APPLESS_MAIN(Placeholder)
#include "test_pause_gate.moc"
