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
    <message>
        <source>%1 (Build %2)</source>
        <comment>the version, then the build number</comment>
        <translation>%1 (Build %2)</translation>
    </message>
    <message>
        <source>&amp;About %1</source>
        <comment>the item of the Help menu: About Tidewhistle</comment>
        <translation>Ü&amp;ber %1</translation>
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
        <source>Tidewhistle has detected embedded thumbnails with size up to &lt;b&gt;%1&amp;nbsp;&amp;times;&amp;nbsp;%2&lt;/b&gt; in some of the recovered RAW files.&lt;br&gt;These thumbnails could represent an interesting alternate solution to replace corrupted RAW files.&lt;br&gt;Would you like to extract these?</source>
        <translation>Tidewhistle hat in einigen der wiederhergestellten RAW-Dateien eingebettete Vorschaubilder mit bis zu &lt;b&gt;%1&amp;nbsp;&amp;times;&amp;nbsp;%2&lt;/b&gt; Pixeln gefunden.&lt;br&gt;Diese Vorschaubilder könnten beschädigte RAW-Dateien ersetzen.&lt;br&gt;Möchten Sie sie extrahieren?</translation>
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
    <name>CommandLineCard</name>
    <message>
        <source>&quot;%1&quot;: %2</source>
        <translation>„%1“: %2</translation>
    </message>
    <message>
        <source>The command line names no card that Tidewhistle can read.</source>
        <translation>Die Befehlszeile nennt keine Karte, die Tidewhistle lesen kann.</translation>
    </message>
    <message>
        <source>Please choose the card from the list.</source>
        <translation>Bitte wählen Sie die Karte aus der Liste.</translation>
    </message>
    <message>
        <source>Tidewhistle does not offer this drive for recovery.</source>
        <translation>Tidewhistle bietet dieses Laufwerk nicht zur Wiederherstellung an.</translation>
    </message>
    <message>
        <source>No file or drive has this name.</source>
        <translation>Es gibt keine Datei und kein Laufwerk mit diesem Namen.</translation>
    </message>
    <message>
        <source>You are not allowed to read it.</source>
        <translation>Ihnen fehlt die Berechtigung zum Lesen.</translation>
    </message>
    <message>
        <source>It cannot be read: %1.</source>
        <translation>Lesen nicht möglich: %1.</translation>
    </message>
    <message>
        <source>It is a folder, not a card image file.</source>
        <translation>Das ist ein Ordner, keine Kartenabbilddatei.</translation>
    </message>
    <message>
        <source>It is neither a card image file nor a drive.</source>
        <translation>Das ist weder eine Kartenabbilddatei noch ein Laufwerk.</translation>
    </message>
    <message>
        <source>Its size cannot be read.</source>
        <translation>Die Größe lässt sich nicht ermitteln.</translation>
    </message>
    <message>
        <source>It is empty.</source>
        <translation>Die Datei ist leer.</translation>
    </message>
    <message>
        <source>It is too small to be a card image.</source>
        <translation>Die Datei ist zu klein für ein Kartenabbild.</translation>
    </message>
    <message>
        <source>It is text, not a card image.</source>
        <translation>Das ist eine Textdatei, kein Kartenabbild.</translation>
    </message>
    <message>
        <source>Reading the card image...</source>
        <translation>Das Kartenabbild wird gelesen...</translation>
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
        <translation>Ak&amp;tualisieren</translation>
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
        <source>Please ensure your card reader is correctly connected to your computer and the memory card is properly inserted.</source>
        <translation>Bitte stellen Sie sicher, dass Ihr Kartenleser richtig mit dem Computer verbunden und die Speicherkarte richtig eingesteckt ist.</translation>
    </message>
    <message>
        <source>This file cannot be used as a card image.</source>
        <translation>Diese Datei kann nicht als Kartenabbild verwendet werden.</translation>
    </message>
    <message>
        <source>Tidewhistle could not open &quot;%1&quot;. Please choose another file.</source>
        <translation>Tidewhistle konnte „%1“ nicht öffnen. Bitte wählen Sie eine andere Datei.</translation>
    </message>
    <message>
        <source>Tidewhistle couldn&apos;t detect a compatible medium.</source>
        <translation>Tidewhistle konnte keinen passenden Datenträger finden.</translation>
    </message>
    <message>
        <source>Card Image Backup (*.cib);;Binary image (*.bin *.dd *.img);;All files (*)</source>
        <translation>Kartensicherung (*.cib);;Binärabbild (*.bin *.dd *.img);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is empty. Please choose another file.</source>
        <translation>„%1“ ist leer. Bitte wählen Sie eine andere Datei.</translation>
    </message>
    <message>
        <source>Reading the card image...</source>
        <translation>Das Kartenabbild wird gelesen...</translation>
    </message>
