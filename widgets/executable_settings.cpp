/*
 * Reads the embedded bundle's keys through QSettings, using the static file and format that each
 * new instance takes at construction. initialize must run before other instances are made, since
 * it sets those statics and then names the application from a fresh instance.
 */
#include "widgets/executable_settings.h"

#include <QCoreApplication>

QString ExecutableSettings::file;
QSettings::Format ExecutableSettings::format = QSettings::IniFormat;

ExecutableSettings::ExecutableSettings() : QSettings(file, format) {}

QString ExecutableSettings::string(const char* key) const
{
    return value(QLatin1String(key)).toString();
}

QString ExecutableSettings::organization() const
{
    // For an identifier a.b.c, organization is b and organizationRoot is a, so initialize sets the
    // domain b.a.
    return string("CFBundleIdentifier").section(QLatin1Char('.'), 1, 1);
}

QString ExecutableSettings::organizationRoot() const
{
    return string("CFBundleIdentifier").section(QLatin1Char('.'), 0, 0);
}

QString ExecutableSettings::application() const
{
    return string("CFBundleDisplayName");
}

QString ExecutableSettings::version() const
{
    return string("CFBundleShortVersionString");
}

QString ExecutableSettings::build() const
{
    return string("CFBundleVersion").section(QLatin1Char('.'), 3, -1);
}

QString ExecutableSettings::copyright() const
{
    return string("NSHumanReadableCopyright");
}

void ExecutableSettings::initialize()
{
    file = QStringLiteral(":/bundle/Info.ini");
    format = QSettings::IniFormat;
    const ExecutableSettings settings;
    QCoreApplication::setOrganizationName(settings.organization());
    QCoreApplication::setOrganizationDomain(settings.organization() + QLatin1Char('.') + settings.organizationRoot());
    QCoreApplication::setApplicationName(settings.application());
}
