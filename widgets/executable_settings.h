#pragma once
// Read-only access to the program's bundle file: its name, version, build,
// copyright line and, from its identifier, the organisation under which the
// user's settings are kept. The file is generated from the project's version
// at build time and embedded; it is an INI file read through QSettings.

#include <QSettings>
#include <QString>

class ExecutableSettings : public QSettings {
    Q_OBJECT
    Q_PROPERTY(QString organization READ organization)
    Q_PROPERTY(QString organizationRoot READ organizationRoot)
    Q_PROPERTY(QString application READ application)
    Q_PROPERTY(QString version READ version)
    Q_PROPERTY(QString build READ build)
    Q_PROPERTY(QString copyright READ copyright)

public:
    ExecutableSettings();

    // The identifier's second "." field, and its first.
    QString organization() const;
    QString organizationRoot() const;
    QString application() const;
    QString version() const;
    // "CFBundleVersion" from its fourth "." field on.
    QString build() const;
    QString copyright() const;

    // Points the settings at the embedded bundle file and sets the
    // application's organisation name and domain and its name from it.
    static void initialize();

    // The bundle file and its format; tests may point them elsewhere.
    static QString file;
    static QSettings::Format format;

private:
    QString string(const char* key) const;
};
