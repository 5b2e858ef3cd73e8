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
    <name>AskThumbnailPage</name>
    <message>
        <source>Embedded thumbnails</source>
        <translation>Eingebettete Vorschaubilder</translation>
    </message>
    <message>
        <source>Tidewhistle has found embedded thumbnails.</source>
        <translation>Tidewhistle hat eingebettete Vorschaubilder gefunden.</translation>
    </message>
    <message>
        <source>Tidewhistle has detected embedded thumbnails with size up to &lt;b&gt;%1 x %2&lt;/b&gt; in some of the recovered RAW files.&lt;br&gt;These thumbnails could represent an interesting alternate solution to replace corrupted RAW files.&lt;br&gt;Would you like to extract these?</source>
        <translation>Tidewhistle hat in einigen der wiederhergestellten RAW-Dateien eingebettete Vorschaubilder mit bis zu &lt;b&gt;%1 x %2&lt;/b&gt; Pixeln gefunden.&lt;br&gt;Diese Vorschaubilder können beschädigte RAW-Dateien ersetzen.&lt;br&gt;Möchten Sie sie extrahieren?</translation>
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
    <name>DriveListPage</name>
    <message>
        <source>Drives</source>
        <translation>Laufwerke</translation>
    </message>
    <message>
        <source>If your card is not in the list, please remove it from the card reader, wait a few seconds, then reinsert it.&lt;br&gt;&lt;br&gt;Click &lt;i&gt;Refresh&lt;/i&gt; to update the list.</source>
        <translation>Wenn Ihre Karte nicht in der Liste steht, nehmen Sie sie aus dem Kartenleser, warten Sie einige Sekunden und stecken Sie sie wieder ein.&lt;br&gt;&lt;br&gt;Klicken Sie auf &lt;i&gt;Aktualisieren&lt;/i&gt;, um die Liste zu erneuern.</translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation>&amp;Aktualisieren</translation>
    </message>
    <message>
        <source>&amp;Load card backup...</source>
        <translation>Kartensicherung &amp;laden...</translation>
    </message>
    <message>
        <source>Media selection</source>
        <translation>Auswahl des Datenträgers</translation>
    </message>
    <message>
        <source>Please select a digital camera card.</source>
        <translation>Bitte wählen Sie die Speicherkarte Ihrer Digitalkamera aus.</translation>
    </message>
    <message>
        <source>Tidewhistle couldn&apos;t detect a compatible media.</source>
        <translation>Tidewhistle konnte keinen passenden Datenträger finden.</translation>
    </message>
    <message>
        <source>Please ensure your card reader is correctly connected to your computer and the memory card is properly inserted.</source>
        <translation>Bitte prüfen Sie, ob Ihr Kartenleser richtig mit dem Computer verbunden und die Speicherkarte richtig eingesteckt ist.</translation>
    </message>
    <message>
        <source>Card Image Backup (*.cib);;Binary image (*.bin *.dd);;All files (*)</source>
        <translation>Kartensicherung (*.cib);;Binärabbild (*.bin *.dd);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>This file cannot be used as a card image.</source>
        <translation>Diese Datei kann nicht als Kartenabbild verwendet werden.</translation>
    </message>
    <message>
        <source>Tidewhistle could not open &quot;%1&quot;. Please choose another file.</source>
        <translation>Tidewhistle konnte „%1“ nicht öffnen. Bitte wählen Sie eine andere Datei.</translation>
    </message>
</context>
<context>
    <name>FinalPage</name>
    <message>
        <source>Thank you for using Tidewhistle!</source>
        <translation>Vielen Dank, dass Sie Tidewhistle verwenden!</translation>
    </message>
