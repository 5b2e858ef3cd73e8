#pragma once
// Receives the library's fatal signal: stops every worker, tells the user,
// and ends the program with status 1.

#include <QObject>
#include <QString>

#include <functional>

class LibTidewhistle;

class TidewhistleGuiUi : public QObject {
    Q_OBJECT

public:
    explicit TidewhistleGuiUi(LibTidewhistle& library);

    // How the program ends after the box; tests put a recorder here.
    // The default flushes the standard streams and leaves at once, without
    // static destructors, which would run while Qt's own threads still live.
    static std::function<void(int status)> end_program;

public slots:
    void on_LibTidewhistle_fatal(const QString& message);
};
