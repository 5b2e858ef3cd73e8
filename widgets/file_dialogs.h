#pragma once
// The file dialogs every page uses, answered by the dialog script in tests.
// Filters are separated by ";;". An empty result means the user cancelled.

#include <QString>

class QWidget;

QString open_file_name(QWidget* parent, const QString& caption, const QString& folder, const QString& filter,
                       QString* selectedFilter = nullptr);
QString save_file_name(QWidget* parent, const QString& caption, const QString& folder, const QString& filter,
                       QString* selectedFilter = nullptr);
QString existing_folder(QWidget* parent, const QString& caption, const QString& folder);