</context>
<context>
    <name>FolderPage</name>
    <message>
        <source>To save in a different folder, click &lt;i&gt;Browse&lt;/i&gt; and select another folder.</source>
        <translation>Um in einem anderen Ordner zu speichern, klicken Sie auf &lt;i&gt;Durchsuchen&lt;/i&gt; und wählen Sie einen anderen Ordner.</translation>
    </message>
    <message>
        <source>Picture destination folder</source>
        <translation>Zielordner für die Bilder</translation>
    </message>
    <message>
        <source>Destination folder</source>
        <translation>Zielordner</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>&amp;Durchsuchen...</translation>
    </message>
    <message>
        <source>Please select a destination folder for your pictures.</source>
        <translation>Bitte wählen Sie einen Zielordner für Ihre Bilder.</translation>
    </message>
    <message>
        <source>Recovered files cannot be copied there.</source>
        <translation>Die wiederhergestellten Dateien können nicht dorthin kopiert werden.</translation>
    </message>
    <message>
        <source>Please choose a folder on this computer.</source>
        <translation>Bitte wählen Sie einen Ordner auf diesem Computer.</translation>
    </message>
    <message>
        <source>Please give the full path of a folder.</source>
        <translation>Bitte geben Sie den vollständigen Pfad eines Ordners an.</translation>
    </message>
    <message>
        <source>A full path starts with &quot;/&quot;, for example %1.</source>
        <translation>Ein vollständiger Pfad beginnt mit „/“, zum Beispiel %1.</translation>
    </message>
    <message>
        <source>Tidewhistle cannot write into this folder.</source>
        <translation>Tidewhistle kann in diesen Ordner nicht schreiben.</translation>
    </message>
    <message>
        <source>Please choose a folder in which you may create files.</source>
        <translation>Bitte wählen Sie einen Ordner, in dem Sie Dateien anlegen dürfen.</translation>
    </message>
    <message>
        <source>This folder is on the card being recovered.</source>
        <translation>Dieser Ordner liegt auf der Karte, die wiederhergestellt wird.</translation>
    </message>
    <message>
        <source>Copying there could overwrite the pictures you want back. Please choose a folder on another disk.</source>
        <translation>Beim Kopieren dorthin könnten die Bilder überschrieben werden, die Sie zurückhaben möchten. Bitte wählen Sie einen Ordner auf einem anderen Datenträger.</translation>
    </message>
    <message>
        <source>Create folders</source>
        <translation>Ordner anlegen</translation>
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
    <message>
        <source>Drive</source>
        <translation>Laufwerk</translation>
    </message>
    <message>
        <source>File System</source>
        <translation>Dateisystem</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Card image file: %1</source>
        <translation>Kartenabbilddatei: %1</translation>
    </message>
    <message>
        <source>Device: %1</source>
        <translation>Gerät: %1</translation>
    </message>
    <message>
        <source>Removable medium</source>
        <translation>Wechseldatenträger</translation>
    </message>
    <message>
        <source>Fixed disk</source>
        <translation>Festplatte</translation>
    </message>
    <message>
        <source>Mounted at: %1</source>
        <translation>Eingehängt unter: %1</translation>
    </message>
    <message>
        <source>File system: %1</source>
        <translation>Dateisystem: %1</translation>
    </message>
    <message>
        <source>none reported</source>
        <translation>keines gemeldet</translation>
    </message>
    <message>
        <source>Size: %1 (%2 bytes)</source>
        <translation>Größe: %1 (%2 Bytes)</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Meldung</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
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
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Thumbnail</source>
        <translation>Vorschaubild</translation>
    </message>
    <message>
        <source>Read error at %1!</source>
        <translation>Lesefehler bei %1!</translation>
    </message>
    <message>
        <source>Tidewhistle couldn&apos;t access the card.</source>
        <translation>Tidewhistle konnte nicht auf die Karte zugreifen.</translation>
    </message>
    <message>
        <source>Custom size</source>
        <translation>Eigene Größe</translation>
    </message>
