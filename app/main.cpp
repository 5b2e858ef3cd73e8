// Tidewhistle start-up. The recovery interface is still to come; for now the
// program brings up the library object and reports what it found.

#include "engine/engine_utils.h"
#include "library/lib_tidewhistle.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tidewhistle"));
    LibTidewhistle library;

    QTextStream out(stdout);
    out << "Tidewhistle: the recovery library core is running; the recovery interface is not built yet.\n"
        << "Log files go to " << debug_path_base() << "*\n"
        << "Preferred languages: " << library.get_languages().join(QStringLiteral(", ")) << '\n';
    return 0;
}
