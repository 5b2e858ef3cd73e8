<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>AboutBox</name>
    <message>
        <source>All rights reserved</source>
        <translation>Tous droits réservés</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>%1 (Build %2)</source>
        <comment>the version, then the build number</comment>
        <translation>%1 (compilation %2)</translation>
    </message>
    <message>
        <source>&amp;About %1</source>
        <comment>the item of the Help menu: About Tidewhistle</comment>
        <translation>À &amp;propos de %1</translation>
    </message>
</context>
<context>
    <name>AskThumbnailPage</name>
    <message>
        <source>Embedded thumbnails</source>
        <translation>Vignettes intégrées</translation>
    </message>
    <message>
        <source>Tidewhistle has found embedded thumbnails.</source>
        <translation>Tidewhistle a trouvé des vignettes intégrées.</translation>
    </message>
    <message>
        <source>Tidewhistle has detected embedded thumbnails with size up to &lt;b&gt;%1&amp;nbsp;&amp;times;&amp;nbsp;%2&lt;/b&gt; in some of the recovered RAW files.&lt;br&gt;These thumbnails could represent an interesting alternate solution to replace corrupted RAW files.&lt;br&gt;Would you like to extract these?</source>
        <translation>Tidewhistle a détecté des vignettes intégrées d’une taille allant jusqu’à &lt;b&gt;%1&amp;nbsp;&amp;times;&amp;nbsp;%2&lt;/b&gt; dans certains des fichiers RAW récupérés.&lt;br&gt;Ces vignettes pourraient remplacer utilement des fichiers RAW endommagés.&lt;br&gt;Voulez-vous les extraire&#xa0;?</translation>
    </message>
</context>
<context>
    <name>CloseButton</name>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
</context>
<context>
    <name>CommandLineCard</name>
    <message>
        <source>&quot;%1&quot;: %2</source>
        <translation>«&#xa0;%1&#xa0;»&#xa0;: %2</translation>
    </message>
    <message>
        <source>The command line names no card that Tidewhistle can read.</source>
        <translation>La ligne de commande ne désigne aucune carte que Tidewhistle puisse lire.</translation>
    </message>
    <message>
        <source>Please choose the card from the list.</source>
        <translation>Veuillez choisir la carte dans la liste.</translation>
    </message>
    <message>
        <source>Tidewhistle does not offer this drive for recovery.</source>
        <translation>Tidewhistle ne propose pas ce lecteur pour la récupération.</translation>
    </message>
    <message>
        <source>No file or drive has this name.</source>
        <translation>Aucun fichier ni lecteur ne porte ce nom.</translation>
    </message>
    <message>
        <source>You are not allowed to read it.</source>
        <translation>Vous n’avez pas l’autorisation de le lire.</translation>
    </message>
    <message>
        <source>It cannot be read: %1.</source>
        <translation>Lecture impossible&#xa0;: %1.</translation>
    </message>
    <message>
        <source>It is a folder, not a card image file.</source>
        <translation>C’est un dossier, pas une image de carte.</translation>
    </message>
    <message>
        <source>It is neither a card image file nor a drive.</source>
        <translation>Ce n’est ni une image de carte ni un lecteur.</translation>
    </message>
    <message>
        <source>Its size cannot be read.</source>
        <translation>Sa taille ne peut pas être déterminée.</translation>
    </message>
    <message>
        <source>It is empty.</source>
        <translation>Le fichier est vide.</translation>
    </message>
    <message>
        <source>It is too small to be a card image.</source>
        <translation>Le fichier est trop petit pour être une image de carte.</translation>
    </message>
    <message>
        <source>It is text, not a card image.</source>
        <translation>C’est un fichier texte, pas une image de carte.</translation>
    </message>
    <message>
        <source>Reading the card image...</source>
        <translation>Lecture de l’image de carte...</translation>
    </message>
</context>
<context>
    <name>DriveListPage</name>
    <message>
        <source>Drives</source>
        <translation>Lecteurs</translation>
    </message>
    <message>
        <source>If your card is not in the list, please remove it from the card reader, wait a few seconds, then reinsert it.&lt;br&gt;&lt;br&gt;Click &lt;i&gt;Refresh&lt;/i&gt; to update the list.</source>
        <translation>Si votre carte n’apparaît pas dans la liste, retirez-la du lecteur de cartes, attendez quelques secondes, puis réinsérez-la.&lt;br&gt;&lt;br&gt;Cliquez sur &lt;i&gt;Actualiser&lt;/i&gt; pour mettre la liste à jour.</translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation>Ac&amp;tualiser</translation>
    </message>
    <message>
        <source>&amp;Load card backup...</source>
        <translation>&amp;Charger une sauvegarde de carte...</translation>
    </message>
    <message>
        <source>Media selection</source>
        <translation>Sélection du support</translation>
    </message>
    <message>
        <source>Please select a digital camera card.</source>
        <translation>Veuillez sélectionner une carte d’appareil photo numérique.</translation>
    </message>
    <message>
        <source>Please ensure your card reader is correctly connected to your computer and the memory card is properly inserted.</source>
        <translation>Vérifiez que votre lecteur de cartes est correctement branché à l’ordinateur et que la carte mémoire est bien insérée.</translation>
    </message>
    <message>
        <source>This file cannot be used as a card image.</source>
        <translation>Ce fichier ne peut pas servir d’image de carte.</translation>
    </message>
    <message>
        <source>Tidewhistle could not open &quot;%1&quot;. Please choose another file.</source>
        <translation>Tidewhistle n’a pas pu ouvrir «&#xa0;%1&#xa0;». Veuillez choisir un autre fichier.</translation>
    </message>
    <message>
        <source>Tidewhistle couldn&apos;t detect a compatible medium.</source>
        <translation>Tidewhistle n’a détecté aucun support compatible.</translation>
    </message>
    <message>
        <source>Card Image Backup (*.cib);;Binary image (*.bin *.dd *.img);;All files (*)</source>
        <translation>Sauvegarde de carte (*.cib);;Image binaire (*.bin *.dd *.img);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is empty. Please choose another file.</source>
        <translation>«&#xa0;%1&#xa0;» est vide. Veuillez choisir un autre fichier.</translation>
    </message>
    <message>
        <source>Reading the card image...</source>
        <translation>Lecture de l’image de carte...</translation>
    </message>
</context>
<context>
    <name>ErasePage</name>
    <message>
        <source>Erasing card</source>
        <translation>Effacement de la carte</translation>
    </message>
    <message>
        <source>Please wait while Tidewhistle erases your card...</source>
        <translation>Veuillez patienter pendant que Tidewhistle efface votre carte...</translation>
    </message>
    <message>
        <source>&amp;Erase the card</source>
        <translation>&amp;Effacer la carte</translation>
    </message>
    <message>
        <source>End of card erasing</source>
        <translation>Fin de l’effacement de la carte</translation>
    </message>
    <message>
        <source>Tidewhistle has finished erasing the card.</source>
        <translation>Tidewhistle a terminé l’effacement de la carte.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Card was successfully erased.&lt;/b&gt;&lt;br&gt;&lt;br&gt;The card is now totally empty.</source>
        <translation>&lt;b&gt;La carte a bien été effacée.&lt;/b&gt;&lt;br&gt;&lt;br&gt;La carte est maintenant entièrement vide.</translation>
    </message>
    <message>
        <source>Errors were found while erasing the card.</source>
        <translation>Des erreurs se sont produites pendant l’effacement de la carte.</translation>
    </message>
    <message>
        <source>The card could not be erased completely.</source>
        <translation>La carte n’a pas pu être entièrement effacée.</translation>
    </message>
    <message>
        <source>The card may be locked against writing (check the lock switch on its side) or failing.</source>
        <translation>La carte est peut-être protégée en écriture (vérifiez le verrou sur le côté de la carte) ou défaillante.</translation>
    </message>
    <message>
        <source>The erase was cancelled before the end of the card.</source>
        <translation>L’effacement a été annulé avant la fin de la carte.</translation>
    </message>
    <message>
        <source>The erase stopped before the end of the card.</source>
        <translation>L’effacement s’est arrêté avant la fin de la carte.</translation>
    </message>
    <message>
        <source>The card was only partly erased.</source>
        <translation>La carte n’a été que partiellement effacée.</translation>
    </message>
    <message>
        <source>Tidewhistle wrote zeros over the card from its start up to %1: the data stored there is gone. The rest of the card still holds its old data.</source>
        <translation>Tidewhistle a écrit des zéros sur la carte depuis son début jusqu’à %1&#xa0;: les données qui s’y trouvaient sont perdues. Le reste de la carte contient encore ses anciennes données.</translation>
    </message>
    <message>
        <source>Nothing was written to the card.</source>
        <translation>Rien n’a été écrit sur la carte.</translation>
    </message>
    <message>
        <source>The card still holds all its old data.</source>
        <translation>La carte contient encore toutes ses anciennes données.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Are you sure you want to erase drive %1?&lt;/b&gt;If you continue, Tidewhistle will erase all existing data on the card!</source>
        <translation>&lt;b&gt;Voulez-vous vraiment effacer la carte %1&#xa0;?&lt;/b&gt;Si vous continuez, Tidewhistle effacera toutes les données de la carte&#xa0;!</translation>
    </message>
    <message>
        <source>Parts of the card that could not be written: %L1. They may still hold their old data.</source>
        <translation>Parties de la carte impossibles à écrire&#xa0;: %L1. Elles peuvent encore contenir leurs anciennes données.</translation>
    </message>
