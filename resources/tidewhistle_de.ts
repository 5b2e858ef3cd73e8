<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AboutBox</name>
    <message>
        <source>All rights reserved</source>
        <translation>Alle Rechte vorbehalten</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
</context>
<context>
    <name>CloseButton</name>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>LibTidewhistle</name>
    <message>
        <source>A backup cannot be written to a device</source>
        <translation>Eine Sicherung kann nicht auf ein Gerät geschrieben werden</translation>
    </message>
    <message>
        <source>A backup cannot replace the card image it copies</source>
        <translation>Eine Sicherung kann nicht das Kartenabbild ersetzen, das sie kopiert</translation>
    </message>
    <message>
        <source>A backup cannot be written onto the card it copies</source>
        <translation>Eine Sicherung kann nicht auf die Karte geschrieben werden, die sie kopiert</translation>
    </message>
    <message>
        <source>Recovered files</source>
        <translation>Wiederhergestellte Dateien</translation>
    </message>
    <message>
        <source>The embedded thumbnail cannot be read</source>
        <translation>Das eingebettete Vorschaubild kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>bytes</source>
        <translation>Bytes</translation>
    </message>
    <message>
        <source>The card image file is incomplete, continuing anyway...</source>
        <translation>Die Kartenabbilddatei ist unvollständig, es wird trotzdem fortgefahren...</translation>
    </message>
    <message>
        <source>Could not create the cache file, disabling caching...</source>
        <translation>Die Zwischenspeicherdatei konnte nicht angelegt werden, die Zwischenspeicherung wird abgeschaltet...</translation>
    </message>
    <message>
        <source>Not enough free disk space to create the cache file, disabling caching...</source>
        <translation>Nicht genug freier Speicherplatz für die Zwischenspeicherdatei, die Zwischenspeicherung wird abgeschaltet...</translation>
    </message>
    <message>
        <source>Reserving cache file...</source>
        <translation>Zwischenspeicherdatei wird reserviert...</translation>
    </message>
    <message>
        <source>Could not reserve the cache file, disabling caching...</source>
        <translation>Die Zwischenspeicherdatei konnte nicht reserviert werden, die Zwischenspeicherung wird abgeschaltet...</translation>
    </message>
    <message>
        <source>1. Determining the input structure...</source>
        <translation>1. Aufbau des Datenträgers wird ermittelt...</translation>
    </message>
    <message>
        <source>The input holds no data area to analyse</source>
        <translation>Der Datenträger enthält keinen Datenbereich, der untersucht werden kann</translation>
    </message>
    <message>
        <source>2. Reading existing files...</source>
        <translation>2. Vorhandene Dateien werden gelesen...</translation>
    </message>
    <message>
        <source>3. Recovering files using FAT...</source>
        <translation>3. Dateien werden mithilfe der FAT wiederhergestellt...</translation>
    </message>
    <message>
        <source>4. Recovering directories...</source>
        <translation>4. Ordner werden wiederhergestellt...</translation>
    </message>
    <message>
        <source>2. Information about the existing files is ignored</source>
        <translation>2. Angaben zu vorhandenen Dateien werden übergangen</translation>
    </message>
    <message>
        <source>3. FAT is ignored</source>
        <translation>3. Die FAT wird übergangen</translation>
    </message>
    <message>
        <source>4. Existing directories are ignored</source>
        <translation>4. Vorhandene Ordner werden übergangen</translation>
    </message>
    <message>
        <source>5. Recovering contiguous files...</source>
        <translation>5. Zusammenhängende Dateien werden wiederhergestellt...</translation>
    </message>
    <message numerus="yes">
        <source>%n unreadable sector(s) copied as zeros</source>
        <translation>
            <numerusform>%n unlesbarer Sektor als Nullen kopiert</numerusform>
            <numerusform>%n unlesbare Sektoren als Nullen kopiert</numerusform>
        </translation>
    </message>
    <message>
        <source>The card image header is damaged, reading it as a card image anyway...</source>
        <translation>Der Kopf der Kartenabbilddatei ist beschädigt, sie wird trotzdem als Kartenabbild gelesen...</translation>
    </message>
</context>
<context>
    <name>QMenuBar</name>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Ja</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Nein</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>TidewhistleForm</name>
    <message>
        <source>Quick recovery</source>
        <translation>Schnelle Wiederherstellung</translation>
    </message>
    <message>
        <source>Advanced recovery</source>
        <translation>Erweiterte Wiederherstellung</translation>
    </message>
    <message>
        <source>&amp;Quick recovery</source>
        <translation>&amp;Schnelle Wiederherstellung</translation>
    </message>
    <message>
        <source>&amp;Advanced recovery</source>
        <translation>&amp;Erweiterte Wiederherstellung</translation>
    </message>
    <message>
        <source>Backup card</source>
        <translation>Karte sichern</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Werkzeuge</translation>
    </message>
    <message>
        <source>&amp;Backup card</source>
        <translation>&amp;Karte sichern</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>&amp;Werkzeuge</translation>
    </message>
    <message>
        <source>Q&amp;uit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>This task is not available yet.</source>
        <translation>Diese Aufgabe ist noch nicht verfügbar.</translation>
    </message>
    <message>
        <source>A later version of Tidewhistle will offer it.</source>
        <translation>Eine spätere Version von Tidewhistle wird sie anbieten.</translation>
    </message>
</context>
<context>
    <name>WizardPage</name>
    <message>
        <source>&lt; &amp;Previous</source>
        <translation>&lt; &amp;Zurück</translation>
    </message>
    <message>
        <source>&amp;Next &gt;</source>
        <translation>&amp;Weiter &gt;</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Fertigstellen</translation>
    </message>
</context>
</TS>