</context>
<context>
    <name>ErasePage</name>
    <message>
        <source>Erasing card</source>
        <translation>Karte wird gelöscht</translation>
    </message>
    <message>
        <source>Please wait while Tidewhistle erases your card...</source>
        <translation>Bitte warten Sie, während Tidewhistle Ihre Karte löscht...</translation>
    </message>
    <message>
        <source>&amp;Erase the card</source>
        <translation>Karte &amp;löschen</translation>
    </message>
    <message>
        <source>End of card erasing</source>
        <translation>Löschen der Karte beendet</translation>
    </message>
    <message>
        <source>Tidewhistle has finished erasing the card.</source>
        <translation>Tidewhistle hat das Löschen der Karte abgeschlossen.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Card was successfully erased.&lt;/b&gt;&lt;br&gt;&lt;br&gt;The card is now totally empty.</source>
        <translation>&lt;b&gt;Die Karte wurde erfolgreich gelöscht.&lt;/b&gt;&lt;br&gt;&lt;br&gt;Die Karte ist jetzt vollständig leer.</translation>
    </message>
    <message>
        <source>Errors were found while erasing the card.</source>
        <translation>Beim Löschen der Karte sind Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>The card could not be erased completely.</source>
        <translation>Die Karte konnte nicht vollständig gelöscht werden.</translation>
    </message>
    <message>
        <source>The card may be locked against writing (check the lock switch on its side) or failing.</source>
        <translation>Die Karte ist vielleicht schreibgeschützt (achten Sie auf den Schieber an ihrer Seite) oder defekt.</translation>
    </message>
    <message>
        <source>The erase was cancelled before the end of the card.</source>
        <translation>Das Löschen wurde vor dem Ende der Karte abgebrochen.</translation>
    </message>
    <message>
        <source>The erase stopped before the end of the card.</source>
        <translation>Das Löschen brach vor dem Ende der Karte ab.</translation>
    </message>
    <message>
        <source>The card was only partly erased.</source>
        <translation>Die Karte wurde nur teilweise gelöscht.</translation>
    </message>
    <message>
        <source>Tidewhistle wrote zeros over the card from its start up to %1: the data stored there is gone. The rest of the card still holds its old data.</source>
        <translation>Tidewhistle hat die Karte von ihrem Anfang bis %1 mit Nullen überschrieben: Die dort gespeicherten Daten sind verloren. Der Rest der Karte enthält noch seine alten Daten.</translation>
    </message>
    <message>
        <source>Nothing was written to the card.</source>
        <translation>Es wurde nichts auf die Karte geschrieben.</translation>
    </message>
    <message>
        <source>The card still holds all its old data.</source>
        <translation>Die Karte enthält noch alle ihre alten Daten.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Are you sure you want to erase drive %1?&lt;/b&gt;If you continue, Tidewhistle will erase all existing data on the card!</source>
        <translation>&lt;b&gt;Möchten Sie die Karte %1 wirklich löschen?&lt;/b&gt;Wenn Sie fortfahren, löscht Tidewhistle alle Daten auf der Karte!</translation>
    </message>
    <message>
        <source>Parts of the card that could not be written: %L1. They may still hold their old data.</source>
        <translation>Nicht beschreibbare Teile der Karte: %L1. Dort enthält die Karte möglicherweise noch ihre alten Daten.</translation>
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
        <source>This folder is inside the card image being recovered.</source>
        <translation>Dieser Ordner liegt im Kartenabbild, das wiederhergestellt wird.</translation>
    </message>
    <message>
        <source>Create &amp;folders</source>
        <translation>&amp;Ordner anlegen</translation>
    </message>
    <message>
        <source>This folder already holds the files copied from this recovery.</source>
        <translation>Dieser Ordner enthält bereits die Dateien, die bei dieser Wiederherstellung kopiert wurden.</translation>
    </message>
    <message>
        <source>Copying them again puts a second copy of each file beside the first, under a new name. Do you want to copy them again?</source>
        <translation>Wenn Sie sie erneut kopieren, wird jede Datei ein zweites Mal unter einem neuen Namen neben der ersten Kopie abgelegt. Möchten Sie sie erneut kopieren?</translation>
    </message>
    <message>
        <source>&amp;Copy again</source>
        <translation>Erneut &amp;kopieren</translation>
    </message>
    <message numerus="yes">
        <source>This folder already holds %L1 of the %Ln chosen files, copied from this recovery.</source>
        <translation>
            <numerusform>Diese Wiederherstellung hat bereits %L1 der %Ln ausgewählten Datei in diesen Ordner kopiert.</numerusform>
            <numerusform>Diese Wiederherstellung hat bereits %L1 der %Ln ausgewählten Dateien in diesen Ordner kopiert.</numerusform>
        </translation>
    </message>
    <message>
        <source>Copy the &amp;rest</source>
        <translation>&amp;Rest kopieren</translation>
    </message>
    <message>
        <source>Copy &amp;all again</source>
        <translation>Alle &amp;erneut kopieren</translation>
    </message>
    <message numerus="yes">
        <source>Do you want to copy only the %Ln chosen file(s) not there yet? Copying all of them again puts a second copy of each file already there beside the first, under a new name.</source>
        <translation>
            <numerusform>Möchten Sie nur die %Ln ausgewählte Datei kopieren, die noch nicht dort ist? Wenn Sie alle erneut kopieren, wird jede bereits vorhandene Datei ein zweites Mal unter einem neuen Namen neben der ersten Kopie abgelegt.</numerusform>
            <numerusform>Möchten Sie nur die %Ln ausgewählten Dateien kopieren, die noch nicht dort sind? Wenn Sie alle erneut kopieren, wird jede bereits vorhandene Datei ein zweites Mal unter einem neuen Namen neben der ersten Kopie abgelegt.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ImageFinalPage</name>
    <message>
        <source>Card image backup file: %1</source>
        <translation>Sicherungsdatei: %1</translation>
    </message>
    <message>
        <source>Card image backup successful</source>
        <translation>Kartensicherung erfolgreich</translation>
    </message>
    <message>
        <source>Tidewhistle has finished creating the card image backup file.</source>
        <translation>Tidewhistle hat die Sicherungsdatei der Karte fertig angelegt.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Card image backup file was successfully created.&lt;/b&gt;&lt;br&gt;&lt;br&gt;The card image is an exact copy of the card&apos;s contents, including the file system and all files. It can be used as the source for recoveries with Tidewhistle.</source>
        <translation>&lt;b&gt;Die Sicherungsdatei der Karte wurde erfolgreich angelegt.&lt;/b&gt;&lt;br&gt;&lt;br&gt;Das Kartenabbild ist eine genaue Kopie des Karteninhalts, samt Dateisystem und allen Dateien. Es kann als Quelle für Wiederherstellungen mit Tidewhistle dienen.</translation>
    </message>
    <message>
        <source>Card image backup with unreadable sectors</source>
        <translation>Kartensicherung mit unlesbaren Sektoren</translation>
    </message>
    <message>
        <source>Some sectors of the card could not be read.</source>
        <translation>Einige Sektoren der Karte konnten nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The file holds zeros in their place; everything else is an exact copy of the card. It can be used as the source for recoveries with Tidewhistle.</source>
        <translation>An ihrer Stelle enthält die Datei Nullen; alles andere ist eine genaue Kopie der Karte. Sie kann als Quelle für Wiederherstellungen mit Tidewhistle dienen.</translation>
    </message>
    <message>
        <source>The card image backup file was created, but some sectors of the card could not be read (unreadable sectors: %L1).</source>
        <translation>Die Sicherungsdatei der Karte wurde angelegt, aber einige Sektoren der Karte konnten nicht gelesen werden (unlesbare Sektoren: %L1).</translation>
    </message>