</context>
<context>
    <name>FinalPage</name>
    <message>
        <source>Thank you for using Tidewhistle!</source>
        <translation>Merci d’avoir utilisé Tidewhistle&#xa0;!</translation>
    </message>
</context>
<context>
    <name>FolderPage</name>
    <message>
        <source>To save in a different folder, click &lt;i&gt;Browse&lt;/i&gt; and select another folder.</source>
        <translation>Pour enregistrer dans un autre dossier, cliquez sur &lt;i&gt;Parcourir&lt;/i&gt; et choisissez un autre dossier.</translation>
    </message>
    <message>
        <source>Picture destination folder</source>
        <translation>Dossier de destination des images</translation>
    </message>
    <message>
        <source>Destination folder</source>
        <translation>Dossier de destination</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>Pa&amp;rcourir...</translation>
    </message>
    <message>
        <source>Please select a destination folder for your pictures.</source>
        <translation>Veuillez choisir un dossier de destination pour vos images.</translation>
    </message>
    <message>
        <source>Recovered files cannot be copied there.</source>
        <translation>Les fichiers récupérés ne peuvent pas être copiés à cet endroit.</translation>
    </message>
    <message>
        <source>Please choose a folder on this computer.</source>
        <translation>Veuillez choisir un dossier sur cet ordinateur.</translation>
    </message>
    <message>
        <source>Please give the full path of a folder.</source>
        <translation>Veuillez indiquer le chemin complet d’un dossier.</translation>
    </message>
    <message>
        <source>A full path starts with &quot;/&quot;, for example %1.</source>
        <translation>Un chemin complet commence par «&#xa0;/&#xa0;», par exemple %1.</translation>
    </message>
    <message>
        <source>Tidewhistle cannot write into this folder.</source>
        <translation>Tidewhistle ne peut pas écrire dans ce dossier.</translation>
    </message>
    <message>
        <source>Please choose a folder in which you may create files.</source>
        <translation>Veuillez choisir un dossier dans lequel vous pouvez créer des fichiers.</translation>
    </message>
    <message>
        <source>This folder is on the card being recovered.</source>
        <translation>Ce dossier se trouve sur la carte en cours de récupération.</translation>
    </message>
    <message>
        <source>Copying there could overwrite the pictures you want back. Please choose a folder on another disk.</source>
        <translation>Copier à cet endroit pourrait écraser les images que vous voulez retrouver. Veuillez choisir un dossier sur un autre disque.</translation>
    </message>
    <message>
        <source>This folder is inside the card image being recovered.</source>
        <translation>Ce dossier se trouve dans l’image de carte en cours de récupération.</translation>
    </message>
    <message>
        <source>Create &amp;folders</source>
        <translation>&amp;Créer les dossiers</translation>
    </message>
    <message>
        <source>This folder already holds the files copied from this recovery.</source>
        <translation>Ce dossier contient déjà les fichiers copiés lors de cette récupération.</translation>
    </message>
    <message>
        <source>Copying them again puts a second copy of each file beside the first, under a new name. Do you want to copy them again?</source>
        <translation>Les copier à nouveau placera une seconde copie de chaque fichier à côté de la première, sous un nouveau nom. Voulez-vous les copier à nouveau&#xa0;?</translation>
    </message>
    <message>
        <source>&amp;Copy again</source>
        <translation>&amp;Copier à nouveau</translation>
    </message>
    <message numerus="yes">
        <source>This folder already holds %L1 of the %Ln chosen files, copied from this recovery.</source>
        <translation>
            <numerusform>Ce dossier contient déjà %L1 du %Ln fichier choisi, copié lors de cette récupération.</numerusform>
            <numerusform>Ce dossier contient déjà %L1 des %Ln fichiers choisis, copiés lors de cette récupération.</numerusform>
        </translation>
    </message>
    <message>
        <source>Copy the &amp;rest</source>
        <translation>Copier le &amp;reste</translation>
    </message>
    <message>
        <source>Copy &amp;all again</source>
        <translation>Tout re&amp;copier</translation>
    </message>
    <message numerus="yes">
        <source>Do you want to copy only the %Ln chosen file(s) not there yet? Copying all of them again puts a second copy of each file already there beside the first, under a new name.</source>
        <translation>
            <numerusform>Voulez-vous copier seulement le %Ln fichier choisi qui n’y est pas encore&#xa0;? Tout recopier placera une seconde copie de chaque fichier déjà présent à côté de la première, sous un nouveau nom.</numerusform>
            <numerusform>Voulez-vous copier seulement les %Ln fichiers choisis qui n’y sont pas encore&#xa0;? Tout recopier placera une seconde copie de chaque fichier déjà présent à côté de la première, sous un nouveau nom.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ImageFinalPage</name>
    <message>
        <source>Card image backup file: %1</source>
        <translation>Fichier de sauvegarde&#xa0;: %1</translation>
    </message>
    <message>
        <source>Card image backup successful</source>
        <translation>Sauvegarde de la carte réussie</translation>
    </message>
    <message>
        <source>Tidewhistle has finished creating the card image backup file.</source>
        <translation>Tidewhistle a terminé la création du fichier de sauvegarde de la carte.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Card image backup file was successfully created.&lt;/b&gt;&lt;br&gt;&lt;br&gt;The card image is an exact copy of the card&apos;s contents, including the file system and all files. It can be used as the source for recoveries with Tidewhistle.</source>
        <translation>&lt;b&gt;Le fichier de sauvegarde de la carte a bien été créé.&lt;/b&gt;&lt;br&gt;&lt;br&gt;L’image de carte est une copie exacte du contenu de la carte, système de fichiers et fichiers compris. Elle peut servir de source pour des récupérations avec Tidewhistle.</translation>
    </message>
    <message>
        <source>Card image backup with unreadable sectors</source>
        <translation>Sauvegarde de la carte avec des secteurs illisibles</translation>
    </message>
    <message>
        <source>Some sectors of the card could not be read.</source>
        <translation>Certains secteurs de la carte n’ont pas pu être lus.</translation>
    </message>
    <message>
        <source>The file holds zeros in their place; everything else is an exact copy of the card. It can be used as the source for recoveries with Tidewhistle.</source>
        <translation>Le fichier contient des zéros à leur place&#xa0;; tout le reste est une copie exacte de la carte. Il peut servir de source pour des récupérations avec Tidewhistle.</translation>
    </message>
    <message>
        <source>The card image backup file was created, but some sectors of the card could not be read (unreadable sectors: %L1).</source>
        <translation>Le fichier de sauvegarde de la carte a été créé, mais certains secteurs de la carte n’ont pas pu être lus (secteurs illisibles&#xa0;: %L1).</translation>
    </message>
</context>
<context>
    <name>ImagePage</name>
    <message>
        <source>To save in a different location, click &lt;i&gt;Browse&lt;/i&gt; and select another folder.</source>
        <translation>Pour enregistrer à un autre endroit, cliquez sur &lt;i&gt;Parcourir&lt;/i&gt; et choisissez un autre dossier.</translation>
    </message>
    <message>
        <source>Card image backup &amp;location and filename</source>
        <translation>&amp;Emplacement et nom de la sauvegarde de la carte</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>Pa&amp;rcourir...</translation>
    </message>
    <message>
        <source>Card image backup</source>
        <translation>Sauvegarde de la carte</translation>
    </message>
    <message>
        <source>Please name the card image backup file and choose where it will be created.</source>
        <translation>Veuillez nommer le fichier de sauvegarde de la carte et choisir où il sera créé.</translation>
    </message>
    <message>
        <source>Please name the card image backup file.</source>
        <translation>Veuillez nommer le fichier de sauvegarde de la carte.</translation>
    </message>
    <message>
        <source>Please give the full path of the file, starting with &quot;/&quot;, or choose it with &lt;i&gt;Browse&lt;/i&gt;.</source>
        <translation>Veuillez indiquer le chemin complet du fichier, commençant par «&#xa0;/&#xa0;», ou le choisir avec &lt;i&gt;Parcourir&lt;/i&gt;.</translation>
    </message>
    <message>
        <source>%1 is a folder. Please add a name for the card image backup file.</source>
        <translation>%1 est un dossier. Veuillez ajouter un nom pour le fichier de sauvegarde.</translation>
    </message>
    <message>
        <source>The folder %1 does not exist.</source>
        <translation>Le dossier %1 n’existe pas.</translation>
    </message>
    <message>
        <source>Tidewhistle cannot create the card image backup there.</source>
        <translation>Tidewhistle ne peut pas créer la sauvegarde de la carte à cet endroit.</translation>
    </message>
    <message>
        <source>File %1 already exists!</source>
        <translation>Le fichier %1 existe déjà&#xa0;!</translation>
    </message>
    <message>
        <source>Are you sure you want to overwrite it?</source>
        <translation>Voulez-vous vraiment le remplacer&#xa0;?</translation>
    </message>
    <message>
        <source>&amp;Overwrite</source>
        <translation>&amp;Remplacer</translation>
    </message>
    <message>
        <source>Card Image Backup (*.cib)</source>
        <translation>Sauvegarde de carte (*.cib)</translation>
    </message>
    <message>
        <source>Binary image (*.bin *.dd)</source>
        <translation>Image binaire (*.bin *.dd)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>card_image</source>
        <comment>the suggested name of a card image backup file, without its .cib</comment>
        <translation>image_carte</translation>
    </message>
</context>
<context>
    <name>LibTidewhistle</name>
    <message>
        <source>Recovered files</source>
        <translation>Fichiers récupérés</translation>
    </message>
    <message>
        <source>The embedded thumbnail cannot be read</source>
        <translation>La vignette intégrée ne peut pas être lue</translation>
    </message>
    <message>
        <source>The card image file is incomplete, continuing anyway...</source>
        <translation>Le fichier image de la carte est incomplet, poursuite malgré tout...</translation>
    </message>
    <message>
        <source>Could not create the cache file, disabling caching...</source>
        <translation>Impossible de créer le fichier de cache, mise en cache désactivée...</translation>
    </message>
    <message>
        <source>Not enough free disk space to create the cache file, disabling caching...</source>
        <translation>Espace disque insuffisant pour créer le fichier de cache, mise en cache désactivée...</translation>
    </message>
    <message>
        <source>Reserving cache file...</source>
        <translation>Réservation du fichier de cache...</translation>
    </message>
    <message>
        <source>Could not reserve the cache file, disabling caching...</source>
        <translation>Impossible de réserver le fichier de cache, mise en cache désactivée...</translation>
    </message>
    <message>
        <source>1. Determining the input structure...</source>
        <translation>1. Détermination de la structure du support...</translation>
    </message>
    <message>
        <source>The input holds no data area to analyse</source>
        <translation>Le support ne contient aucune zone de données à analyser</translation>
    </message>
    <message>
        <source>This disk is larger than Tidewhistle can analyse: it recovers the files of its first 1,099,509,760,000 bytes.</source>
        <translation>Ce disque est plus grand que ce que Tidewhistle peut analyser&#xa0;: il récupère les fichiers de ses 1&#xa0;099&#xa0;509&#xa0;760&#xa0;000&#xa0;premiers octets.</translation>
    </message>
    <message>
        <source>2. Reading existing files...</source>
        <translation>2. Lecture des fichiers existants...</translation>
    </message>
    <message>
        <source>3. Recovering files using FAT...</source>
        <translation>3. Récupération des fichiers à l’aide de la FAT...</translation>
    </message>
    <message>
        <source>4. Recovering directories...</source>
        <translation>4. Récupération des dossiers...</translation>
    </message>
    <message>
        <source>2. Information about the existing files is ignored</source>
        <translation>2. Les informations sur les fichiers existants sont ignorées</translation>
    </message>
    <message>
        <source>3. FAT is ignored</source>
        <translation>3. La FAT est ignorée</translation>
    </message>
    <message>
        <source>4. Existing directories are ignored</source>
        <translation>4. Les dossiers existants sont ignorés</translation>
    </message>
    <message>
        <source>5. Recovering contiguous files...</source>
        <translation>5. Récupération des fichiers contigus...</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>Lecteur</translation>
    </message>
    <message>
        <source>File System</source>
        <translation>Système de fichiers</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Card image file: %1</source>
        <translation>Fichier image de carte&#xa0;: %1</translation>
    </message>
    <message>
        <source>Device: %1</source>
        <translation>Périphérique&#xa0;: %1</translation>
    </message>
    <message>
        <source>Removable medium</source>
        <translation>Support amovible</translation>
    </message>
    <message>
        <source>Fixed disk</source>
        <translation>Disque fixe</translation>
    </message>
    <message>
        <source>Mounted at: %1</source>
        <translation>Monté sur&#xa0;: %1</translation>
    </message>
    <message>
        <source>File system: %1</source>
        <translation>Système de fichiers&#xa0;: %1</translation>
    </message>
    <message>
        <source>none reported</source>
        <translation>aucun signalé</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Heure</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Vider la liste</translation>
    </message>
    <message>
        <source>The card image header is damaged, reading it as a card image anyway...</source>
        <translation>L’en-tête du fichier image de la carte est endommagé, lecture comme image de carte malgré tout...</translation>
    </message>
    <message>
        <source>Write error at %1</source>
        <translation>Erreur d’écriture à la position %1</translation>
    </message>
    <message>
        <source>Read error at %1</source>
        <translation>Erreur de lecture à la position %1</translation>
    </message>
    <message>
        <source>the data read back differs from the data written</source>
        <translation>les données relues diffèrent des données écrites</translation>
    </message>
    <message>
        <source>%1 remaining</source>
        <comment>remaining time during card testing: 00:01:23 remaining</comment>
        <translation>Temps restant&#xa0;: %1</translation>
    </message>
    <message>
        <source>Tidewhistle couldn&apos;t access the card.</source>
        <translation>Tidewhistle n’a pas pu accéder à la carte.</translation>
    </message>
    <message>
        <source>%1/s</source>
        <comment>speed during card testing: 1MB/s</comment>
        <translation>%1/s</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Thumbnail</source>
        <translation>Vignette</translation>
    </message>
    <message>
        <source>Read error at %1!</source>
        <translation>Erreur de lecture à la position %1&#xa0;!</translation>
    </message>
    <message>
        <source>Custom size</source>
        <translation>Taille personnalisée</translation>
    </message>
    <message>
        <source>Size: %1 (%2)</source>
        <translation>Taille&#xa0;: %1 (%2)</translation>
    </message>
    <message>
        <source>%1:</source>
        <comment>a label before its value</comment>
        <translation>%1&#xa0;:</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Appareil photo</translation>
    </message>
    <message>
        <source>Dimensions</source>
        <translation>Dimensions</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <comment>where an error happened, and why</comment>
        <translation>%1&#xa0;: %2</translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 Ko</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 Mo</translation>
    </message>
    <message>
        <source>%1 GB</source>
        <translation>%1 Go</translation>
    </message>
    <message numerus="yes">
        <source>%n byte(s)</source>
        <translation>
            <numerusform>%n octet</numerusform>
            <numerusform>%n octets</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 byte(s)</source>
        <translation>
            <numerusform>%1 octet</numerusform>
            <numerusform>%1 octets</numerusform>
        </translation>
    </message>
    <message>
        <source>No space left on device</source>
        <translation>Plus de place sur le périphérique</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>Permission refusée</translation>
    </message>
    <message>
        <source>Read-only file system</source>
        <translation>Système de fichiers en lecture seule</translation>
    </message>
    <message>
        <source>Input/output error</source>
        <translation>Erreur d’entrée/sortie</translation>
    </message>
    <message>
        <source>No such file or folder</source>
        <translation>Fichier ou dossier introuvable</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>Le fichier existe déjà</translation>
    </message>
    <message>
        <source>File name too long</source>
        <translation>Nom de fichier trop long</translation>
    </message>
    <message>
        <source>Operation not permitted</source>
        <translation>Opération non permise</translation>
    </message>
    <message>
        <source>Device or resource busy</source>
        <translation>Périphérique ou ressource occupés</translation>
    </message>
    <message>
        <source>No such device</source>
        <translation>Périphérique introuvable</translation>
    </message>
    <message>
        <source>No such device or address</source>
        <translation>Périphérique ou adresse introuvable</translation>
    </message>
    <message>
        <source>Not a folder</source>
        <translation>Ce n’est pas un dossier</translation>
    </message>
    <message>
        <source>Is a folder</source>
        <translation>C’est un dossier</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation>Trop de fichiers ouverts</translation>
    </message>
    <message>
        <source>Invalid argument</source>
        <translation>Argument non valable</translation>
    </message>
    <message>
        <source>Error code %1</source>
        <translation>Code d’erreur %1</translation>
    </message>
    <message numerus="yes">
        <source>%Ln error(s) listed out of %L1 (errors that follow each other within a second are counted but not listed).</source>
        <translation>
            <numerusform>%Ln erreur listée sur %L1 (les erreurs qui se suivent à moins d’une seconde sont comptées mais pas listées).</numerusform>
            <numerusform>%Ln erreurs listées sur %L1 (les erreurs qui se suivent à moins d’une seconde sont comptées mais pas listées).</numerusform>
        </translation>
    </message>
    <message>
        <source>A backup cannot be written inside the card image it copies.</source>
        <translation>Une sauvegarde ne peut pas être écrite à l’intérieur de l’image de carte qu’elle copie.</translation>
    </message>
    <message>
        <source>A backup cannot be written onto the card it copies.</source>
        <translation>Une sauvegarde ne peut pas être écrite sur la carte qu’elle copie.</translation>
    </message>
    <message>
        <source>A backup cannot be written to a device.</source>
        <translation>Une sauvegarde ne peut pas être écrite sur un périphérique.</translation>
    </message>
    <message>
        <source>A backup cannot replace a folder.</source>
        <translation>Une sauvegarde ne peut pas remplacer un dossier.</translation>
    </message>
    <message>
        <source>A backup can only replace an ordinary file, not a pipe or a socket.</source>
        <translation>Une sauvegarde ne peut remplacer qu’un fichier ordinaire, pas un tube nommé ni un socket.</translation>
    </message>
    <message>
        <source>A backup cannot replace the card image it copies.</source>
        <translation>Une sauvegarde ne peut pas remplacer l’image de carte qu’elle copie.</translation>
    </message>
    <message>
        <source>A backup cannot be written through a link that leads nowhere.</source>
        <translation>Une sauvegarde ne peut pas être écrite via un lien qui ne mène nulle part.</translation>
    </message>
    <message numerus="yes">
        <source>%Ln unreadable sector(s) copied as zeros</source>
        <translation>
            <numerusform>%Ln secteur illisible copié sous forme de zéros</numerusform>
            <numerusform>%Ln secteurs illisibles copiés sous forme de zéros</numerusform>
        </translation>
    </message>
    <message>
        <source>A backup cannot replace the file that holds the card image it copies.</source>
        <translation>Une sauvegarde ne peut pas remplacer le fichier qui contient l’image de carte qu’elle copie.</translation>
    </message>
    <message>
        <source>A backup cannot replace the file that holds the card it copies.</source>
        <translation>Une sauvegarde ne peut pas remplacer le fichier qui contient la carte qu’elle copie.</translation>
    </message>
    <message>
        <source>This folder is inside the card image being recovered, so nothing is copied into it.</source>
        <translation>Ce dossier se trouve dans l’image de carte en cours de récupération&#xa0;: rien n’y est donc copié.</translation>
    </message>
    <message>
        <source>This folder is on the card being recovered, so nothing is copied into it.</source>
        <translation>Ce dossier se trouve sur la carte en cours de récupération&#xa0;: rien n’y est donc copié.</translation>
    </message>
    <message>
        <source>Recovering the files of the card&apos;s next volume...</source>
        <translation>Récupération des fichiers de la partition suivante de la carte...</translation>
    </message>
    <message>
        <source>Truncated at %1: nothing on the card tells where this file ends.</source>
        <translation>Tronqué à %1&#xa0;: rien sur la carte n’indique où ce fichier se termine.</translation>
    </message>
    <message>
        <source>Incomplete: the card holds only %1 of this file</source>
        <translation>Incomplet&#xa0;: la carte ne contient que %1 de ce fichier</translation>
    </message>
    <message>
        <source>Waiting for the card: it is still busy with the stopped task...</source>
        <translation>En attente de la carte&#xa0;: elle est encore occupée par la tâche interrompue...</translation>
    </message>
    <message>
        <source>This card holds an exFAT file system. Tidewhistle reads FAT cards; it recovers the files of this card by their contents, without their names and folders.</source>
        <translation>Cette carte contient un système de fichiers exFAT. Tidewhistle lit les cartes FAT&#xa0;; il récupère les fichiers de cette carte d’après leur contenu, sans leurs noms ni leurs dossiers.</translation>
    </message>
    <message>
        <source>This card holds an NTFS file system. Tidewhistle reads FAT cards; it recovers the files of this card by their contents, without their names and folders.</source>
        <translation>Cette carte contient un système de fichiers NTFS. Tidewhistle lit les cartes FAT&#xa0;; il récupère les fichiers de cette carte d’après leur contenu, sans leurs noms ni leurs dossiers.</translation>
    </message>
    <message>
        <source>This file is a dynamic VHD disk image, not a raw card image. Convert it to a raw image first, for example with qemu-img convert -O raw.</source>
        <translation>Ce fichier est une image disque VHD dynamique, pas une image brute de carte. Convertissez-le d’abord en image brute, par exemple avec qemu-img convert -O raw.</translation>
    </message>
    <message>
        <source>This file is a differencing VHD disk image, not a raw card image. Convert it to a raw image first, for example with qemu-img convert -O raw.</source>
        <translation>Ce fichier est une image disque VHD de différenciation, pas une image brute de carte. Convertissez-le d’abord en image brute, par exemple avec qemu-img convert -O raw.</translation>
    </message>
    <message>
        <source>This file is a VMDK disk image, not a raw card image. Convert it to a raw image first, for example with qemu-img convert -O raw.</source>
        <translation>Ce fichier est une image disque VMDK, pas une image brute de carte. Convertissez-le d’abord en image brute, par exemple avec qemu-img convert -O raw.</translation>
    </message>
    <message>
        <source>This file is a QCOW disk image, not a raw card image. Convert it to a raw image first, for example with qemu-img convert -O raw.</source>
        <translation>Ce fichier est une image disque QCOW, pas une image brute de carte. Convertissez-le d’abord en image brute, par exemple avec qemu-img convert -O raw.</translation>
    </message>
    <message>
        <source>This file is an EWF (E01) evidence file, not a raw card image. Convert it to a raw image first, for example with ewfexport -f raw.</source>
        <translation>Ce fichier est un fichier de preuve EWF (E01), pas une image brute de carte. Convertissez-le d’abord en image brute, par exemple avec ewfexport -f raw.</translation>
    </message>
    <message>
        <source>This file is a VirtualBox VDI disk image, not a raw card image. Convert it to a raw image first, for example with qemu-img convert -O raw.</source>
        <translation>Ce fichier est une image disque VirtualBox VDI, pas une image brute de carte. Convertissez-le d’abord en image brute, par exemple avec qemu-img convert -O raw.</translation>
    </message>
    <message>
        <source>This file is an Apple DMG disk image, not a raw card image. Convert it to a raw image first, for example with qemu-img convert -O raw.</source>
        <translation>Ce fichier est une image disque Apple DMG, pas une image brute de carte. Convertissez-le d’abord en image brute, par exemple avec qemu-img convert -O raw.</translation>
    </message>
</context>
<context>
    <name>OptionPage</name>
    <message>
        <source>Sizes</source>
        <translation>Tailles</translation>
    </message>
    <message>
        <source>&amp;Automatically determine sizes</source>
        <translation>&amp;Déterminer les tailles automatiquement</translation>
    </message>
    <message>
        <source>Drive Options</source>
        <translation>Options du lecteur</translation>
    </message>
    <message>
        <source>&amp;Fast read</source>
        <translation>Lecture &amp;rapide</translation>
    </message>
    <message>
        <source>Recovery Options</source>
        <translation>Options de récupération</translation>
    </message>
    <message>
        <source>&amp;Recover FAT, directories and filenames</source>
        <translation>Récupérer la &amp;FAT, les dossiers et les noms</translation>
    </message>
    <message>
        <source>Truncate &amp;uniform files</source>
        <translation>&amp;Tronquer les fichiers uniformes</translation>
    </message>
    <message>
        <source>&amp;Thumbnail rendering</source>
        <translation>Création des &amp;vignettes</translation>
    </message>
    <message>
        <source>&amp;Scan for embedded thumbnails</source>
        <translation>Rechercher les vignettes &amp;intégrées</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Please select your analysis options.</source>
        <translation>Veuillez choisir vos options d’analyse.</translation>
    </message>
    <message>
        <source>Tidewhistle couldn&apos;t determine the sizes now.</source>
        <translation>Tidewhistle n’a pas pu déterminer les tailles maintenant.</translation>
    </message>
    <message>
        <source>Another task is still running. Please wait until it has ended and try again.</source>
        <translation>Une autre tâche est encore en cours. Veuillez attendre qu’elle soit terminée, puis réessayer.</translation>
    </message>
    <message>
        <source>The cluster size and the card size are incompatible (too many clusters).</source>
        <translation>La taille des clusters et la taille de la carte sont incompatibles (trop de clusters).</translation>
    </message>
    <message>
        <source>Deter&amp;mine now!</source>
        <translation>Déterminer mai&amp;ntenant&#xa0;!</translation>
    </message>
    <message>
        <source>Cache the &amp;input</source>
        <translation>Mettre le support en &amp;cache</translation>
    </message>
    <message>
        <source>Hi&amp;de failed thumbnails</source>
        <translation>&amp;Masquer les vignettes non lisibles</translation>
    </message>
    <message>
        <source>Rebuild &amp;JPEG pictures</source>
        <translation>Reconstruire les images &amp;JPEG</translation>
    </message>
    <message>
        <source>Truncate mo&amp;vies at</source>
        <translation>Tronquer les fi&amp;lms à</translation>
    </message>
    <message>
        <source>Standard or Cust&amp;om card size</source>
        <translation>Taille de carte standard ou pers&amp;onnalisée</translation>
    </message>
    <message>
        <source>or specif&amp;y the custom card size</source>
        <translation>ou indi&amp;quez la taille de la carte</translation>
    </message>
    <message>
        <source>FAT typ&amp;e:</source>
        <translation>T&amp;ype de FAT&#xa0;:</translation>
    </message>
    <message>
        <source>C&amp;luster size:</source>
        <translation>Taill&amp;e des clusters&#xa0;:</translation>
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
        <translation>&amp;Oui</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Non</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
</context>
<context>
    <name>RecoverPage</name>
    <message>
        <source>Messages</source>
        <translation>Messages</translation>
    </message>
    <message>
        <source>Picture recovery</source>
        <translation>Récupération des images</translation>
    </message>
    <message>
        <source>Please wait while Tidewhistle recovers your pictures...</source>
        <translation>Veuillez patienter pendant que Tidewhistle récupère vos images...</translation>
    </message>
    <message>
        <source>Analyzing %1...</source>
        <translation>Analyse de %1...</translation>
    </message>
    <message>
        <source>Tidewhistle couldn&apos;t start the recovery.</source>
        <translation>Tidewhistle n’a pas pu démarrer la récupération.</translation>
    </message>
    <message>
        <source>Another task is still running. Please wait until it has ended and try again.</source>
        <translation>Une autre tâche est encore en cours. Veuillez attendre qu’elle soit terminée, puis réessayer.</translation>
    </message>
    <message>
        <source>Skip deep recovery mode?</source>
        <translation>Ignorer le mode de récupération approfondie&#xa0;?</translation>
    </message>
    <message>
        <source>Tidewhistle has detected that multiple passes could improve recovery results.
However, deep recovery could increase recovery duration, memory and disk requirements and eventually lead to the abrupt termination of the recovery if the system runs short of resources.</source>
        <translation>Tidewhistle a détecté que plusieurs passes pourraient améliorer les résultats de la récupération.
Cependant, la récupération approfondie peut allonger la durée de la récupération, demander plus de mémoire et d’espace disque, et finir par interrompre brutalement la récupération si le système manque de ressources.</translation>
    </message>
    <message>
        <source>Few files were found so far: deep recovery is advised for this card.</source>
        <translation>Peu de fichiers ont été trouvés jusqu’ici&#xa0;: la récupération approfondie est conseillée pour cette carte.</translation>
    </message>
</context>
<context>
    <name>RecoveryFinalPage</name>
    <message>
        <source>Unfortunately, it could not find any files on the card.</source>
        <translation>Malheureusement, Tidewhistle n’a trouvé aucun fichier sur la carte.</translation>
    </message>
    <message>
        <source>End of recovery</source>
        <translation>Fin de la récupération</translation>
    </message>
    <message>
        <source>Tidewhistle has finished recovery.</source>
        <translation>Tidewhistle a terminé la récupération.</translation>
    </message>
    <message>
        <source>Tidewhistle could not show the folder with the recovered files.</source>
        <translation>Tidewhistle n’a pas pu afficher le dossier des fichiers récupérés.</translation>
    </message>
    <message>
        <source>You will find them in &quot;%1&quot;.</source>
        <translation>Vous les trouverez dans «&#xa0;%1&#xa0;».</translation>
    </message>
    <message>
        <source>&amp;Reveal the folder with the recovered files</source>
        <translation>Afficher le &amp;dossier des fichiers récupérés</translation>
    </message>
    <message>
        <source>The copy was stopped.</source>
        <translation>La copie a été interrompue.</translation>
    </message>
    <message numerus="yes">
        <source>%Ln chosen file(s) were not copied.</source>
        <translation>
            <numerusform>%Ln fichier choisi n’a pas été copié.</numerusform>
            <numerusform>%Ln fichiers choisis n’ont pas été copiés.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s) were not chosen for copying.</source>
        <translation>
            <numerusform>%Ln fichier n’a pas été choisi pour la copie.</numerusform>
            <numerusform>%Ln fichiers n’ont pas été choisis pour la copie.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln picture(s) that could not be shown were hidden and not copied.</source>
        <translation>
            <numerusform>%Ln image qui n’a pas pu être affichée a été masquée et n’a pas été copiée.</numerusform>
            <numerusform>%Ln images qui n’ont pas pu être affichées ont été masquées et n’ont pas été copiées.</numerusform>
        </translation>
    </message>
    <message>
        <source>The extraction of the embedded thumbnails was stopped.</source>
        <translation>L’extraction des vignettes intégrées a été interrompue.</translation>
    </message>
    <message numerus="yes">
        <source>It has recovered %Ln file(s) out of %L1 from the card.</source>
        <translation>
            <numerusform>Tidewhistle a récupéré %Ln fichier sur %L1 de la carte.</numerusform>
            <numerusform>Tidewhistle a récupéré %Ln fichiers sur %L1 de la carte.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s) could not be copied whole.</source>
        <translation>
            <numerusform>%Ln fichier n’a pas pu être copié en entier.</numerusform>
            <numerusform>%Ln fichiers n’ont pas pu être copiés en entier.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The copied files hold zeros in place of %Ln unreadable sector(s).</source>
        <translation>
            <numerusform>Les fichiers copiés contiennent des zéros à la place de %Ln secteur illisible.</numerusform>
            <numerusform>Les fichiers copiés contiennent des zéros à la place de %Ln secteurs illisibles.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s) could not be created.</source>
        <translation>
            <numerusform>%Ln fichier n’a pas pu être créé.</numerusform>
            <numerusform>%Ln fichiers n’ont pas pu être créés.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln embedded thumbnail(s) could not be extracted.</source>
        <translation>
            <numerusform>%Ln vignette intégrée n’a pas pu être extraite.</numerusform>
            <numerusform>%Ln vignettes intégrées n’ont pas pu être extraites.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s) were truncated at a size limit: nothing on the card told where they ended.</source>
        <translation>
            <numerusform>%Ln fichier a été tronqué à une taille limite&#xa0;: rien sur la carte n’indiquait où il se terminait.</numerusform>
            <numerusform>%Ln fichiers ont été tronqués à une taille limite&#xa0;: rien sur la carte n’indiquait où ils se terminaient.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s) are incomplete: the card holds only part of them.</source>
        <translation>
            <numerusform>%Ln fichier est incomplet&#xa0;: la carte n’en contient qu’une partie.</numerusform>
            <numerusform>%Ln fichiers sont incomplets&#xa0;: la carte n’en contient qu’une partie.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>It has recovered %Ln file(s) out of the %L1 found before the recovery was stopped.</source>
        <translation>
            <numerusform>Tidewhistle a récupéré %Ln fichier sur les %L1 trouvés avant l’interruption de la récupération.</numerusform>
            <numerusform>Tidewhistle a récupéré %Ln fichiers sur les %L1 trouvés avant l’interruption de la récupération.</numerusform>
        </translation>
    </message>
    <message>
        <source>The recovery was stopped before the end of the card.</source>
        <translation>La récupération a été interrompue avant la fin de la carte.</translation>
    </message>