</context>
<context>
    <name>OptionPage</name>
    <message>
        <source>Sizes</source>
        <translation>Größen</translation>
    </message>
    <message>
        <source>&amp;Automatically determine sizes</source>
        <translation>Größen &amp;automatisch ermitteln</translation>
    </message>
    <message>
        <source>Standard or Custom card size</source>
        <translation>Standard- oder eigene Kartengröße</translation>
    </message>
    <message>
        <source>or specify the custom card size</source>
        <translation>oder eigene Kartengröße angeben</translation>
    </message>
    <message>
        <source>FAT type:</source>
        <translation>FAT-Typ:</translation>
    </message>
    <message>
        <source>Cluster size:</source>
        <translation>Clustergröße:</translation>
    </message>
    <message>
        <source>Determine now!</source>
        <translation>Jetzt ermitteln!</translation>
    </message>
    <message>
        <source>Drive Options</source>
        <translation>Laufwerksoptionen</translation>
    </message>
    <message>
        <source>&amp;Cache the input</source>
        <translation>Eingabe zwis&amp;chenspeichern</translation>
    </message>
    <message>
        <source>&amp;Fast read</source>
        <translation>&amp;Schnelles Lesen</translation>
    </message>
    <message>
        <source>Recovery Options</source>
        <translation>Wiederherstellungsoptionen</translation>
    </message>
    <message>
        <source>&amp;Recover FAT, directories and filenames</source>
        <translation>&amp;FAT, Ordner und Dateinamen wiederherstellen</translation>
    </message>
    <message>
        <source>Truncate &amp;uniform files</source>
        <translation>&amp;Einheitliche Dateien kürzen</translation>
    </message>
    <message>
        <source>&amp;Thumbnail rendering</source>
        <translation>&amp;Vorschaubilder erzeugen</translation>
    </message>
    <message>
        <source>Hide failed thumbnails</source>
        <translation>Misslungene Vorschaubilder ausblenden</translation>
    </message>
    <message>
        <source>&amp;Scan for embedded thumbnails</source>
        <translation>Nach eingebetteten Vorschau&amp;bildern suchen</translation>
    </message>
    <message>
        <source>&amp;Rebuild JPEG pictures</source>
        <translation>&amp;JPEG-Bilder wiederaufbauen</translation>
    </message>
    <message>
        <source>Truncate movies at</source>
        <translation>Filme kürzen ab</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Please select your analysis options.</source>
        <translation>Bitte wählen Sie Ihre Analyseoptionen.</translation>
    </message>
    <message>
        <source>Tidewhistle couldn&apos;t determine the sizes now.</source>
        <translation>Tidewhistle konnte die Größen jetzt nicht ermitteln.</translation>
    </message>
    <message>
        <source>Another task is still running. Please wait until it has ended and try again.</source>
        <translation>Eine andere Aufgabe läuft noch. Bitte warten Sie, bis sie beendet ist, und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The cluster size and the card size are incompatible (too many clusters).</source>
        <translation>Clustergröße und Kartengröße passen nicht zusammen (zu viele Cluster).</translation>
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
    <name>RecoverPage</name>
    <message>
        <source>Messages</source>
        <translation>Meldungen</translation>
    </message>
    <message>
        <source>Picture recovery</source>
        <translation>Bildwiederherstellung</translation>
    </message>
    <message>
        <source>Please wait while Tidewhistle recovers your pictures...</source>
        <translation>Bitte warten Sie, während Tidewhistle Ihre Bilder wiederherstellt...</translation>
    </message>
    <message>
        <source>Analyzing %1...</source>
        <translation>%1 wird untersucht...</translation>
    </message>
    <message>
        <source>Tidewhistle couldn&apos;t start the recovery.</source>
        <translation>Tidewhistle konnte die Wiederherstellung nicht starten.</translation>
    </message>
    <message>
        <source>Another task is still running. Please wait until it has ended and try again.</source>
        <translation>Eine andere Aufgabe läuft noch. Bitte warten Sie, bis sie beendet ist, und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Skip deep recovery mode?</source>
        <translation>Gründliche Wiederherstellung überspringen?</translation>
    </message>
    <message>
        <source>Tidewhistle has detected that multiple passes could improve recovery results.
However, deep recovery could increase recovery duration, memory and disk requirements and eventually lead to the abrupt termination of the recovery if the system runs short of resources.</source>
        <translation>Tidewhistle hat festgestellt, dass mehrere Durchgänge das Ergebnis der Wiederherstellung verbessern könnten.
Die gründliche Wiederherstellung kann jedoch länger dauern, mehr Arbeitsspeicher und Speicherplatz benötigen und die Wiederherstellung abrupt beenden, wenn dem System die Mittel ausgehen.</translation>
    </message>
