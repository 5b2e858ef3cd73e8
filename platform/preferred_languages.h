#pragma once
#include <QStringList>

// The user's preferred languages from the environment (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG, in that order of precedence), most preferred first,
// lower-cased, without encoding or modifier: "de_DE.UTF-8" gives "de_de".
// "C" and "POSIX" name no language and are left out; no duplicates.
QStringList preferred_languages();

// Sets gettext's LANGUAGE, which picks the language of the C library's
// messages (its error texts) where the locale lets it, and has them looked
// up afresh; a null `languages` unsets it. Not safe while another thread
// reads the environment: called at start-up.
void set_message_languages(const QByteArray& languages);