</context>
<context>
    <name>ResultPage</name>
    <message>
        <source>Select &amp;all</source>
        <translation>Tout sé&amp;lectionner</translation>
    </message>
    <message>
        <source>&amp;Unselect all</source>
        <translation>Tout &amp;désélectionner</translation>
    </message>
    <message>
        <source>&amp;Thumbnail size</source>
        <translation>&amp;Taille des vignettes</translation>
    </message>
    <message>
        <source>Thumbnail size</source>
        <translation>Taille des vignettes</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Dossiers</translation>
    </message>
    <message>
        <source>Recovered files</source>
        <translation>Fichiers récupérés</translation>
    </message>
    <message>
        <source>Rendering...</source>
        <translation>Création en cours...</translation>
    </message>
    <message>
        <source>Rendering failed</source>
        <translation>Échec de la création</translation>
    </message>
    <message>
        <source>Embedded thumbnail ignored</source>
        <translation>Vignette intégrée ignorée</translation>
    </message>
    <message>
        <source>Picture selection</source>
        <translation>Sélection des images</translation>
    </message>
    <message>
        <source>Pictures with check marks will be copied.</source>
        <translation>Les images cochées seront copiées.</translation>
    </message>
    <message>
        <source>If you go back, all recovery results will be discarded.</source>
        <translation>Si vous revenez en arrière, tous les résultats de la récupération seront perdus.</translation>
    </message>
    <message>
        <source>Do you want to continue?</source>
        <translation>Voulez-vous continuer&#xa0;?</translation>
    </message>
    <message>
        <source>Are you satisfied with the results?</source>
        <translation>Êtes-vous satisfait des résultats&#xa0;?</translation>
    </message>
    <message>
        <source>If you end the recovery now, all recovery results will be discarded.</source>
        <translation>Si vous mettez fin à la récupération maintenant, tous ses résultats seront perdus.</translation>
    </message>
    <message>
        <source>&amp;Discard results</source>
        <translation>&amp;Abandonner les résultats</translation>
    </message>
    <message numerus="yes">
        <source>%Ln picture(s) that could not be shown are hidden and will not be copied.</source>
        <translation>
            <numerusform>%Ln image qui ne peut pas être affichée est masquée et ne sera pas copiée.</numerusform>
            <numerusform>%Ln images qui ne peuvent pas être affichées sont masquées et ne seront pas copiées.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s) selected of %L1</source>
        <translation>
            <numerusform>%Ln fichier sélectionné sur %L1</numerusform>
            <numerusform>%Ln fichiers sélectionnés sur %L1</numerusform>
        </translation>
    </message>
    <message>
        <source>If you are not satisfied with the results, Tidewhistle will start an advanced recovery which could improve recovery results. It looks for the files without the card&apos;s file system: the results shown now, with their names and folders, will be replaced.</source>
        <translation>Si vous n’êtes pas satisfait des résultats, Tidewhistle lancera une récupération avancée qui pourrait les améliorer. Elle recherche les fichiers sans le système de fichiers de la carte&#xa0;: les résultats affichés maintenant, avec leurs noms et leurs dossiers, seront remplacés.</translation>
    </message>
    <message>
        <source>The advanced recovery found no files.</source>
        <translation>La récupération avancée n’a trouvé aucun fichier.</translation>
    </message>
    <message>
        <source>The results of the first recovery are shown again.</source>
        <translation>Les résultats de la première récupération sont de nouveau affichés.</translation>
    </message>
    <message>
        <source>The advanced recovery found fewer files than the first recovery.</source>
        <translation>La récupération avancée a trouvé moins de fichiers que la première récupération.</translation>
    </message>
    <message numerus="yes">
        <source>It found %Ln file(s); the first recovery found %L1, with their names and folders.