</context>
<context>
    <name>ImagePage</name>
    <message>
        <source>To save in a different location, click &lt;i&gt;Browse&lt;/i&gt; and select another folder.</source>
        <translation>Um an einem anderen Ort zu speichern, klicken Sie auf &lt;i&gt;Durchsuchen&lt;/i&gt; und wählen Sie einen anderen Ordner.</translation>
    </message>
    <message>
        <source>Card image backup &amp;location and filename</source>
        <translation>&amp;Speicherort und Name der Kartensicherung</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>&amp;Durchsuchen...</translation>
    </message>
    <message>
        <source>Card image backup</source>
        <translation>Kartensicherung</translation>
    </message>
    <message>
        <source>Please name the card image backup file and choose where it will be created.</source>
        <translation>Bitte geben Sie der Sicherungsdatei einen Namen und wählen Sie, wo sie angelegt wird.</translation>
    </message>
    <message>
        <source>Please name the card image backup file.</source>
        <translation>Bitte geben Sie der Sicherungsdatei einen Namen.</translation>
    </message>
    <message>
        <source>Please give the full path of the file, starting with &quot;/&quot;, or choose it with &lt;i&gt;Browse&lt;/i&gt;.</source>
        <translation>Bitte geben Sie den vollständigen Pfad der Datei an, beginnend mit „/“, oder wählen Sie sie mit &lt;i&gt;Durchsuchen&lt;/i&gt;.</translation>
    </message>
    <message>
        <source>%1 is a folder. Please add a name for the card image backup file.</source>
        <translation>%1 ist ein Ordner. Bitte ergänzen Sie einen Namen für die Sicherungsdatei.</translation>
    </message>
    <message>
        <source>The folder %1 does not exist.</source>
        <translation>Der Ordner %1 existiert nicht.</translation>
    </message>
    <message>
        <source>Tidewhistle cannot create the card image backup there.</source>
        <translation>Tidewhistle kann die Kartensicherung dort nicht anlegen.</translation>
    </message>
    <message>
        <source>File %1 already exists!</source>
        <translation>Die Datei %1 existiert bereits!</translation>
    </message>
    <message>
        <source>Are you sure you want to overwrite it?</source>
        <translation>Möchten Sie sie wirklich überschreiben?</translation>
    </message>
    <message>
        <source>&amp;Overwrite</source>
        <translation>Ü&amp;berschreiben</translation>
    </message>
    <message>
        <source>Card Image Backup (*.cib)</source>
        <translation>Kartensicherung (*.cib)</translation>
    </message>
    <message>
        <source>Binary image (*.bin *.dd)</source>
        <translation>Binärabbild (*.bin *.dd)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>card_image</source>
        <comment>the suggested name of a card image backup file, without its .cib</comment>
        <translation>Kartenabbild</translation>
    </message>
