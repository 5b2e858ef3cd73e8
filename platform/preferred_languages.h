#pragma once
#include <QStringList>

// The user's preferred languages from the environment (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG, in that order of precedence), most preferred first,
// lower-cased, without encoding or modifier: "de_DE.UTF-8" gives "de_de".
// "C" and "POSIX" name no language and are left out; no duplicates.
QStringList preferred_languages();