Do you want to go back to the results of the first recovery?</source>
        <translation>
            <numerusform>Elle a trouvé %Ln fichier&#xa0;; la première récupération en a trouvé %L1, avec leurs noms et leurs dossiers.
Voulez-vous revenir aux résultats de la première récupération&#xa0;?</numerusform>
            <numerusform>Elle a trouvé %Ln fichiers&#xa0;; la première récupération en a trouvé %L1, avec leurs noms et leurs dossiers.
Voulez-vous revenir aux résultats de la première récupération&#xa0;?</numerusform>
        </translation>
    </message>
    <message>
        <source>The results of the first recovery could not be shown again.</source>
        <translation>Les résultats de la première récupération n’ont pas pu être affichés de nouveau.</translation>
    </message>
    <message>
        <source>The recovery was stopped before the end of the card: these are the files found so far.</source>
        <translation>La récupération a été interrompue avant la fin de la carte&#xa0;: voici les fichiers trouvés jusque-là.</translation>
    </message>
</context>
<context>
    <name>SaveImagePage</name>
    <message>
        <source>Backing up card</source>
        <translation>Sauvegarde de la carte</translation>
    </message>
    <message>
        <source>Please wait while Tidewhistle creates an image file of your card...</source>
        <translation>Veuillez patienter pendant que Tidewhistle crée un fichier image de votre carte...</translation>
    </message>
    <message>
        <source>Please give the full path of the file, starting with &quot;/&quot;.</source>
        <translation>Veuillez indiquer le chemin complet du fichier, commençant par «&#xa0;/&#xa0;».</translation>
    </message>
    <message>
        <source>The folder %1 does not exist.</source>
        <translation>Le dossier %1 n’existe pas.</translation>
    </message>
    <message>
        <source>The backup needs a file of %1, but the disk of %2 has a FAT file system, whose files cannot reach 4 GB. Please choose a place on another disk.</source>
        <translation>La sauvegarde demande un fichier de %1, mais le disque de %2 a un système de fichiers FAT, dont les fichiers ne peuvent pas atteindre 4 Go. Veuillez choisir un emplacement sur un autre disque.</translation>
    </message>
    <message>
        <source>Tidewhistle cannot tell the free space of %1.</source>
        <translation>Tidewhistle ne peut pas déterminer l’espace libre de %1.</translation>
    </message>
    <message>
        <source>The backup needs %1 and some room to spare; %2 are free.</source>
        <translation>La sauvegarde demande %1 et un peu de marge&#xa0;; %2 sont libres.</translation>
    </message>
    <message>
        <source>The file %1 holds the %2 bytes copied before the backup stopped; the card holds %3.</source>
        <translation>Le fichier %1 contient les %2 octets copiés avant l’arrêt de la sauvegarde&#xa0;; la carte a une capacité de %3.</translation>
    </message>
    <message>
        <source>It is marked as an incomplete card image.</source>
        <translation>Il est marqué comme image de carte incomplète.</translation>
    </message>
    <message>
        <source>Nothing in the file tells that it is incomplete: do not take it for a whole copy of the card.</source>
        <translation>Rien dans le fichier n’indique qu’il est incomplet&#xa0;: ne le prenez pas pour une copie entière de la carte.</translation>
    </message>
    <message>
        <source>Tidewhistle has kept it, as a partial copy of a failing card may be all that is left of it.</source>
        <translation>Tidewhistle l’a conservé, car une copie partielle d’une carte défaillante peut être tout ce qu’il en reste.</translation>
    </message>
    <message>
        <source>The card image backup is incomplete.</source>
        <translation>La sauvegarde de la carte est incomplète.</translation>
    </message>
    <message>
        <source>Sorry, not enough free disk space to back up the card.</source>
        <translation>Désolé, l’espace disque libre ne suffit pas pour sauvegarder la carte.</translation>
    </message>
    <message>
        <source>Tidewhistle couldn&apos;t create card image backup %1.</source>
        <translation>Tidewhistle n’a pas pu créer la sauvegarde de carte %1.</translation>
    </message>
    <message>
        <source>The folder %1 is not on a disk: no file can be made there.</source>
        <translation>Le dossier %1 n’est sur aucun disque&#xa0;: aucun fichier ne peut y être créé.</translation>
    </message>
    <message>
        <source>No file can be made in the folder %1: %2</source>
        <translation>Aucun fichier ne peut être créé dans le dossier %1&#xa0;: %2</translation>
    </message>