</context>
<context>
    <name>LibTidewhistle</name>
    <message>
        <source>Recovered files</source>
        <translation>Wiederhergestellte Dateien</translation>
    </message>
    <message>
        <source>The embedded thumbnail cannot be read</source>
        <translation>Das eingebettete Vorschaubild kann nicht gelesen werden</translation>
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
        <source>This disk is larger than Tidewhistle can analyse: it recovers the files of its first 1,099,509,760,000 bytes.</source>
        <translation>Dieser Datenträger ist größer, als Tidewhistle ihn untersuchen kann: Es stellt die Dateien seiner ersten 1.099.509.760.000 Bytes wieder her.</translation>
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
    <message>
        <source>The card image header is damaged, reading it as a card image anyway...</source>
        <translation>Der Dateikopf des Kartenabbilds ist beschädigt, es wird trotzdem als Kartenabbild gelesen...</translation>
    </message>
    <message>
        <source>Write error at %1</source>
        <translation>Schreibfehler an Position %1</translation>
    </message>
    <message>
        <source>Read error at %1</source>
        <translation>Lesefehler an Position %1</translation>
    </message>
    <message>
        <source>the data read back differs from the data written</source>
        <translation>die zurückgelesenen Daten weichen von den geschriebenen ab</translation>
    </message>
    <message>
        <source>%1 remaining</source>
        <comment>remaining time during card testing: 00:01:23 remaining</comment>
        <translation>Restzeit: %1</translation>
    </message>
    <message>
        <source>Tidewhistle couldn&apos;t access the card.</source>
        <translation>Tidewhistle konnte nicht auf die Karte zugreifen.</translation>
    </message>
    <message>
        <source>%1/s</source>
        <comment>speed during card testing: 1MB/s</comment>
        <translation>%1/s</translation>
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
        <translation>Lesefehler an Position %1!</translation>
    </message>
    <message>
        <source>Custom size</source>
        <translation>Eigene Größe</translation>
    </message>
    <message>
        <source>Size: %1 (%2)</source>
        <translation>Größe: %1 (%2)</translation>
    </message>
    <message>
        <source>%1:</source>
        <comment>a label before its value</comment>
        <translation>%1:</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Kamera</translation>
    </message>
    <message>
        <source>Dimensions</source>
        <translation>Abmessungen</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <comment>where an error happened, and why</comment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 KB</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>%1 GB</source>
        <translation>%1 GB</translation>
    </message>
    <message numerus="yes">
        <source>%n byte(s)</source>
        <translation>
            <numerusform>%n Byte</numerusform>
            <numerusform>%n Byte</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 byte(s)</source>
        <translation>
            <numerusform>%1 Byte</numerusform>
            <numerusform>%1 Byte</numerusform>
        </translation>
    </message>
    <message>
        <source>No space left on device</source>
        <translation>Kein Platz mehr auf dem Datenträger</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>Read-only file system</source>
        <translation>Das Dateisystem ist schreibgeschützt</translation>
    </message>
    <message>
        <source>Input/output error</source>
        <translation>Ein-/Ausgabefehler</translation>
    </message>
    <message>
        <source>No such file or folder</source>
        <translation>Datei oder Ordner nicht vorhanden</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>Die Datei ist bereits vorhanden</translation>
    </message>
    <message>
        <source>File name too long</source>
        <translation>Der Dateiname ist zu lang</translation>
    </message>
    <message>
        <source>Operation not permitted</source>
        <translation>Vorgang nicht zulässig</translation>
    </message>
    <message>
        <source>Device or resource busy</source>
        <translation>Das Gerät ist belegt</translation>
    </message>
    <message>
        <source>No such device</source>
        <translation>Gerät nicht vorhanden</translation>
    </message>
    <message>
        <source>No such device or address</source>
        <translation>Gerät oder Adresse nicht vorhanden</translation>
    </message>
    <message>
        <source>Not a folder</source>
        <translation>Das ist kein Ordner</translation>
    </message>
    <message>
        <source>Is a folder</source>
        <translation>Das ist ein Ordner</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation>Zu viele offene Dateien</translation>
    </message>
    <message>
        <source>Invalid argument</source>
        <translation>Ungültiges Argument</translation>
    </message>
    <message>
        <source>Error code %1</source>
        <translation>Fehlercode %1</translation>
    </message>
    <message numerus="yes">
        <source>%Ln error(s) listed out of %L1 (errors that follow each other within a second are counted but not listed).</source>
        <translation>
            <numerusform>%Ln Fehler von %L1 aufgeführt (Fehler, die innerhalb einer Sekunde aufeinander folgen, werden gezählt, aber nicht aufgeführt).</numerusform>
            <numerusform>%Ln Fehler von %L1 aufgeführt (Fehler, die innerhalb einer Sekunde aufeinander folgen, werden gezählt, aber nicht aufgeführt).</numerusform>
        </translation>
    </message>
    <message>
        <source>A backup cannot be written inside the card image it copies.</source>
        <translation>Eine Sicherung kann nicht in das Kartenabbild geschrieben werden, das sie kopiert.</translation>
    </message>
    <message>
        <source>A backup cannot be written onto the card it copies.</source>
        <translation>Eine Sicherung kann nicht auf die Karte geschrieben werden, die sie kopiert.</translation>
    </message>
    <message>
        <source>A backup cannot be written to a device.</source>
        <translation>Eine Sicherung kann nicht auf ein Gerät geschrieben werden.</translation>
    </message>
    <message>
        <source>A backup cannot replace a folder.</source>
        <translation>Eine Sicherung kann keinen Ordner ersetzen.</translation>
    </message>
    <message>
        <source>A backup can only replace an ordinary file, not a pipe or a socket.</source>
        <translation>Eine Sicherung kann nur eine gewöhnliche Datei ersetzen, keine Pipe und keinen Socket.</translation>
    </message>
    <message>
        <source>A backup cannot replace the card image it copies.</source>
        <translation>Eine Sicherung kann nicht das Kartenabbild ersetzen, das sie kopiert.</translation>
    </message>
    <message>
        <source>A backup cannot be written through a link that leads nowhere.</source>
        <translation>Eine Sicherung kann nicht über eine Verknüpfung geschrieben werden, die ins Leere führt.</translation>
    </message>
    <message numerus="yes">
        <source>%Ln unreadable sector(s) copied as zeros</source>
        <translation>
            <numerusform>%Ln unlesbarer Sektor als Nullen kopiert</numerusform>
            <numerusform>%Ln unlesbare Sektoren als Nullen kopiert</numerusform>
        </translation>
    </message>
    <message>
        <source>A backup cannot replace the file that holds the card image it copies.</source>
        <translation>Eine Sicherung kann nicht die Datei ersetzen, in der das Kartenabbild liegt, das sie kopiert.</translation>
    </message>
    <message>
        <source>A backup cannot replace the file that holds the card it copies.</source>
        <translation>Eine Sicherung kann nicht die Datei ersetzen, in der die Karte gespeichert ist, die sie kopiert.</translation>
    </message>
    <message>
        <source>This folder is inside the card image being recovered, so nothing is copied into it.</source>
        <translation>Dieser Ordner liegt im Kartenabbild, das wiederhergestellt wird. Deshalb wird nichts hineinkopiert.</translation>
    </message>
    <message>
        <source>This folder is on the card being recovered, so nothing is copied into it.</source>
        <translation>Dieser Ordner liegt auf der Karte, die wiederhergestellt wird. Deshalb wird nichts hineinkopiert.</translation>
    </message>
    <message>
        <source>Recovering the files of the card&apos;s next volume...</source>
        <translation>Die Dateien der nächsten Partition der Karte werden wiederhergestellt...</translation>
    </message>
    <message>
        <source>Truncated at %1: nothing on the card tells where this file ends.</source>
        <translation>Bei %1 gekürzt: Auf der Karte ist nicht zu erkennen, wo diese Datei endet.</translation>
    </message>
    <message>
        <source>Incomplete: the card holds only %1 of this file</source>
        <translation>Unvollständig: Die Karte enthält nur %1 dieser Datei</translation>
    </message>
    <message>
        <source>Waiting for the card: it is still busy with the stopped task...</source>
        <translation>Warten auf die Karte: Sie ist noch mit der abgebrochenen Aufgabe beschäftigt...</translation>
    </message>
    <message>
        <source>This card holds an exFAT file system. Tidewhistle reads FAT cards; it recovers the files of this card by their contents, without their names and folders.</source>
        <translation>Diese Karte enthält ein exFAT-Dateisystem. Tidewhistle liest FAT-Karten; die Dateien dieser Karte stellt es anhand ihres Inhalts wieder her, ohne ihre Namen und Ordner.</translation>
    </message>
    <message>
        <source>This card holds an NTFS file system. Tidewhistle reads FAT cards; it recovers the files of this card by their contents, without their names and folders.</source>
        <translation>Diese Karte enthält ein NTFS-Dateisystem. Tidewhistle liest FAT-Karten; die Dateien dieser Karte stellt es anhand ihres Inhalts wieder her, ohne ihre Namen und Ordner.</translation>
    </message>
    <message>
        <source>This file is a dynamic VHD disk image, not a raw card image. Convert it to a raw image first, for example with qemu-img convert -O raw.</source>
        <translation>Diese Datei ist ein dynamisches VHD-Festplattenabbild, kein Rohabbild einer Karte. Wandeln Sie sie zuerst in ein Rohabbild um, zum Beispiel mit qemu-img convert -O raw.</translation>
    </message>
    <message>
        <source>This file is a differencing VHD disk image, not a raw card image. Convert it to a raw image first, for example with qemu-img convert -O raw.</source>
        <translation>Diese Datei ist ein differenzielles VHD-Festplattenabbild, kein Rohabbild einer Karte. Wandeln Sie sie zuerst in ein Rohabbild um, zum Beispiel mit qemu-img convert -O raw.</translation>
    </message>
    <message>
        <source>This file is a VMDK disk image, not a raw card image. Convert it to a raw image first, for example with qemu-img convert -O raw.</source>
        <translation>Diese Datei ist ein VMDK-Festplattenabbild, kein Rohabbild einer Karte. Wandeln Sie sie zuerst in ein Rohabbild um, zum Beispiel mit qemu-img convert -O raw.</translation>
    </message>
    <message>
        <source>This file is a QCOW disk image, not a raw card image. Convert it to a raw image first, for example with qemu-img convert -O raw.</source>
        <translation>Diese Datei ist ein QCOW-Festplattenabbild, kein Rohabbild einer Karte. Wandeln Sie sie zuerst in ein Rohabbild um, zum Beispiel mit qemu-img convert -O raw.</translation>
    </message>
    <message>
        <source>This file is an EWF (E01) evidence file, not a raw card image. Convert it to a raw image first, for example with ewfexport -f raw.</source>
        <translation>Diese Datei ist eine EWF-Beweisdatei (E01), kein Rohabbild einer Karte. Wandeln Sie sie zuerst in ein Rohabbild um, zum Beispiel mit ewfexport -f raw.</translation>
    </message>
    <message>
        <source>This file is a VirtualBox VDI disk image, not a raw card image. Convert it to a raw image first, for example with qemu-img convert -O raw.</source>
        <translation>Diese Datei ist ein VirtualBox-VDI-Festplattenabbild, kein Rohabbild einer Karte. Wandeln Sie sie zuerst in ein Rohabbild um, zum Beispiel mit qemu-img convert -O raw.</translation>
    </message>
    <message>
        <source>This file is an Apple DMG disk image, not a raw card image. Convert it to a raw image first, for example with qemu-img convert -O raw.</source>
        <translation>Diese Datei ist ein Apple-DMG-Festplattenabbild, kein Rohabbild einer Karte. Wandeln Sie sie zuerst in ein Rohabbild um, zum Beispiel mit qemu-img convert -O raw.</translation>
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
        <translation>&amp;Größen automatisch ermitteln</translation>
    </message>
    <message>
        <source>Drive Options</source>
        <translation>Laufwerksoptionen</translation>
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
        <source>&amp;Scan for embedded thumbnails</source>
        <translation>Nach eingebetteten Vorschau&amp;bildern suchen</translation>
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
    <message>
        <source>Deter&amp;mine now!</source>
        <translation>Jetzt er&amp;mitteln!</translation>
    </message>
    <message>
        <source>Cache the &amp;input</source>
        <translation>Karte zwis&amp;chenspeichern</translation>
    </message>
    <message>
        <source>Hi&amp;de failed thumbnails</source>
        <translation>Misslungene Vorschaubilder ausblen&amp;den</translation>
    </message>
    <message>
        <source>Rebuild &amp;JPEG pictures</source>
        <translation>&amp;JPEG-Bilder wiederaufbauen</translation>
    </message>
    <message>
        <source>Truncate mo&amp;vies at</source>
        <translation>Filme &amp;kürzen auf</translation>
    </message>
    <message>
        <source>Standard or Cust&amp;om card size</source>
        <translation>S&amp;tandard- oder eigene Kartengröße</translation>
    </message>
    <message>
        <source>or specif&amp;y the custom card size</source>
        <translation>oder eigene Kartengröße a&amp;ngeben</translation>
    </message>
    <message>
        <source>FAT typ&amp;e:</source>
        <translation>FAT-T&amp;yp:</translation>
    </message>
    <message>
        <source>C&amp;luster size:</source>
        <translation>C&amp;lustergröße:</translation>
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
Die gründliche Wiederherstellung kann jedoch länger dauern, mehr Arbeitsspeicher und Speicherplatz benötigen und schließlich zum abrupten Abbruch der Wiederherstellung führen, wenn die Ressourcen des Systems knapp werden.</translation>
    </message>
    <message>
        <source>Few files were found so far: deep recovery is advised for this card.</source>
        <translation>Bisher wurden nur wenige Dateien gefunden: Für diese Karte wird die gründliche Wiederherstellung empfohlen.</translation>
    </message>