</context>
<context>
    <name>RecoveryFinalPage</name>
    <message>
        <source>Reveal the folder with the recovered files</source>
        <translation>Ordner mit den wiederhergestellten Dateien zeigen</translation>
    </message>
    <message>
        <source>Unfortunately, it could not find any files on the card.</source>
        <translation>Leider konnte es keine Dateien auf der Karte finden.</translation>
    </message>
    <message>
        <source>It could not copy any of the %1 files found on the card.</source>
        <translation>Es konnte keine der %1 auf der Karte gefundenen Dateien kopieren.</translation>
    </message>
    <message>
        <source>It has recovered 1 file out of %1 from the card.</source>
        <translation>Es hat 1 von %1 Dateien von der Karte wiederhergestellt.</translation>
    </message>
    <message>
        <source>It has recovered %1 files out of %2 from the card.</source>
        <translation>Es hat %1 von %2 Dateien von der Karte wiederhergestellt.</translation>
    </message>
    <message>
        <source>1 file could not be copied whole.</source>
        <translation>1 Datei konnte nicht vollständig kopiert werden.</translation>
    </message>
    <message>
        <source>%1 files could not be copied whole.</source>
        <translation>%1 Dateien konnten nicht vollständig kopiert werden.</translation>
    </message>
    <message>
        <source>Unreadable sectors met: %1. The files that touch them hold zeros there.</source>
        <translation>Unlesbare Sektoren: %1. Die betroffenen Dateien enthalten dort Nullen.</translation>
    </message>
    <message>
        <source>End of recovery</source>
        <translation>Ende der Wiederherstellung</translation>
    </message>
    <message>
        <source>Tidewhistle has finished recovery.</source>
        <translation>Tidewhistle hat die Wiederherstellung beendet.</translation>
    </message>
</context>
<context>
    <name>ResultPage</name>
    <message>
        <source>Select &amp;all</source>
        <translation>&amp;Alle auswählen</translation>
    </message>
    <message>
        <source>&amp;Unselect all</source>
        <translation>Auswahl auf&amp;heben</translation>
    </message>
    <message>
        <source>&amp;Thumbnail size</source>
        <translation>&amp;Vorschaugröße</translation>
    </message>
    <message>
        <source>Thumbnail size</source>
        <translation>Vorschaugröße</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Recovered files</source>
        <translation>Wiederhergestellte Dateien</translation>
    </message>
    <message>
        <source>Rendering...</source>
        <translation>Wird erstellt...</translation>
    </message>
    <message>
        <source>Rendering failed</source>
        <translation>Erstellung fehlgeschlagen</translation>
    </message>
    <message>
        <source>Embedded thumbnail ignored</source>
        <translation>Eingebettetes Vorschaubild übergangen</translation>
    </message>
    <message>
        <source>Picture selection</source>
        <translation>Bildauswahl</translation>
    </message>
    <message>
        <source>Pictures with check marks will be copied.</source>
        <translation>Markierte Bilder werden kopiert.</translation>
    </message>
    <message>
        <source>%1 files selected of %2</source>
        <translation>%1 von %2 Dateien ausgewählt</translation>
    </message>
    <message>
        <source>%1 file selected of %2</source>
        <translation>%1 von %2 Dateien ausgewählt</translation>
    </message>
    <message>
        <source>If you go back, all recovery results will be discarded.</source>
        <translation>Wenn Sie zurückgehen, werden alle Ergebnisse der Wiederherstellung verworfen.</translation>
    </message>
    <message>
        <source>Do you want to continue?</source>
        <translation>Möchten Sie fortfahren?</translation>
    </message>
    <message>
        <source>Are you satisfied with the results?</source>
        <translation>Sind Sie mit den Ergebnissen zufrieden?</translation>
    </message>
    <message>
        <source>If you are not satisfied with the results,
Tidewhistle will start an advanced recovery which could improve recovery results.</source>
        <translation>Wenn Sie mit den Ergebnissen nicht zufrieden sind,
startet Tidewhistle eine erweiterte Wiederherstellung, die die Ergebnisse verbessern könnte.</translation>
    </message>