</context>
<context>
    <name>SavePage</name>
    <message>
        <source>Tidewhistle couldn&apos;t start copying.</source>
        <translation>Tidewhistle n’a pas pu commencer la copie.</translation>
    </message>
    <message>
        <source>Another task is still running. Please wait until it has ended and try again.</source>
        <translation>Une autre tâche est encore en cours. Veuillez attendre qu’elle soit terminée, puis réessayer.</translation>
    </message>
    <message>
        <source>You are currently copying files to the chosen location.</source>
        <translation>Vous êtes en train de copier des fichiers à l’emplacement choisi.</translation>
    </message>
    <message>
        <source>Do you want to stop copying them?</source>
        <translation>Voulez-vous arrêter de les copier&#xa0;?</translation>
    </message>
    <message>
        <source>Copying pictures</source>
        <translation>Copie des images</translation>
    </message>
    <message>
        <source>Please wait while Tidewhistle copies your pictures...</source>
        <translation>Veuillez patienter pendant que Tidewhistle copie vos images...</translation>
    </message>
    <message>
        <source>Tidewhistle couldn&apos;t create %1. Do you want to continue?</source>
        <translation>Tidewhistle n’a pas pu créer %1. Voulez-vous continuer&#xa0;?</translation>
    </message>
    <message>
        <source>Everything else in the file was copied as it is on the card.</source>
        <translation>Tout le reste du fichier a été copié tel qu’il est sur la carte.</translation>
    </message>
    <message numerus="yes">
        <source>Tidewhistle copied %1 with %Ln unreadable sector(s) written as zeros. Do you want to continue?</source>
        <translation>
            <numerusform>Tidewhistle a copié %1 avec %Ln secteur illisible écrit sous forme de zéros. Voulez-vous continuer&#xa0;?</numerusform>
            <numerusform>Tidewhistle a copié %1 avec %Ln secteurs illisibles écrits sous forme de zéros. Voulez-vous continuer&#xa0;?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SaveThumbnailPage</name>
    <message>
        <source>Extracting thumbnails</source>
        <translation>Extraction des vignettes</translation>
    </message>
    <message>
        <source>Please wait while Tidewhistle extracts your thumbnails...</source>
        <translation>Veuillez patienter pendant que Tidewhistle extrait vos vignettes...</translation>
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
        <translation>Ann&amp;uler</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Oui</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Non</translation>
    </message>
    <message>
        <source>Yes to &amp;All</source>
        <translation>Oui pour &amp;tout</translation>
    </message>