</context>
<context>
    <name>RecoveryFinalPage</name>
    <message>
        <source>Unfortunately, it could not find any files on the card.</source>
        <translation>Leider konnte Tidewhistle keine Dateien auf der Karte finden.</translation>
    </message>
    <message>
        <source>End of recovery</source>
        <translation>Ende der Wiederherstellung</translation>
    </message>
    <message>
        <source>Tidewhistle has finished recovery.</source>
        <translation>Tidewhistle hat die Wiederherstellung beendet.</translation>
    </message>
    <message>
        <source>Tidewhistle could not show the folder with the recovered files.</source>
        <translation>Tidewhistle konnte den Ordner mit den wiederhergestellten Dateien nicht anzeigen.</translation>
    </message>
    <message>
        <source>You will find them in &quot;%1&quot;.</source>
        <translation>Sie finden sie in „%1“.</translation>
    </message>
    <message>
        <source>&amp;Reveal the folder with the recovered files</source>
        <translation>&amp;Ordner mit den wiederhergestellten Dateien anzeigen</translation>
    </message>
    <message>
        <source>The copy was stopped.</source>
        <translation>Das Kopieren wurde abgebrochen.</translation>
    </message>
    <message numerus="yes">
        <source>%Ln chosen file(s) were not copied.</source>
        <translation>
            <numerusform>%Ln ausgewählte Datei wurde nicht kopiert.</numerusform>
            <numerusform>%Ln ausgewählte Dateien wurden nicht kopiert.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s) were not chosen for copying.</source>
        <translation>
            <numerusform>%Ln Datei wurde nicht zum Kopieren ausgewählt.</numerusform>
            <numerusform>%Ln Dateien wurden nicht zum Kopieren ausgewählt.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln picture(s) that could not be shown were hidden and not copied.</source>
        <translation>
            <numerusform>%Ln Bild, das nicht angezeigt werden konnte, wurde ausgeblendet und nicht kopiert.</numerusform>
            <numerusform>%Ln Bilder, die nicht angezeigt werden konnten, wurden ausgeblendet und nicht kopiert.</numerusform>
        </translation>
    </message>
    <message>
        <source>The extraction of the embedded thumbnails was stopped.</source>
        <translation>Das Extrahieren der eingebetteten Vorschaubilder wurde abgebrochen.</translation>
    </message>
    <message numerus="yes">
        <source>It has recovered %Ln file(s) out of %L1 from the card.</source>
        <translation>
            <numerusform>Tidewhistle hat %Ln von %L1 gefundenen Dateien wiederhergestellt.</numerusform>
            <numerusform>Tidewhistle hat %Ln von %L1 gefundenen Dateien wiederhergestellt.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s) could not be copied whole.</source>
        <translation>
            <numerusform>%Ln Datei konnte nicht vollständig kopiert werden.</numerusform>
            <numerusform>%Ln Dateien konnten nicht vollständig kopiert werden.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The copied files hold zeros in place of %Ln unreadable sector(s).</source>
        <translation>
            <numerusform>Die kopierten Dateien enthalten Nullen anstelle von %Ln unlesbarem Sektor.</numerusform>
            <numerusform>Die kopierten Dateien enthalten Nullen anstelle von %Ln unlesbaren Sektoren.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s) could not be created.</source>
        <translation>
            <numerusform>%Ln Datei konnte nicht angelegt werden.</numerusform>
            <numerusform>%Ln Dateien konnten nicht angelegt werden.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln embedded thumbnail(s) could not be extracted.</source>
        <translation>
            <numerusform>%Ln eingebettetes Vorschaubild konnte nicht extrahiert werden.</numerusform>
            <numerusform>%Ln eingebettete Vorschaubilder konnten nicht extrahiert werden.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s) were truncated at a size limit: nothing on the card told where they ended.</source>
        <translation>
            <numerusform>%Ln Datei wurde bei einer Größengrenze gekürzt: Auf der Karte war nicht zu erkennen, wo sie endete.</numerusform>
            <numerusform>%Ln Dateien wurden bei einer Größengrenze gekürzt: Auf der Karte war nicht zu erkennen, wo sie endeten.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s) are incomplete: the card holds only part of them.</source>
        <translation>
            <numerusform>%Ln Datei ist unvollständig: Die Karte enthält nur einen Teil davon.</numerusform>
            <numerusform>%Ln Dateien sind unvollständig: Die Karte enthält nur einen Teil davon.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>It has recovered %Ln file(s) out of the %L1 found before the recovery was stopped.</source>
        <translation>
            <numerusform>Tidewhistle hat %Ln der %L1 Dateien wiederhergestellt, die vor dem Abbruch der Wiederherstellung gefunden wurden.</numerusform>
            <numerusform>Tidewhistle hat %Ln der %L1 Dateien wiederhergestellt, die vor dem Abbruch der Wiederherstellung gefunden wurden.</numerusform>
        </translation>
    </message>
    <message>
        <source>The recovery was stopped before the end of the card.</source>
        <translation>Die Wiederherstellung wurde vor dem Ende der Karte abgebrochen.</translation>
    </message>