</context>
<context>
    <name>SavePage</name>
    <message>
        <source>Tidewhistle couldn&apos;t start copying.</source>
        <translation>Tidewhistle konnte das Kopieren nicht starten.</translation>
    </message>
    <message>
        <source>Another task is still running. Please wait until it has ended and try again.</source>
        <translation>Eine andere Aufgabe läuft noch. Bitte warten Sie, bis sie beendet ist, und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>You are currently copying files to the chosen location.</source>
        <translation>Die Dateien werden gerade an den gewählten Ort kopiert.</translation>
    </message>
    <message>
        <source>Do you want to stop copying them?</source>
        <translation>Möchten Sie das Kopieren abbrechen?</translation>
    </message>
    <message>
        <source>Tidewhistle couldn&apos;t create %1 . Do you want to continue?</source>
        <translation>Tidewhistle konnte %1 nicht anlegen. Möchten Sie fortfahren?</translation>
    </message>
    <message>
        <source>Copying pictures</source>
        <translation>Bilder werden kopiert</translation>
    </message>
    <message>
        <source>Please wait while Tidewhistle copies your pictures...</source>
        <translation>Bitte warten Sie, während Tidewhistle Ihre Bilder kopiert...</translation>
    </message>
</context>
<context>
    <name>SaveThumbnailPage</name>
    <message>
        <source>Extracting thumbnails</source>
        <translation>Vorschaubilder werden extrahiert</translation>
    </message>
    <message>
        <source>Please wait while Tidewhistle extract your thumbnails...</source>
        <translation>Bitte warten Sie, während Tidewhistle Ihre Vorschaubilder extrahiert...</translation>
    </message>
</context>
<context>
    <name>TestOptionPage</name>
    <message>
        <source>&amp;Read-Only mode</source>
        <translation>Modus &amp;Nur lesen</translation>
    </message>
    <message>
        <source>Test the card in &lt;i&gt;read-only&lt;/i&gt; mode. &lt;font color=&quot;#008000&quot;&gt;Non destructive.&lt;/font&gt;</source>
        <translation>Die Karte im Modus &lt;i&gt;Nur lesen&lt;/i&gt; testen. &lt;font color=&quot;#008000&quot;&gt;Die Daten bleiben erhalten.&lt;/font&gt;</translation>
    </message>
    <message>
        <source>Read/&amp;Write mode</source>
        <translation>Modus Lesen/&amp;Schreiben</translation>
    </message>
    <message>
        <source>Test the card in &lt;i&gt;read/write&lt;/i&gt; mode. &lt;font color=&quot;#FF0000&quot;&gt;Destructive!&lt;/font&gt;</source>
        <translation>Die Karte im Modus &lt;i&gt;Lesen/Schreiben&lt;/i&gt; testen. &lt;font color=&quot;#FF0000&quot;&gt;Alle Daten werden gelöscht!&lt;/font&gt;</translation>
    </message>
    <message>
        <source>Test options</source>
        <translation>Testoptionen</translation>
    </message>
    <message>
        <source>Please select which test mode you want to use.</source>
        <translation>Bitte wählen Sie die Testart, die Sie verwenden möchten.</translation>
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
    <name>ToolPage</name>
    <message>
        <source>&amp;Test the card</source>
        <translation>Karte &amp;testen</translation>
    </message>
    <message>
        <source>Test the card in &lt;i&gt;read-only&lt;/i&gt; or &lt;i&gt;read/write&lt;/i&gt; mode.</source>
        <translation>Die Karte im Modus &lt;i&gt;Nur lesen&lt;/i&gt; oder &lt;i&gt;Lesen/Schreiben&lt;/i&gt; testen.</translation>
    </message>
    <message>
        <source>&amp;Erase the card</source>
        <translation>Karte &amp;löschen</translation>
    </message>
    <message>
        <source>Erase all data on the card.</source>
        <translation>Alle Daten auf der Karte löschen.</translation>
    </message>
    <message>
        <source>Please select which tool you want to use.</source>
        <translation>Bitte wählen Sie das Werkzeug, das Sie verwenden möchten.</translation>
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