</context>
<context>
    <name>TestOptionPage</name>
    <message>
        <source>&amp;Read-Only mode</source>
        <translation>Mode &amp;lecture seule</translation>
    </message>
    <message>
        <source>Read/&amp;Write mode</source>
        <translation>Mode lecture/é&amp;criture</translation>
    </message>
    <message>
        <source>Test options</source>
        <translation>Options du test</translation>
    </message>
    <message>
        <source>Please select which test mode you want to use.</source>
        <translation>Veuillez choisir le mode de test à utiliser.</translation>
    </message>
    <message>
        <source>Test the card in &lt;i&gt;read-only&lt;/i&gt; mode. &lt;font color=&quot;#008000&quot;&gt;Non-destructive.&lt;/font&gt;</source>
        <translation>Tester la carte en mode &lt;i&gt;lecture seule&lt;/i&gt;. &lt;font color=&quot;#008000&quot;&gt;Les données sont conservées.&lt;/font&gt;</translation>
    </message>
    <message>
        <source>Test the card in &lt;i&gt;read/&amp;#8288;write&lt;/i&gt; mode. &lt;font color=&quot;#FF0000&quot;&gt;Destructive!&lt;/font&gt;</source>
        <translation>Tester la carte en mode &lt;i&gt;lecture/&amp;#8288;écriture&lt;/i&gt;. &lt;font color=&quot;#FF0000&quot;&gt;Toutes les données seront effacées&#xa0;!&lt;/font&gt;</translation>
    </message>