</context>
<context>
    <name>ResultPage</name>
    <message>
        <source>Select &amp;all</source>
        <translation>Alle au&amp;swählen</translation>
    </message>
    <message>
        <source>&amp;Unselect all</source>
        <translation>Auswahl a&amp;ufheben</translation>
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
        <source>If you end the recovery now, all recovery results will be discarded.</source>
        <translation>Wenn Sie die Wiederherstellung jetzt beenden, werden alle ihre Ergebnisse verworfen.</translation>
    </message>
    <message>
        <source>&amp;Discard results</source>
        <translation>&amp;Ergebnisse verwerfen</translation>
    </message>
    <message numerus="yes">
        <source>%Ln picture(s) that could not be shown are hidden and will not be copied.</source>
        <translation>
            <numerusform>%Ln Bild, das nicht angezeigt werden kann, ist ausgeblendet und wird nicht kopiert.</numerusform>
            <numerusform>%Ln Bilder, die nicht angezeigt werden können, sind ausgeblendet und werden nicht kopiert.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s) selected of %L1</source>
        <translation>
            <numerusform>%Ln Datei von %L1 ausgewählt</numerusform>
            <numerusform>%Ln Dateien von %L1 ausgewählt</numerusform>
        </translation>
    </message>
    <message>
        <source>If you are not satisfied with the results, Tidewhistle will start an advanced recovery which could improve recovery results. It looks for the files without the card&apos;s file system: the results shown now, with their names and folders, will be replaced.</source>
        <translation>Wenn Sie mit den Ergebnissen nicht zufrieden sind, startet Tidewhistle eine erweiterte Wiederherstellung, die die Ergebnisse verbessern könnte. Sie sucht die Dateien ohne das Dateisystem der Karte: Die jetzt angezeigten Ergebnisse werden samt ihren Namen und Ordnern ersetzt.</translation>
    </message>
    <message>
        <source>The advanced recovery found no files.</source>
        <translation>Die erweiterte Wiederherstellung hat keine Dateien gefunden.</translation>
    </message>
    <message>
        <source>The results of the first recovery are shown again.</source>
        <translation>Die Ergebnisse der ersten Wiederherstellung werden wieder angezeigt.</translation>
    </message>
    <message>
        <source>The advanced recovery found fewer files than the first recovery.</source>
        <translation>Die erweiterte Wiederherstellung hat weniger Dateien gefunden als die erste.</translation>
    </message>
    <message numerus="yes">
        <source>It found %Ln file(s); the first recovery found %L1, with their names and folders.
Do you want to go back to the results of the first recovery?</source>
        <translation>
            <numerusform>Sie hat %Ln Datei gefunden, die erste Wiederherstellung %L1 mit ihren Namen und Ordnern.
Möchten Sie zu den Ergebnissen der ersten Wiederherstellung zurückkehren?</numerusform>
            <numerusform>Sie hat %Ln Dateien gefunden, die erste Wiederherstellung %L1 mit ihren Namen und Ordnern.
Möchten Sie zu den Ergebnissen der ersten Wiederherstellung zurückkehren?</numerusform>
        </translation>
    </message>
    <message>
        <source>The results of the first recovery could not be shown again.</source>
        <translation>Die Ergebnisse der ersten Wiederherstellung konnten nicht wieder angezeigt werden.</translation>
    </message>
    <message>
        <source>The recovery was stopped before the end of the card: these are the files found so far.</source>
        <translation>Die Wiederherstellung wurde vor dem Ende der Karte abgebrochen: Dies sind die bis dahin gefundenen Dateien.</translation>
    </message>
</context>
<context>
    <name>SaveImagePage</name>
    <message>
        <source>Backing up card</source>
        <translation>Karte wird gesichert</translation>
    </message>
    <message>
        <source>Please wait while Tidewhistle creates an image file of your card...</source>
        <translation>Bitte warten Sie, während Tidewhistle eine Abbilddatei Ihrer Karte anlegt...</translation>
    </message>
    <message>
        <source>Please give the full path of the file, starting with &quot;/&quot;.</source>
        <translation>Bitte geben Sie den vollständigen Pfad der Datei an, beginnend mit „/“.</translation>
    </message>
    <message>
        <source>The folder %1 does not exist.</source>
        <translation>Der Ordner %1 existiert nicht.</translation>
    </message>
    <message>
        <source>The backup needs a file of %1, but the disk of %2 has a FAT file system, whose files cannot reach 4 GB. Please choose a place on another disk.</source>
        <translation>Die Sicherung braucht eine Datei von %1, aber der Datenträger von %2 hat ein FAT-Dateisystem, dessen Dateien keine 4 GB erreichen können. Bitte wählen Sie einen Ort auf einem anderen Datenträger.</translation>
    </message>
    <message>
        <source>Tidewhistle cannot tell the free space of %1.</source>
        <translation>Tidewhistle kann den freien Speicherplatz von %1 nicht ermitteln.</translation>
    </message>
    <message>
        <source>The backup needs %1 and some room to spare; %2 are free.</source>
        <translation>Die Sicherung braucht %1 und etwas Reserve; frei sind %2.</translation>
    </message>
    <message>
        <source>The file %1 holds the %2 bytes copied before the backup stopped; the card holds %3.</source>
        <translation>Die Datei %1 enthält die %2 Bytes, die vor dem Abbruch der Sicherung kopiert wurden; die Karte fasst %3.</translation>
    </message>
    <message>
        <source>It is marked as an incomplete card image.</source>
        <translation>Sie ist als unvollständiges Kartenabbild gekennzeichnet.</translation>
    </message>
    <message>
        <source>Nothing in the file tells that it is incomplete: do not take it for a whole copy of the card.</source>
        <translation>Nichts in der Datei zeigt, dass sie unvollständig ist: Halten Sie sie nicht für eine vollständige Kopie der Karte.</translation>
    </message>
    <message>
        <source>Tidewhistle has kept it, as a partial copy of a failing card may be all that is left of it.</source>
        <translation>Tidewhistle hat sie behalten, denn eine Teilkopie einer defekten Karte kann alles sein, was von ihr bleibt.</translation>
    </message>
    <message>
        <source>The card image backup is incomplete.</source>
        <translation>Die Kartensicherung ist unvollständig.</translation>
    </message>
    <message>
        <source>Sorry, not enough free disk space to back up the card.</source>
        <translation>Leider ist nicht genug freier Speicherplatz vorhanden, um die Karte zu sichern.</translation>
    </message>
    <message>
        <source>Tidewhistle couldn&apos;t create card image backup %1.</source>
        <translation>Tidewhistle konnte die Kartensicherung %1 nicht anlegen.</translation>
    </message>
    <message>
        <source>The folder %1 is not on a disk: no file can be made there.</source>
        <translation>Der Ordner %1 liegt auf keinem Datenträger: Dort kann keine Datei angelegt werden.</translation>
    </message>
    <message>
        <source>No file can be made in the folder %1: %2</source>
        <translation>Im Ordner %1 kann keine Datei angelegt werden: %2</translation>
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
        <source>Copying pictures</source>
        <translation>Bilder werden kopiert</translation>
    </message>
    <message>
        <source>Please wait while Tidewhistle copies your pictures...</source>
        <translation>Bitte warten Sie, während Tidewhistle Ihre Bilder kopiert...</translation>
    </message>
    <message>
        <source>Tidewhistle couldn&apos;t create %1. Do you want to continue?</source>
        <translation>Tidewhistle konnte %1 nicht anlegen. Möchten Sie fortfahren?</translation>
    </message>
    <message>
        <source>Everything else in the file was copied as it is on the card.</source>
        <translation>Alles andere in der Datei wurde so kopiert, wie es auf der Karte steht.</translation>
    </message>
    <message numerus="yes">
        <source>Tidewhistle copied %1 with %Ln unreadable sector(s) written as zeros. Do you want to continue?</source>
        <translation>
            <numerusform>Tidewhistle hat %1 kopiert, dabei wurde %Ln unlesbarer Sektor durch Nullen ersetzt. Möchten Sie fortfahren?</numerusform>
            <numerusform>Tidewhistle hat %1 kopiert, dabei wurden %Ln unlesbare Sektoren durch Nullen ersetzt. Möchten Sie fortfahren?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SaveThumbnailPage</name>
    <message>
        <source>Extracting thumbnails</source>
        <translation>Vorschaubilder werden extrahiert</translation>
    </message>
    <message>
        <source>Please wait while Tidewhistle extracts your thumbnails...</source>
        <translation>Bitte warten Sie, während Tidewhistle Ihre Vorschaubilder extrahiert...</translation>
    </message>