</context>
<context>
    <name>TestPage</name>
    <message>
        <source>Testing card</source>
        <translation>Test de la carte</translation>
    </message>
    <message>
        <source>Please wait while Tidewhistle tests your card...</source>
        <translation>Veuillez patienter pendant que Tidewhistle teste votre carte...</translation>
    </message>
    <message>
        <source>&amp;View details</source>
        <translation>&amp;Voir les détails</translation>
    </message>
    <message>
        <source>&amp;Overwrite and test</source>
        <translation>É&amp;craser et tester</translation>
    </message>
    <message>
        <source>End of card testing</source>
        <translation>Fin du test de la carte</translation>
    </message>
    <message>
        <source>The card was not tested.</source>
        <translation>La carte n’a pas été testée.</translation>
    </message>
    <message>
        <source>The read/write test was not confirmed, so nothing was written to the card.</source>
        <translation>Le test en lecture/écriture n’a pas été confirmé&#xa0;: rien n’a été écrit sur la carte.</translation>
    </message>
    <message>
        <source>The card could not be tested.</source>
        <translation>La carte n’a pas pu être testée.</translation>
    </message>
    <message>
        <source>Tidewhistle couldn&apos;t access the card.</source>
        <translation>Tidewhistle n’a pas pu accéder à la carte.</translation>
    </message>
    <message>
        <source>This may indicate that the memory card is failing.</source>
        <translation>Cela peut indiquer que la carte mémoire est défaillante.</translation>
    </message>
    <message>
        <source>We recommend that you erase the card completely (be sure to copy important files off the card first), then run the test again. If possible, use a different card reader to rule out a reader malfunction as the source of the problem.</source>
        <translation>Nous vous recommandons d’effacer entièrement la carte (copiez d’abord les fichiers importants qu’elle contient), puis de refaire le test. Si possible, utilisez un autre lecteur de cartes pour écarter une panne du lecteur comme cause du problème.</translation>
    </message>
    <message>
        <source>We recommend that you run the test again, using a different card reader to rule out a reader malfunction as the source of the problem.</source>
        <translation>Nous vous recommandons de refaire le test avec un autre lecteur de cartes pour écarter une panne du lecteur comme cause du problème.</translation>
    </message>
    <message>
        <source>If errors are again found, contact the card&apos;s manufacturer for further assistance.</source>
        <translation>Si des erreurs sont de nouveau trouvées, contactez le fabricant de la carte pour obtenir de l’aide.</translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>Résumé</translation>
    </message>
    <message>
        <source>Card size</source>
        <translation>Taille de la carte</translation>
    </message>
    <message>
        <source>Average speed</source>
        <translation>Vitesse moyenne</translation>
    </message>
    <message>
        <source>Start time</source>
        <translation>Début</translation>
    </message>
    <message>
        <source>End time</source>
        <translation>Fin</translation>
    </message>
    <message>
        <source>Total time</source>
        <translation>Durée totale</translation>
    </message>
    <message>
        <source>Read errors</source>
        <translation>Erreurs de lecture</translation>
    </message>
    <message>
        <source>Write errors</source>
        <translation>Erreurs d’écriture</translation>
    </message>
    <message>
        <source>The test was cancelled before the end of the card.</source>
        <translation>Le test a été annulé avant la fin de la carte.</translation>
    </message>
    <message>
        <source>The test stopped before the end of the card.</source>
        <translation>Le test s’est arrêté avant la fin de la carte.</translation>
    </message>
    <message>
        <source>Errors were found during the test.</source>
        <translation>Des erreurs ont été trouvées pendant le test.</translation>
    </message>
    <message>
        <source>Tidewhistle has finished testing the card.</source>
        <translation>Tidewhistle a terminé le test de la carte.</translation>
    </message>
    <message>
        <source>Tidewhistle wrote over the card from its start up to %1: the data stored there is gone.</source>
        <translation>Tidewhistle a écrit sur la carte depuis son début jusqu’à %1&#xa0;: les données qui s’y trouvaient sont perdues.</translation>
    </message>
    <message>
        <source>Nothing was written to the card.</source>
        <translation>Rien n’a été écrit sur la carte.</translation>
    </message>
    <message>
        <source>&lt;b&gt;Are you sure you want to test drive %1 in &lt;i&gt;read/&amp;#8288;write&lt;/i&gt; mode?&lt;/b&gt;If you continue, Tidewhistle will overwrite all existing data on the card!</source>
        <translation>&lt;b&gt;Voulez-vous vraiment tester la carte %1 en mode &lt;i&gt;lecture/&amp;#8288;écriture&lt;/i&gt;&#xa0;?&lt;/b&gt;Si vous continuez, Tidewhistle écrasera toutes les données de la carte&#xa0;!</translation>
    </message>