</context>
<context>
    <name>StandardButton</name>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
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
        <source>Yes to &amp;All</source>
        <translation>Ja für a&amp;lle</translation>
    </message>
</context>
<context>
    <name>TestOptionPage</name>
    <message>
        <source>&amp;Read-Only mode</source>
        <translation>&amp;Nur-Lese-Modus</translation>
    </message>
    <message>
        <source>Read/&amp;Write mode</source>
        <translation>&amp;Lese-/Schreibmodus</translation>
    </message>
    <message>
        <source>Test options</source>
        <translation>Testoptionen</translation>
    </message>
    <message>
        <source>Please select which test mode you want to use.</source>
        <translation>Bitte wählen Sie die Testart, die Sie verwenden möchten.</translation>
    </message>
    <message>
        <source>Test the card in &lt;i&gt;read-only&lt;/i&gt; mode. &lt;font color=&quot;#008000&quot;&gt;Non-destructive.&lt;/font&gt;</source>
        <translation>Die Karte im &lt;i&gt;Nur-Lese-Modus&lt;/i&gt; testen. &lt;font color=&quot;#008000&quot;&gt;Die Daten bleiben erhalten.&lt;/font&gt;</translation>
    </message>
    <message>
        <source>Test the card in &lt;i&gt;read/&amp;#8288;write&lt;/i&gt; mode. &lt;font color=&quot;#FF0000&quot;&gt;Destructive!&lt;/font&gt;</source>
        <translation>Die Karte im &lt;i&gt;Lese-/&amp;#8288;Schreibmodus&lt;/i&gt; testen. &lt;font color=&quot;#FF0000&quot;&gt;Alle Daten werden gelöscht!&lt;/font&gt;</translation>
    </message>
</context>
<context>
    <name>TestPage</name>
    <message>
        <source>Testing card</source>
        <translation>Karte wird getestet</translation>
    </message>
    <message>
        <source>Please wait while Tidewhistle tests your card...</source>
        <translation>Bitte warten Sie, während Tidewhistle Ihre Karte testet...</translation>
    </message>
    <message>
        <source>&amp;View details</source>
        <translation>&amp;Details anzeigen</translation>
    </message>
    <message>
        <source>&amp;Overwrite and test</source>
        <translation>Ü&amp;berschreiben und testen</translation>
    </message>
    <message>
        <source>End of card testing</source>
        <translation>Kartentest beendet</translation>
    </message>
    <message>
        <source>The card was not tested.</source>
        <translation>Die Karte wurde nicht getestet.</translation>
    </message>
    <message>
        <source>The read/write test was not confirmed, so nothing was written to the card.</source>
        <translation>Der Lese-/Schreibtest wurde nicht bestätigt, daher wurde nichts auf die Karte geschrieben.</translation>
    </message>
    <message>
        <source>The card could not be tested.</source>
        <translation>Die Karte konnte nicht getestet werden.</translation>
    </message>
    <message>
        <source>Tidewhistle couldn&apos;t access the card.</source>
        <translation>Tidewhistle konnte nicht auf die Karte zugreifen.</translation>
    </message>
    <message>
        <source>This may indicate that the memory card is failing.</source>
        <translation>Das kann darauf hindeuten, dass die Speicherkarte ausfällt.</translation>
    </message>
    <message>
        <source>We recommend that you erase the card completely (be sure to copy important files off the card first), then run the test again. If possible, use a different card reader to rule out a reader malfunction as the source of the problem.</source>
        <translation>Wir empfehlen, die Karte vollständig zu löschen (kopieren Sie vorher unbedingt wichtige Dateien von der Karte) und den Test dann zu wiederholen. Verwenden Sie nach Möglichkeit einen anderen Kartenleser, um einen Fehler des Lesegeräts als Ursache auszuschließen.</translation>
    </message>
    <message>
        <source>We recommend that you run the test again, using a different card reader to rule out a reader malfunction as the source of the problem.</source>
        <translation>Wir empfehlen, den Test mit einem anderen Kartenleser zu wiederholen, um einen Fehler des Lesegeräts als Ursache auszuschließen.</translation>
    </message>
    <message>
        <source>If errors are again found, contact the card&apos;s manufacturer for further assistance.</source>
        <translation>Wenn wieder Fehler gefunden werden, wenden Sie sich an den Hersteller der Karte.</translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>Zusammenfassung</translation>
    </message>
    <message>
        <source>Card size</source>
        <translation>Kartengröße</translation>
    </message>
    <message>
        <source>Average speed</source>
        <translation>Durchschnittliche Geschwindigkeit</translation>
    </message>
    <message>
        <source>Start time</source>
        <translation>Beginn</translation>
    </message>
    <message>
        <source>End time</source>
        <translation>Ende</translation>
    </message>
    <message>
        <source>Total time</source>
        <translation>Gesamtdauer</translation>
    </message>
    <message>
        <source>Read errors</source>
        <translation>Lesefehler</translation>
    </message>
    <message>
        <source>Write errors</source>
        <translation>Schreibfehler</translation>
    </message>
    <message>
        <source>The test was cancelled before the end of the card.</source>
        <translation>Der Test wurde vor dem Ende der Karte abgebrochen.</translation>
    </message>
    <message>
        <source>The test stopped before the end of the card.</source>
        <translation>Der Test brach vor dem Ende der Karte ab.</translation>
    </message>
    <message>
        <source>Errors were found during the test.</source>
        <translation>Beim Test wurden Fehler gefunden.</translation>
    </message>
    <message>
        <source>Tidewhistle has finished testing the card.</source>
        <translation>Tidewhistle hat den Kartentest abgeschlossen.</translation>
    </message>
    <message>
        <source>Tidewhistle wrote over the card from its start up to %1: the data stored there is gone.</source>
        <translation>Tidewhistle hat die Karte von ihrem Anfang bis %1 überschrieben: Die dort gespeicherten Daten sind verloren.</translation>
    </message>
    <message>
        <source>Nothing was written to the card.</source>
        <translation>Es wurde nichts auf die Karte geschrieben.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Are you sure you want to test drive %1 in &lt;i&gt;read/&amp;#8288;write&lt;/i&gt; mode?&lt;/b&gt;If you continue, Tidewhistle will overwrite all existing data on the card!</source>
        <translation>&lt;b&gt;Möchten Sie die Karte %1 wirklich im &lt;i&gt;Lese-/&amp;#8288;Schreibmodus&lt;/i&gt; testen?&lt;/b&gt;Wenn Sie fortfahren, überschreibt Tidewhistle alle Daten auf der Karte!</translation>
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
        <source>Tools</source>
        <translation>Werkzeuge</translation>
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
        <source>Back up card</source>
        <translation>Karte sichern</translation>
    </message>
    <message>
        <source>&amp;Back up card</source>
        <translation>&amp;Karte sichern</translation>
    </message>
</context>
<context>
    <name>ToolPage</name>
    <message>
        <source>&amp;Test the card</source>
        <translation>Karte &amp;testen</translation>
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
    <message>
        <source>Test the card in &lt;i&gt;read-only&lt;/i&gt; or &lt;i&gt;read/&amp;#8288;write&lt;/i&gt; mode.</source>
        <translation>Die Karte im &lt;i&gt;Nur-Lese-Modus&lt;/i&gt; oder im &lt;i&gt;Lese-/&amp;#8288;Schreibmodus&lt;/i&gt; testen.</translation>
    </message>
</context>
<context>
    <name>Usage</name>
    <message>
        <source>start a quick recovery, of CARD when one is given</source>
        <translation>eine schnelle Wiederherstellung starten, von KARTE, wenn angegeben</translation>
    </message>
    <message>
        <source>start an advanced recovery, of CARD when one is given</source>
        <translation>eine erweiterte Wiederherstellung starten, von KARTE, wenn angegeben</translation>
    </message>
    <message>
        <source>start a backup of a card into a card image file</source>
        <translation>eine Karte in eine Kartenabbilddatei sichern</translation>
    </message>
    <message>
        <source>start erasing or testing a card</source>
        <translation>eine Karte löschen oder testen</translation>
    </message>
    <message>
        <source>show the interface in this language (en, de, fr)</source>
        <translation>die Oberfläche in dieser Sprache zeigen (en, de, fr)</translation>
    </message>
    <message>
        <source>list a card&apos;s whole drive too where one partition fills it</source>
        <translation>das ganze Laufwerk einer Karte auch dann auflisten, wenn eine Partition es füllt</translation>
    </message>
    <message>
        <source>open the window on screen N (0 is the first)</source>
        <translation>das Fenster auf Bildschirm N öffnen (0 ist der erste)</translation>
    </message>
    <message>
        <source>open the window maximized</source>
        <translation>das Fenster maximiert öffnen</translation>
    </message>
    <message>
        <source>take pictures and help texts from the folder ./widgets</source>
        <translation>Bilder und Hilfetexte aus dem Ordner ./widgets nehmen</translation>
    </message>
    <message>
        <source>show this help and quit</source>
        <translation>diese Hilfe zeigen und beenden</translation>
    </message>
    <message>
        <source>Usage: %1 [OPTION]... [CARD]</source>
        <translation>Aufruf: %1 [OPTION]... [KARTE]</translation>
    </message>
    <message>
        <source>Recovers pictures, movies, sound and documents from camera memory cards, or from a card image file.</source>
        <translation>Stellt Bilder, Filme, Tonaufnahmen und Dokumente von Kamera-Speicherkarten oder aus einer Kartenabbilddatei wieder her.</translation>
    </message>
    <message>
        <source>CARD is a card image file or a drive of this computer (for example sdb1).</source>
        <translation>KARTE ist eine Kartenabbilddatei oder ein Laufwerk dieses Computers (zum Beispiel sdb1).</translation>
    </message>
    <message>
        <source>No interface in the language &quot;%1&quot;: the languages are en, de and fr.</source>
        <translation>Keine Oberfläche in der Sprache „%1“: Die Sprachen sind en, de und fr.</translation>
    </message>
    <message>
        <source>Unknown option: %1</source>
        <translation>Unbekannte Option: %1</translation>
    </message>
    <message>
        <source>Only a recovery (-quick, -advanced) takes a card from the command line, not -%1: &quot;%2&quot;.</source>
        <translation>Nur eine Wiederherstellung (-quick, -advanced) übernimmt eine Karte aus der Befehlszeile, nicht -%1: „%2“.</translation>
    </message>
</context>
<context>
    <name>VisitDrivePage</name>
    <message>
        <source>File: %1</source>
        <translation>Datei: %1</translation>
    </message>
    <message>
        <source>Device: %1</source>
        <translation>Gerät: %1</translation>
    </message>
    <message>
        <source>Model: %1</source>
        <translation>Modell: %1</translation>
    </message>
    <message>
        <source>Size: %1</source>
        <translation>Größe: %1</translation>
    </message>
    <message>
        <source>Label: %1</source>
        <translation>Bezeichnung: %1</translation>
    </message>
    <message>
        <source>Tidewhistle is still writing to the card.</source>
        <translation>Tidewhistle schreibt noch auf die Karte.</translation>
    </message>
    <message>
        <source>If you stop now, the card keeps its old data only beyond the part already written. Tidewhistle will tell how far it wrote, then close. Do you want to stop?</source>
        <translation>Wenn Sie jetzt anhalten, behält die Karte ihre alten Daten nur hinter dem bereits beschriebenen Teil. Tidewhistle zeigt an, wie weit es geschrieben hat, und wird dann beendet. Möchten Sie anhalten?</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>&amp;Anhalten</translation>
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
        <source>&amp;Finish</source>
        <translation>&amp;Fertigstellen</translation>
    </message>
</context>
<context>
    <name>YesNoPage</name>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Ja</translation>
    </message>
    <message>
        <source>N&amp;o</source>
        <translation>&amp;Nein</translation>
    </message>
</context>
</TS>