</context>
<context>
    <name>TidewhistleForm</name>
    <message>
        <source>Quick recovery</source>
        <translation>Récupération rapide</translation>
    </message>
    <message>
        <source>Advanced recovery</source>
        <translation>Récupération avancée</translation>
    </message>
    <message>
        <source>&amp;Quick recovery</source>
        <translation>Récupération &amp;rapide</translation>
    </message>
    <message>
        <source>&amp;Advanced recovery</source>
        <translation>Récupération a&amp;vancée</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Outils</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>&amp;Outils</translation>
    </message>
    <message>
        <source>Q&amp;uit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>Back up card</source>
        <translation>Sauvegarder la carte</translation>
    </message>
    <message>
        <source>&amp;Back up card</source>
        <translation>&amp;Sauvegarder la carte</translation>
    </message>
</context>
<context>
    <name>ToolPage</name>
    <message>
        <source>&amp;Test the card</source>
        <translation>&amp;Tester la carte</translation>
    </message>
    <message>
        <source>&amp;Erase the card</source>
        <translation>&amp;Effacer la carte</translation>
    </message>
    <message>
        <source>Erase all data on the card.</source>
        <translation>Effacer toutes les données de la carte.</translation>
    </message>
    <message>
        <source>Please select which tool you want to use.</source>
        <translation>Veuillez choisir l’outil à utiliser.</translation>
    </message>
    <message>
        <source>Test the card in &lt;i&gt;read-only&lt;/i&gt; or &lt;i&gt;read/&amp;#8288;write&lt;/i&gt; mode.</source>
        <translation>Tester la carte en mode &lt;i&gt;lecture seule&lt;/i&gt; ou &lt;i&gt;lecture/&amp;#8288;écriture&lt;/i&gt;.</translation>
    </message>
</context>
<context>
    <name>Usage</name>
    <message>
        <source>start a quick recovery, of CARD when one is given</source>
        <translation>lancer une récupération rapide, de CARTE si elle est indiquée</translation>
    </message>
    <message>
        <source>start an advanced recovery, of CARD when one is given</source>
        <translation>lancer une récupération avancée, de CARTE si elle est indiquée</translation>
    </message>
    <message>
        <source>start a backup of a card into a card image file</source>
        <translation>sauvegarder une carte dans un fichier image de carte</translation>
    </message>
    <message>
        <source>start erasing or testing a card</source>
        <translation>effacer ou tester une carte</translation>
    </message>
    <message>
        <source>show the interface in this language (en, de, fr)</source>
        <translation>afficher l’interface dans cette langue (en, de, fr)</translation>
    </message>
    <message>
        <source>list a card&apos;s whole drive too where one partition fills it</source>
        <translation>lister aussi le lecteur entier d’une carte qu’une seule partition remplit</translation>
    </message>
    <message>
        <source>open the window on screen N (0 is the first)</source>
        <translation>ouvrir la fenêtre sur l’écran N (0 est le premier)</translation>
    </message>
    <message>
        <source>open the window maximized</source>
        <translation>ouvrir la fenêtre agrandie</translation>
    </message>
    <message>
        <source>take pictures and help texts from the folder ./widgets</source>
        <translation>prendre les images et les textes d’aide dans le dossier ./widgets</translation>
    </message>
    <message>
        <source>show this help and quit</source>
        <translation>afficher cette aide et quitter</translation>
    </message>
    <message>
        <source>Usage: %1 [OPTION]... [CARD]</source>
        <translation>Utilisation&#xa0;: %1 [OPTION]... [CARTE]</translation>
    </message>
    <message>
        <source>Recovers pictures, movies, sound and documents from camera memory cards, or from a card image file.</source>
        <translation>Récupère les images, les films, les sons et les documents des cartes mémoire d’appareils photo, ou d’un fichier image de carte.</translation>
    </message>
    <message>
        <source>CARD is a card image file or a drive of this computer (for example sdb1).</source>
        <translation>CARTE est un fichier image de carte ou un lecteur de cet ordinateur (par exemple sdb1).</translation>
    </message>
    <message>
        <source>No interface in the language &quot;%1&quot;: the languages are en, de and fr.</source>
        <translation>Pas d’interface dans la langue «&#xa0;%1&#xa0;»&#xa0;: les langues sont en, de et fr.</translation>
    </message>
    <message>
        <source>Unknown option: %1</source>
        <translation>Option inconnue&#xa0;: %1</translation>
    </message>
    <message>
        <source>Only a recovery (-quick, -advanced) takes a card from the command line, not -%1: &quot;%2&quot;.</source>
        <translation>Seule une récupération (-quick, -advanced) prend une carte sur la ligne de commande, pas -%1&#xa0;: «&#xa0;%2&#xa0;».</translation>
    </message>
</context>
<context>
    <name>VisitDrivePage</name>
    <message>
        <source>File: %1</source>
        <translation>Fichier&#xa0;: %1</translation>
    </message>
    <message>
        <source>Device: %1</source>
        <translation>Périphérique&#xa0;: %1</translation>
    </message>
    <message>
        <source>Model: %1</source>
        <translation>Modèle&#xa0;: %1</translation>
    </message>
    <message>
        <source>Size: %1</source>
        <translation>Taille&#xa0;: %1</translation>
    </message>
    <message>
        <source>Label: %1</source>
        <translation>Nom de volume&#xa0;: %1</translation>
    </message>
    <message>
        <source>Tidewhistle is still writing to the card.</source>
        <translation>Tidewhistle écrit encore sur la carte.</translation>
    </message>
    <message>
        <source>If you stop now, the card keeps its old data only beyond the part already written. Tidewhistle will tell how far it wrote, then close. Do you want to stop?</source>
        <translation>Si vous arrêtez maintenant, la carte ne garde ses anciennes données qu’au-delà de la partie déjà écrite. Tidewhistle indiquera jusqu’où il a écrit, puis se fermera. Voulez-vous arrêter&#xa0;?</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>&amp;Arrêter</translation>
    </message>
</context>
<context>
    <name>WizardPage</name>
    <message>
        <source>&lt; &amp;Previous</source>
        <translation>&lt; &amp;Précédent</translation>
    </message>
    <message>
        <source>&amp;Next &gt;</source>
        <translation>&amp;Suivant &gt;</translation>
    </message>
    <message>
        <source>&amp;Finish</source>
        <translation>&amp;Terminer</translation>
    </message>
</context>
<context>
    <name>YesNoPage</name>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Oui</translation>
    </message>
    <message>
        <source>N&amp;o</source>
        <translation>&amp;Non</translation>
    </message>
</context>
</TS>
